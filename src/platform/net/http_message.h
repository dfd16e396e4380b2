#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/text/enum_names.h"
#include "core/values/option.h"
#include "platform/net/base.h"
#include "platform/net/silent_line.h"

namespace net {

/// Names with their values, in order: headers, form fields or query parameters.
using HttpFields = std::vector<std::pair<std::string, std::string>>;

/// The first header called `name`, whatever its case.
Option<std::string> findHeader(const HttpFields& headers, std::string_view name);

/// Percent-encodes everything but letters, digits and `-._~`.
std::string percentEncode(std::string_view text);

/// `a=1&b=2`, with names and values percent-encoded.
std::string encodeForm(const HttpFields& fields);

/// The symbolic name of a status code, such as `NotFound` for 404; the number itself for a code without a name.
std::string statusName(std::int64_t code);

struct HttpRequest {
    static HttpRequest get(std::string url);
    /// Follows no redirects.
    static HttpRequest post(std::string url, std::string body, std::string contentType = "application/octet-stream");
    static HttpRequest postForm(std::string url, const HttpFields& fields);

    std::string method = "GET";
    /// Must begin with `http://` or `https://`, as must every redirect.
    std::string url;
    HttpFields headers;
    std::string body;
    /// For the whole transfer, redirects included. Must be positive.
    int timeoutMillis = 30'000;
    /// How long the line may acknowledge nothing, or leave the connection request unanswered, before the request
    /// fails; a second or more.
    std::chrono::milliseconds silenceLimit = net::silenceLimit;
    /// Off, a redirect status is the response: a body that carries credentials must not travel on to another address.
    /// Off for `post` and `postForm`.
    bool followRedirects = true;
    /// A longer response body, counted after decompression, is a network error.
    Option<std::size_t> maxBodyBytes;
    /// When set, takes the response body piece by piece instead of `HttpResponse::body`. False aborts the transfer.
    std::function<bool(std::string_view chunk)> onChunk;
};

/// Why a server's certificate was refused: its chain leads to no authority trusted here, or it was trusted but does
/// not name the host that the request was sent to.
enum class CertificateRefusal : std::uint8_t { None, Untrusted, NameMismatch };
QEL_ENUM_NAMES(CertificateRefusal, None, Untrusted, NameMismatch)

struct HttpResponse {
    /// 0 when no response arrived.
    std::int64_t responseCode = 0;
    /// The transfer itself failed. False for an error status such as 404.
    bool isNetworkError = false;
    /// Why the transfer failed, in the transfer library's words; empty when it did not.
    std::string error;
    /// No server was reached: its name did not resolve, or nothing answered at its address.
    bool noConnection = false;
    /// A server answered, but its certificate failed the check.
    CertificateRefusal certificateRefusal = CertificateRefusal::None;
    /// The transfer ran out of its `timeoutMillis`.
    bool timedOut = false;
    /// Those of the last response, after any redirects.
    HttpFields headers;
    std::string body;
};

} // namespace net
