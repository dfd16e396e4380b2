/*
 * Builds a download as a chain of steps, each taking a pair of request and future and returning a
 * new pair. The request travels along so that every step can put it into the errors it makes.
 * `fetch` starts the download, the middle steps turn a result into an error when a limit or header
 * check fails, and `content` finally drops the request and reads the text.
 */
#include "toolkit/web/config_fetcher.h"

#include "core/binary/serialized_rw.h"
#include "core/text/sequence_text.h"
#include "reactive/log/log_serializers.h"
#include "toolkit/async/timed_futures.h"

namespace vrk::ConfigFetcher {
namespace {

std::string headerMismatch(std::string_view name, std::string_view expected, const Option<std::string>& actual) {
    return format("Expected header '{0}' to be '{1}', but it was {2}", name, expected, actual);
}

/// Null when no response has come.
const WebFetchWithHeaders* responseOf(const Fetched& result) {
    // The pointer refers into `result` and is valid only as long as that lives. Timeouts and
    // failed checks hold no response, so they give null.
    if (result.isRight()) return &result.unsafeGetRight();
    const auto* failed = std::get_if<ConfigWebFetchError>(&result.unsafeGetLeft().cause);
    return failed ? &failed->webFetchWithHeaders : nullptr;
}

} // namespace

const ISerializedRW<UrlWithContext>& UrlWithContext::serializedRW() {
    // Tags and extras have the same type, so the compiler would not notice if the two were
    // swapped; keep the order the same in the serializers, the member pointers and the struct.
    const auto& fields = LogSerializers::stringTupleArraySerializedRw();
    static const auto& rw =
        immortal(SerializedRW::and_(SerializedRW::uri(), fields, fields, SerializedRW::construct<UrlWithContext>,
                                    &UrlWithContext::url, &UrlWithContext::tags, &UrlWithContext::extras));
    return rw;
}

std::string UrlWithContext::ToString() const {
    using exts::IEnumerableExts::mkStringEnum;
    return format("ConfigFetcher.UrlWithContext[url={0}, tags={1}, extras={2}]", url, mkStringEnum(tags),
                  mkStringEnum(extras));
}

Pipeline fetch(const UrlWithContext& urls) {
    const auto conclude = [urls](const Either<WebFetchError, WebFetchPtr>& result) {
        if (result.isRight()) return Fetched::Right({result.unsafeGetRight()});
        const WebFetchError& failure = result.unsafeGetLeft();
        // The failed request is kept in the cause so that `checkingServerHeader` can still read
        // its headers.
        return Fetched::Left(
            {urls, format("WebFetch error: {0}", failure.error), ConfigWebFetchError{{failure.webFetch}}});
    };
    return {urls, ASync::toFuture(WebFetch::start(urls.url.ToString())).asNonCancellable().map(conclude)};
}

Pipeline withTimeout(const Pipeline& tpl, Duration timeout, const TimeContextPtr& timeContext) {
    // Left means that the time ran out first. A download that fails before the limit arrives as
    // Right and keeps its own error.
    const auto conclude = [urls = tpl._1, timeout](const Either<Duration, Fetched>& raced) {
        return raced.isRight() ? raced.unsafeGetRight()
                               : Fetched::Left({urls, format("Timed out: {0}", timeout), ConfigTimeoutError{timeout}});
    };
    return {tpl._1, Futures::timeout(tpl._2, timeout, timeContext).map(conclude)};
}

Pipeline checkingServerHeader(const Pipeline& tpl, std::string headerName, std::string expectedValue) {
    const auto check = [urls = tpl._1, headerName, expectedValue](const Fetched& result) {
        const WebFetchWithHeaders* response = responseOf(result);
        // Passes the result on unchanged, error or not, when there is nothing to check or the
        // header matches. On a mismatch the new error carries no response, so a second header
        // check lets it through and the first mismatch is the one reported.
        if (!response || (*response)[headerName].exists(expectedValue)) return result;
        return Fetched::Left(
            {urls, headerMismatch(headerName, expectedValue, (*response)[headerName]), ConfigHeaderCheckFailed()});
    };
    return {tpl._1, tpl._2.map(check)};
}

Pipeline checkingContentType(const Pipeline& tpl, std::string expectedContentType) {
    const auto check = [urls = tpl._1, expectedContentType](const Fetched& result) {
        if (result.isLeft()) return result;
        // A missing header is compared as the text "undefined", so it fails the check and shows up
        // that way in the message.
        const std::string actual = result.unsafeGetRight()["CONTENT-TYPE"].getOrElse("undefined");
        if (actual == expectedContentType) return result;
        return Fetched::Left(
            {urls, headerMismatch("Content-Type", expectedContentType, some(actual)), ConfigWrongContentType()});
    };
    return {tpl._1, tpl._2.map(check)};
}

Future<Either<ConfigFetchError, std::string>> content(const Future<Fetched>& future) {
    return future.map([](const Fetched& result) {
        // Only a success has its text read; an error passes through as it is. Headers are no
        // longer reachable after this, so the checks must come earlier.
        return result.mapRight([](const WebFetchWithHeaders& response) { return response.webFetch->text(); });
    });
}

} // namespace vrk::ConfigFetcher
