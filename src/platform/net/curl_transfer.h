#pragma once

#include <array>

#include <curl/curl.h>

#include "platform/net/http_message.h"

namespace net {

/// One request as a libcurl handle, and the response that it gathers. Internal to `HttpClient`.
class CurlTransfer {
public:
    CurlTransfer(HttpRequest request, const std::string& caFile);
    CurlTransfer(const CurlTransfer&) = delete;
    CurlTransfer& operator=(const CurlTransfer&) = delete;
    ~CurlTransfer();

    CURL* handle() const { return handle_; }

    /// The request must not be started; `finish` says why.
    bool isRefused() const { return !failure_.empty(); }

    /// The part of the body that has arrived since the last call.
    std::string takeBody();

    HttpResponse finish(CURLcode result);

private:
    void setUrl();
    void setHeaders();
    void setMethodAndBody();
    std::size_t receiveBody(std::string_view bytes);
    void receiveHeader(std::string_view line);

    HttpRequest request_;
    CURL* handle_ = curl_easy_init();
    curl_slist* headers_ = nullptr;
    HttpResponse response_;
    std::size_t bodyBytes_ = 0;
    std::string failure_;
    /// The library's own account of a failure, filled when the transfer ends.
    std::array<char, CURL_ERROR_SIZE> errorBuffer_{};
};

} // namespace net
