/*
 * Downloads into memory and turns the end of a download into a future. start sends the request;
 * finish stores the answer and marks it done, which lets the routine behind toFuture resume and
 * complete the promise with the success or error that toEither reads. Cancelling stops that
 * routine and completes the promise itself.
 */
#include "toolkit/web/web_fetch.h"

#include "platform/engine/render/assets/texture.h"
#include "toolkit/async/async.h"
#include "toolkit/web/web_request.h"

namespace vrk {
namespace {

using Outcome = Either<Cancelled, Either<WebFetchError, WebFetchPtr>>;

constexpr int firstErrorStatus = 400;

} // namespace

WebFetchPtr WebFetch::start(std::string url) { return start(net::HttpRequest::get(std::move(url))); }

WebFetchPtr WebFetch::start(net::HttpRequest request) {
    const auto download = std::make_shared<WebFetch>();
    download->url_ = request.url;
    // The callback holds the pointer, so the download lives until its answer comes even if the
    // caller lets go of it.
    download->transfer_ = httpClient().send(
        std::move(request), [download](net::HttpResponse response) { download->finish(std::move(response)); });
    return download;
}

void WebFetch::finish(net::HttpResponse response) {
    response_ = std::move(response);
    done_ = true;
    // A network error keeps the client's own message; a 404 gets "HTTP status 404" and keeps its
    // body.
    if (!response_.isNetworkError && response_.responseCode >= firstErrorStatus) {
        response_.error = format("HTTP status {0}", response_.responseCode);
    }
    for (auto& header : response_.headers) {
        for (char& c : header.first) c = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    }
}

Handle<Texture> WebFetch::texture() const {
    try {
        return create<Texture>(Bitmap::decode(response_.body));
    } catch (const Exception&) {
        return nullptr;
    }
}

void WebFetch::Dispose() {
    // A finished response stays untouched. Otherwise this marks the download done, so that a
    // routine waiting for it can go on.
    if (std::exchange(done_, true)) return;
    response_.error = "Request aborted";
    httpClient().abort(transfer_);
}

Either<WebFetchError, WebFetchPtr> WebFetchExts::toEither(const WebFetchPtr& download) {
    using Result = Either<WebFetchError, WebFetchPtr>;
    // The download must be done: before that its error is empty and it would pass as a success.
    return download->error().empty() ? Result::Right(download) : Result::Left({download});
}

Either<WebFetchError, Handle<Texture>> WebFetchExts::asTexture(const Either<WebFetchError, WebFetchPtr>& result) {
    using Result = Either<WebFetchError, Handle<Texture>>;
    return result.flatMapRight([](const WebFetchPtr& download) {
        const Handle<Texture> texture = download->texture();
        return texture ? Result::Right(texture) : Result::Left({download, "WebFetch didn't produce a texture!"});
    });
}

CancellableFetch<Handle<Texture>> ASync::asTexture(const CancellableFetch<WebFetchPtr>& fetch) {
    return fetch.map([](const Future<Outcome>& future) {
        return future.map([](const Outcome& outcome) { return outcome.mapRight(WebFetchExts::asTexture); });
    });
}

CancellableFetch<WebFetchPtr> ASync::toFuture(const WebFetchPtr& download) {
    Promise<Outcome> promise;
    const auto future = Future<>::async(promise);
    const FrameRoutinePtr routine = StartFrameRoutine(WebFetchEnumerator(download, promise));
    const auto cancel = [download, routine, promise] {
        if (download->isDone()) return false;
        // Stopped before Dispose, which marks the download done; the routine could otherwise
        // resume and complete the promise a second time.
        routine->stop();
        download->Dispose();
        promise.complete(Outcome::Left({}));
        return true;
    };
    return {future, cancel};
}

Routine ASync::WebFetchEnumerator(WebFetchPtr download) { co_yield download; }

Routine ASync::WebFetchEnumerator(WebFetchPtr download, Promise<Outcome> promise) {
    co_yield download;
    // Right even for a failed download: the outer left side means cancelled.
    promise.complete(Outcome::Right(WebFetchExts::toEither(download)));
}

} // namespace vrk
