/*
 * Builds requests, encodes form fields and looks up headers and status names. The request makers
 * build on one another: `postForm` encodes its fields and calls `post`, which starts from `get`
 * and changes what differs.
 */
#include "platform/net/http_message.h"

#include <algorithm>
#include <map>

namespace net {
namespace {

// Changes ASCII letters only, whatever the locale.
char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool isUnreserved(char c) {
    return (lower(c) >= 'a' && lower(c) <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_' ||
           c == '~';
}

} // namespace

Option<std::string> findHeader(const HttpFields& headers, std::string_view name) {
    for (const auto& [key, value] : headers) {
        // The lengths must agree as well, so "Age" does not match "Agent". The first match wins;
        // later headers of the same name are not looked at.
        if (std::ranges::equal(key, name, {}, lower, lower)) return some(value);
    }
    return None;
}

std::string percentEncode(std::string_view text) {
    constexpr std::string_view digits = "0123456789ABCDEF";
    std::string encoded;
    for (const char c : text) {
        // A plain char may be negative, and shifting it would give an index outside the digits.
        // The byte 0xC3 becomes 12 and 3, hence "%C3"; a space becomes "%20".
        const auto byte = static_cast<unsigned char>(c);
        if (isUnreserved(c))
            encoded += c;
        else
            encoded += {'%', digits[byte >> 4], digits[byte & 15]};
    }
    return encoded;
}

std::string encodeForm(const HttpFields& fields) {
    std::string form;
    for (const auto& [name, value] : fields) {
        // Works for empty names too, since every field adds at least its "=". The fields a: "1 2"
        // and b: "&" give "a=1%202&b=%26".
        if (!form.empty()) form += '&';
        form += percentEncode(name) + '=' + percentEncode(value);
    }
    return form;
}

HttpRequest HttpRequest::get(std::string url) {
    HttpRequest request;
    request.url = std::move(url);
    return request;
}

HttpRequest HttpRequest::post(std::string url, std::string body, std::string contentType) {
    HttpRequest request = get(std::move(url));
    request.method = "POST";
    // A redirect answer goes back to the caller. Followed by libcurl, a POST would by default turn
    // into a GET on a 302.
    request.followRedirects = false;
    request.headers.emplace_back("Content-Type", std::move(contentType));
    request.body = std::move(body);
    return request;
}

HttpRequest HttpRequest::postForm(std::string url, const HttpFields& fields) {
    return post(std::move(url), encodeForm(fields), "application/x-www-form-urlencoded");
}

std::string statusName(std::int64_t code) {
    // Built once, on the first call; the views point at literals, which last as long as the
    // program.
    static const std::map<std::int64_t, std::string_view> names{
        {100, "Continue"},
        {101, "SwitchingProtocols"},
        {200, "OK"},
        {201, "Created"},
        {202, "Accepted"},
        {203, "NonAuthoritativeInformation"},
        {204, "NoContent"},
        {205, "ResetContent"},
        {206, "PartialContent"},
        {300, "MultipleChoices"},
        {301, "MovedPermanently"},
        {302, "Found"},
        {303, "SeeOther"},
        {304, "NotModified"},
        {305, "UseProxy"},
        {307, "TemporaryRedirect"},
        {308, "PermanentRedirect"},
        {400, "BadRequest"},
        {401, "Unauthorized"},
        {402, "PaymentRequired"},
        {403, "Forbidden"},
        {404, "NotFound"},
        {405, "MethodNotAllowed"},
        {406, "NotAcceptable"},
        {407, "ProxyAuthenticationRequired"},
        {408, "RequestTimeout"},
        {409, "Conflict"},
        {410, "Gone"},
        {411, "LengthRequired"},
        {412, "PreconditionFailed"},
        {413, "RequestEntityTooLarge"},
        {414, "RequestUriTooLong"},
        {415, "UnsupportedMediaType"},
        {416, "RequestedRangeNotSatisfiable"},
        {417, "ExpectationFailed"},
        {421, "MisdirectedRequest"},
        {422, "UnprocessableEntity"},
        {426, "UpgradeRequired"},
        {428, "PreconditionRequired"},
        {429, "TooManyRequests"},
        {431, "RequestHeaderFieldsTooLarge"},
        {451, "UnavailableForLegalReasons"},
        {500, "InternalServerError"},
        {501, "NotImplemented"},
        {502, "BadGateway"},
        {503, "ServiceUnavailable"},
        {504, "GatewayTimeout"},
        {505, "HttpVersionNotSupported"},
        {511, "NetworkAuthenticationRequired"},
    };
    const auto found = names.find(code);
    // A code without a name is given as its number: 418 gives "418", and 0, which `CurlTransfer`
    // leaves when no response came, gives "0".
    return found == names.end() ? std::to_string(code) : std::string(found->second);
}

} // namespace net
