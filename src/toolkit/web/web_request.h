#pragma once

#include "core/data/url.h"
#include "platform/net/http_client.h"
#include "reactive/futures/future.h"
#include "reactive/log/log_entry.h"
#include "toolkit/base.h"

namespace vrk {

/// The program's HTTP client, whose callbacks run at the start of each frame. `FrameLoop::reset` replaces it.
net::HttpClient& httpClient();

/// The status codes that count as success. Two are equal only when one is a copy of the other.
class AcceptedResponseCodes {
public:
    explicit AcceptedResponseCodes(std::vector<std::int64_t> codes);

    /// 200 to 208, and 226.
    static const AcceptedResponseCodes& any20X();

    bool contains(std::int64_t code) const;

    bool operator==(const AcceptedResponseCodes&) const = default;
    std::int32_t GetHashCode() const { return hashOf(codes_); }
    std::string ToString() const;

private:
    std::shared_ptr<const std::vector<std::int64_t>> codes_;
};

struct NoInternetError {
    std::string message;
    QEL_RECORD(NoInternetError, message)
};

struct WebRequestError {
    Url url;
    Either<LogEntry, NoInternetError> message;
    /// A server answered, but the check of its certificate refused it.
    net::CertificateRefusal certificateRefusal = net::CertificateRefusal::None;

    /// One entry for either side. A missing connection is not reported to error tracking.
    LogEntry simplify() const;

    bool operator==(const WebRequestError&) const = default;
    std::int32_t GetHashCode() const {
        return combineHash(combineHash(hashOf(url), hashOf(message)), static_cast<std::int32_t>(certificateRefusal));
    }
    std::string ToString() const;
};

namespace ASync {

/// Sends the request. A network failure and a status that is not accepted are on the left; nothing is logged.
Future<Either<WebRequestError, net::HttpResponse>> toFuture(net::HttpRequest request,
                                                            const AcceptedResponseCodes& acceptedResponseCodes);

/// With what `onSuccess` makes of an accepted response.
template <class F>
auto toFuture(net::HttpRequest request, const AcceptedResponseCodes& acceptedResponseCodes, F onSuccess) {
    return toFuture(std::move(request), acceptedResponseCodes).map([onSuccess](const auto& outcome) mutable {
        return outcome.mapRight(onSuccess);
    });
}

/// With the error reduced to a log entry.
template <class F>
auto toFutureSimple(net::HttpRequest request, const AcceptedResponseCodes& acceptedResponseCodes, F onSuccess) {
    return ASync::toFuture(std::move(request), acceptedResponseCodes, std::move(onSuccess))
        .map([](const auto& outcome) {
            return outcome.mapLeft([](const WebRequestError& error) { return error.simplify(); });
        });
}

} // namespace ASync
} // namespace vrk
