/*
 * Sends requests through one shared client and sorts each answer into an accepted response or a
 * WebRequestError. toFuture sends, the poll in the frame loop runs the callback, and classify
 * picks the side: a network error first, then a status outside the accepted codes. The answers
 * therefore depend on the frame loop running.
 */
#include "toolkit/web/web_request.h"

#include <algorithm>

#include "toolkit/runtime.h"

namespace vrk {
namespace {

using Outcome = Either<WebRequestError, net::HttpResponse>;
using Failure = Either<LogEntry, NoInternetError>;

Failure networkFailure(const net::HttpResponse& response) {
    std::string message = format("error: {0}, response code: {1}", response.error, response.responseCode);
    // The right side is no success here: it marks a missing connection, and needs both signs of
    // one.
    if (response.responseCode == 0 && response.noConnection) {
        return Failure::Right({std::move(message)});
    }
    return Failure::Left(LogEntry::simple(std::move(message)));
}

Failure refusal(const net::HttpResponse& response, const AcceptedResponseCodes& accepted) {
    LogFields extras;
    for (const auto& [name, value] : response.headers) extras.push_back({name, value});
    extras.push_back({"response-text", response.body});
    return Failure::Left(LogEntry::extras_(
        format("Received response code {0} was not in {1}", response.responseCode, accepted), std::move(extras)));
}

Outcome classify(const Url& url, net::HttpResponse response, const AcceptedResponseCodes& accepted) {
    // Checked first, because a failure with response code 0 would otherwise be reported as a
    // status that was not accepted.
    if (response.isNetworkError) return Outcome::Left({url, networkFailure(response), response.certificateRefusal});
    if (!accepted.contains(response.responseCode)) return Outcome::Left({url, refusal(response, accepted)});
    return Outcome::Right(std::move(response));
}

} // namespace

net::HttpClient& httpClient() {
    // Registered once, on the first call. The hook asks for the client anew each time, so after a
    // reset it polls the new one.
    [[maybe_unused]] static const ListenerId polling = FrameLoop::hooks(Phase::Input).add([] { httpClient().poll(); });
    return untilReset<net::HttpClient>();
}

AcceptedResponseCodes::AcceptedResponseCodes(std::vector<std::int64_t> codes)
    : codes_(std::make_shared<const std::vector<std::int64_t>>(std::move(codes))) {}

const AcceptedResponseCodes& AcceptedResponseCodes::any20X() {
    // Never destroyed, so it stays usable while other statics are torn down.
    static const auto& shared = *new AcceptedResponseCodes({200, 201, 202, 203, 204, 205, 206, 207, 208, 226});
    return shared;
}

bool AcceptedResponseCodes::contains(std::int64_t code) const { return std::ranges::count(*codes_, code) > 0; }

std::string AcceptedResponseCodes::ToString() const {
    std::string list;
    for (const std::int64_t code : *codes_) list += (list.empty() ? "" : ", ") + toText(code);
    return format("{0}[{1}]", "AcceptedResponseCodes", list);
}

LogEntry WebRequestError::simplify() const {
    if (message.isLeft()) return message.unsafeGetLeft();
    return LogEntry::simple(format("No internet: {0}", message.unsafeGetRight().message), false);
}

std::string WebRequestError::ToString() const {
    return format("WebRequestError(url: {0}, message: {1})", url.url(), message);
}

Future<Outcome> ASync::toFuture(net::HttpRequest request, const AcceptedResponseCodes& acceptedResponseCodes) {
    return Future<Outcome>::async([&](const Promise<Outcome>& promise) {
        // Read before the request is moved away.
        const Url url(request.url);
        // Captures copies, since the answer comes after this call has returned.
        httpClient().send(std::move(request), [promise, url, acceptedResponseCodes](net::HttpResponse response) {
            promise.complete(classify(url, std::move(response), acceptedResponseCodes));
        });
    });
}

} // namespace vrk
