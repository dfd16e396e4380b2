#pragma once

#include "core/lifetime/disposable_interface.h"
#include "platform/engine/loop/routine.h"
#include "platform/engine/scene/handle.h"
#include "platform/net/http_client.h"
#include "reactive/futures/cancellable.h"
#include "toolkit/base.h"

namespace kestrum {
class Texture;
}

namespace vrk {

class WebFetch;
using WebFetchPtr = std::shared_ptr<WebFetch>;

/// A download into memory that starts when it is made and is never done inside that call. A routine may yield it.
class WebFetch final : public CustomWait, public IDisposable<> {
public:
    static WebFetchPtr start(std::string url);
    static WebFetchPtr start(net::HttpRequest request);

    const std::string& url() const { return url_; }
    bool isDone() const { return done_; }
    bool keepWaiting() override { return !done_; }

    /// Empty on success. An error status counts as a failure.
    const std::string& error() const { return response_.error; }
    const std::string& text() const { return response_.body; }
    /// With upper-case names; kept on failure.
    const net::HttpFields& responseHeaders() const { return response_.headers; }

    /// A new texture, for the caller to destroy; null when the body is no picture.
    Handle<Texture> texture() const;

    /// Ends an unfinished download, which then is done with an error.
    void Dispose() override;

private:
    void finish(net::HttpResponse response);

    std::string url_;
    net::HttpClient::TransferId transfer_ = 0;
    net::HttpResponse response_;
    bool done_ = false;
};

struct WebFetchError {
    WebFetchPtr webFetch;
    std::string error = webFetch ? webFetch->error() : "";

    std::string ToString() const { return format("{0}[{1}]", "WebFetchError", error); }
};

/// A download's result, unless it was called off.
template <class A>
using CancellableFetch = Cancellable<Future<Either<Cancelled, Either<WebFetchError, A>>>>;

namespace WebFetchExts {

Either<WebFetchError, WebFetchPtr> toEither(const WebFetchPtr& download);
Either<WebFetchError, Handle<Texture>> asTexture(const Either<WebFetchError, WebFetchPtr>& result);

} // namespace WebFetchExts

namespace ASync {

/// Waits for a download. Cancelling one that is not done disposes it.
CancellableFetch<WebFetchPtr> toFuture(const WebFetchPtr& download);
CancellableFetch<Handle<Texture>> asTexture(const CancellableFetch<WebFetchPtr>& fetch);

Routine WebFetchEnumerator(WebFetchPtr download);
Routine WebFetchEnumerator(WebFetchPtr download,
                           Promise<Either<Cancelled, Either<WebFetchError, WebFetchPtr>>> promise);

} // namespace ASync
} // namespace vrk
