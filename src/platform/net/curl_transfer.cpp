/*
 * Turns one request into a configured libcurl handle and gathers the answer through callbacks. The
 * constructor sets every option and notes in `failure_` why a request must not start. While the
 * transfer runs, the callbacks fill `response_` through the object's own address, so the object
 * has to stay where it is. `finish` comes last: it translates the outcome into the response's
 * error fields and gives the response away.
 */
#include "platform/net/curl_transfer.h"

#include <memory>

#include <openssl/x509_vfy.h>

#include "platform/net/silent_line.h"

namespace net {
namespace {

constexpr const char* allowedProtocols = "http,https";
constexpr long maxRedirects = 32;

std::string_view trimmed(std::string_view text) {
    constexpr std::string_view blanks = " \t\r\n";
    const auto first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

bool breaksLine(std::string_view text) {
    // The explicit length keeps the zero byte in the set. A zero would cut the text short where it
    // is passed on as a C string, and a line break would begin another header line.
    return text.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

std::string urlPart(CURLU* url, CURLUPart part) {
    char* text = nullptr;
    if (curl_url_get(url, part, &text, 0) != CURLUE_OK) return {};
    // The library allocates the text, so it is released here after the return value has been
    // copied from it.
    const std::unique_ptr<char, decltype(&curl_free)> owner(text, curl_free);
    return text;
}

// Covers failures before any connection stood. A time-out while connecting is not among them and
// shows up as `timedOut`.
bool isNoConnection(CURLcode result) {
    return result == CURLE_COULDNT_RESOLVE_PROXY || result == CURLE_COULDNT_RESOLVE_HOST ||
           result == CURLE_COULDNT_CONNECT;
}

/// The transfer library checks the host itself once the chain has passed, and a failure there leaves no chain error:
/// the result stays "ok" or its unset "unspecified" (1). Every chain failure is an error of its own, from 2 on.
CertificateRefusal certificateRefusal(CURL* handle, CURLcode result) {
    if (result != CURLE_PEER_FAILED_VERIFICATION) return CertificateRefusal::None;
    long chain = 0;
    if (curl_easy_getinfo(handle, CURLINFO_SSL_VERIFYRESULT, &chain) != CURLE_OK) return CertificateRefusal::Untrusted;
    return chain == X509_V_OK || chain == X509_V_ERR_UNSPECIFIED ? CertificateRefusal::NameMismatch
                                                                 : CertificateRefusal::Untrusted;
}

/// The code's name, with the library's account of this transfer where it adds something.
std::string errorText(CURLcode result, std::string_view detail = {}) {
    std::string text = result == CURLE_OPERATION_TIMEDOUT ? "Request timeout" : curl_easy_strerror(result);
    // With a time-out and the detail "x" this gives "Request timeout (x)"; a detail that merely
    // repeats the name is dropped.
    if (!detail.empty() && detail != text) text += " (" + std::string(detail) + ")";
    return text;
}

} // namespace

CurlTransfer::CurlTransfer(HttpRequest request, const std::string& caFile) : request_(std::move(request)) {
    if (!handle_) {
        failure_ = errorText(CURLE_FAILED_INIT);
        return;
    }
    // The library keeps this pointer, so the buffer has to live as long as the handle.
    curl_easy_setopt(handle_, CURLOPT_ERRORBUFFER, errorBuffer_.data());
    // Zero would mean no time limit at all to libcurl. The checks that follow may replace this
    // text, so the last failure found is the one reported.
    if (request_.timeoutMillis <= 0) failure_ = "The time-out must be positive";
    setUrl();
    setHeaders();
    setMethodAndBody();

    // Without this list libcurl would accept further schemes, such as file, also as the target of
    // a redirect.
    curl_easy_setopt(handle_, CURLOPT_PROTOCOLS_STR, allowedProtocols);
    curl_easy_setopt(handle_, CURLOPT_REDIR_PROTOCOLS_STR, allowedProtocols);
    curl_easy_setopt(handle_, CURLOPT_FOLLOWLOCATION, request_.followRedirects ? 1L : 0L);
    curl_easy_setopt(handle_, CURLOPT_MAXREDIRS, maxRedirects);
    curl_easy_setopt(handle_, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(handle_, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!caFile.empty()) {
        curl_easy_setopt(handle_, CURLOPT_CAINFO, caFile.c_str());
        // Clears the built-in certificate directory, which would otherwise be trusted in addition
        // to the given file.
        curl_easy_setopt(handle_, CURLOPT_CAPATH, static_cast<const char*>(nullptr));
    }
    curl_easy_setopt(handle_, CURLOPT_TIMEOUT_MS, static_cast<long>(request_.timeoutMillis));
    // A line that drops everything fails the request within seconds, rather than at its time-out.
    curl_easy_setopt(handle_, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(request_.silenceLimit.count()));
    // A lambda without captures converts to the C function pointer that libcurl expects; the
    // object comes in through the data option set next to it.
    const curl_sockopt_callback onSocket = [](void* self, curl_socket_t socket, curlsocktype) {
        limitSilence(socket, static_cast<CurlTransfer*>(self)->request_.silenceLimit);
        return static_cast<int>(CURL_SOCKOPT_OK);
    };
    curl_easy_setopt(handle_, CURLOPT_SOCKOPTFUNCTION, onSocket);
    curl_easy_setopt(handle_, CURLOPT_SOCKOPTDATA, this);
    // Connections are kept for later requests. One that has been idle for longer than this is
    // closed instead of reused.
    curl_easy_setopt(handle_, CURLOPT_MAXAGE_CONN, static_cast<long>(quietReuseLimit.count()));
    // Transfers run outside the main thread, where time-outs made with signals would be unsafe.
    curl_easy_setopt(handle_, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(handle_, CURLOPT_ACCEPT_ENCODING, "");

    // libcurl passes 1 as the element size, so the count alone is the number of bytes.
    const curl_write_callback onBody = [](char* bytes, std::size_t, std::size_t count, void* self) {
        return static_cast<CurlTransfer*>(self)->receiveBody({bytes, count});
    };
    const curl_write_callback onHeader = [](char* bytes, std::size_t, std::size_t count, void* self) {
        static_cast<CurlTransfer*>(self)->receiveHeader({bytes, count});
        return count;
    };
    curl_easy_setopt(handle_, CURLOPT_WRITEFUNCTION, onBody);
    curl_easy_setopt(handle_, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(handle_, CURLOPT_HEADERFUNCTION, onHeader);
    curl_easy_setopt(handle_, CURLOPT_HEADERDATA, this);
}

CurlTransfer::~CurlTransfer() {
    // The handle refers to the header list until it is cleaned up, so the list is freed second. A
    // handle still in a multi handle must be taken out of it before this runs.
    curl_easy_cleanup(handle_);
    curl_slist_free_all(headers_);
}

void CurlTransfer::setUrl() {
    // Parsed here because libcurl would guess a scheme for a text that has none.
    const std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> url(curl_url(), curl_url_cleanup);
    if (breaksLine(request_.url) || curl_url_set(url.get(), CURLUPART_URL, request_.url.c_str(), 0) != CURLUE_OK) {
        failure_ = errorText(CURLE_URL_MALFORMAT);
        return;
    }
    curl_easy_setopt(handle_, CURLOPT_URL, request_.url.c_str());

    // A proxy's loopback is not ours.
    const std::string host = urlPart(url.get(), CURLUPART_HOST);
    // libcurl returns an IPv6 host with its brackets, hence the last form.
    if (host == "localhost" || host == "127.0.0.1" || host == "[::1]") curl_easy_setopt(handle_, CURLOPT_PROXY, "");
}

void CurlTransfer::setHeaders() {
    for (const auto& [name, value] : request_.headers) {
        // The loop goes on after a bad header; the failure noted here is enough to keep the
        // request from being started.
        if (breaksLine(name) || breaksLine(value)) failure_ = "A header contains a line break";
        // To libcurl "name:" removes a header, and "name;" sends it empty.
        headers_ = curl_slist_append(headers_, (value.empty() ? name + ";" : name + ": " + value).c_str());
    }
    // Removes the header that libcurl adds to larger uploads, which would make it wait for the
    // server's go-ahead before sending the body.
    headers_ = curl_slist_append(headers_, "Expect:");
    curl_easy_setopt(handle_, CURLOPT_HTTPHEADER, headers_);
}

void CurlTransfer::setMethodAndBody() {
    const std::string& method = request_.method;
    if (breaksLine(method)) failure_ = "The method contains a line break";
    // A POST counts as having a body even when it is empty, so that it is still sent as a POST.
    const bool hasBody = method == "POST" || !request_.body.empty();
    if (hasBody) {
        // The size is explicit because a body may contain zero bytes. libcurl does not copy the
        // body, so `request_.body` must stay untouched until the transfer ends.
        curl_easy_setopt(handle_, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request_.body.size()));
        curl_easy_setopt(handle_, CURLOPT_POSTFIELDS, request_.body.data());
    }
    // HEAD needs its own option, or libcurl would wait for a body that never comes. Otherwise only
    // a method that differs from libcurl's own choice is named: PUT with a body replaces "POST",
    // and so does GET with a body.
    if (method == "HEAD")
        curl_easy_setopt(handle_, CURLOPT_NOBODY, 1L);
    else if (method != (hasBody ? "POST" : "GET"))
        curl_easy_setopt(handle_, CURLOPT_CUSTOMREQUEST, method.c_str());
}

std::size_t CurlTransfer::receiveBody(std::string_view bytes) {
    bodyBytes_ += bytes.size();
    // The count runs over the whole transfer, also when `takeBody` has emptied the text in
    // between. With a limit of 100, pieces of 60 and 40 pass, while 60 and 50 make 110 and stop
    // the transfer.
    if (request_.maxBodyBytes.isSome() && bodyBytes_ > request_.maxBodyBytes.get()) {
        failure_ = "The response is too large";
        return CURL_WRITEFUNC_ERROR;
    }
    response_.body += bytes;
    return bytes.size();
}

void CurlTransfer::receiveHeader(std::string_view line) {
    // Each response in a chain, such as a redirect or an interim answer, begins with its own
    // status line. Clearing here leaves only the headers of the last one.
    if (line.starts_with("HTTP/")) {
        response_.headers.clear();
        return;
    }
    const auto colon = line.find(':');
    if (colon == std::string_view::npos) return;
    // Splits at the first colon only, so "Date: 10:30" keeps "10:30" whole. The blank line that
    // ends the headers has no colon and was skipped above.
    response_.headers.emplace_back(trimmed(line.substr(0, colon)), trimmed(line.substr(colon + 1)));
}

std::string CurlTransfer::takeBody() { return std::exchange(response_.body, {}); }

HttpResponse CurlTransfer::finish(CURLcode result) {
    long code = 0;
    curl_easy_getinfo(handle_, CURLINFO_RESPONSE_CODE, &code);
    response_.responseCode = code;
    // Our own reason goes first: for a refused or oversized transfer the library's result would
    // only be a general code. On success both are empty, and the other branch sets an empty error.
    if (failure_.empty() && result != CURLE_OK) {
        response_.error = errorText(result, trimmed(std::string_view(errorBuffer_.data())));
        response_.noConnection = isNoConnection(result);
        response_.certificateRefusal = certificateRefusal(handle_, result);
        response_.timedOut = result == CURLE_OPERATION_TIMEDOUT;
    } else {
        response_.error = failure_;
    }
    // An answer such as 404 is no network error; it shows only in `responseCode`.
    response_.isNetworkError = !response_.error.empty();
    // Moves the gathered response out, so this can be called once per transfer.
    return std::move(response_);
}

} // namespace net
