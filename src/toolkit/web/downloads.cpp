/*
 * Shares one download and one texture per URL, writes streamed bodies to disk, gathers others in
 * memory, and logs how requests ended. A cache entry is a future stored before its download
 * starts, so later callers join it. finish settles it, and a failure or the last disposed use
 * takes it out again. The file writer takes chunks through receiveData and needs completeContent
 * at the end.
 */
#include "toolkit/web/downloads.h"

#include <cctype>
#include <filesystem>

#include "core/text/sequence_text.h"
#include "platform/engine/render/assets/texture.h"
#include "platform/engine/system/application.h"
#include "toolkit/async/async.h"
#include "toolkit/runtime.h"

namespace vrk {
namespace {

/// The headers' debug text, the value of each whose name holds "auth" in any case masked. The response's headers are
/// masked as the request's are: an answer can carry a credential too (a token handed back, an authentication
/// challenge), and a secret must not reach the log.
std::string describe(const net::HttpFields& headers) {
    Dictionary<std::string, std::string> shown;
    for (const auto& [name, value] : headers) {
        // Takes an unsigned char because tolower is undefined for the negative values that a plain
        // char can have. "Proxy-Authorization" matches through its "Auth".
        const auto sameLetter = [](unsigned char a, char b) { return std::tolower(a) == b; };
        shown.set(name, std::ranges::search(name, std::string_view("auth"), sameLetter).empty() ? value : "#####");
    }
    return exts::AnyExts::asDebugString(shown);
}

Routine logOutcome(WebFetchPtr download, std::string subject, std::string request) {
    co_yield ASync::WebFetchEnumerator(download);
    if (!Log::d().isInfo()) co_return;
    const std::string response = describe(download->responseHeaders());
    if (!download->error().empty()) {
        Log::d().info(format("{0} send to '{1}' failed with: {2}", subject, download->url(), download->error()) +
                      request + "\nResponse headers=" + response);
    } else if (Application::isDebugBuild()) {
        Log::d().info(subject + " send succeeded with response headers=" + response);
    }
}

} // namespace

ImageDownloader& ImageDownloader::instance() { return untilReset<ImageDownloader>(); }

ImageDownloader::Result ImageDownloader::loadImage(const Url& url, bool ignoreQueue) {
    const auto use = [](const Entry& entry) {
        return entry.mapRight([](const Shared& texture) { return TextureUse(texture->use().share()); });
    };
    // A known URL gets the stored future whatever ignoreQueue says, even if its download still
    // waits in the queue.
    if (const Future<Entry>* known = cache_.find(url)) return known->map(use);

    Promise<Entry> promise;
    const Future<Entry> entry = Future<>::async(promise);
    const Result result = entry.map(use);
    // Must come before the download starts: finish removes the entry on failure, and one added
    // after that would keep the error for good.
    cache_.add(url, entry);
    (ignoreQueue ? download(url) : queue_->enqueue(url)).onComplete([=, this](const Downloaded& downloaded) {
        finish(url, downloaded, promise);
    });
    return result;
}

Future<ImageDownloader::Downloaded> ImageDownloader::download(const Url& url) {
    return ASync::toFuture(WebFetch::start(url)).asNonCancellable().map(WebFetchExts::asTexture);
}

void ImageDownloader::finish(const Url& url, const Downloaded& downloaded, const Promise<Entry>& promise) {
    if (downloaded.isLeft()) {
        // Removed before the promise completes, so that a callback asking again starts a new
        // download.
        cache_.remove(url);
        return promise.complete(Entry::Left(downloaded.unsafeGetLeft()));
    }
    // The function runs when the last use is disposed. The cache entry goes with the texture, or a
    // later loadImage would hand out a destroyed one.
    const Shared texture =
        UsageCountedDisposable<Handle<Texture>>::a(downloaded.unsafeGetRight(), [this, url](Handle<Texture> unused) {
            destroy(unused);
            cache_.remove(url);
            if (Log::d().isDebug()) Log::d().debug(format("{0} disposed texture: {1}", "ImageDownloader", url));
        });
    // Or the first caller could use it up before the second has been told.
    auto held = texture->use();
    promise.complete(Entry::Right(texture));
    // If every caller has disposed its use by now, this is the last one and the texture is
    // destroyed here.
    held.Dispose();
}

DownloadHandlerFile::DownloadHandlerFile(std::string path, std::size_t bufferSize)
    : path_(std::move(path)), buffer_(bufferSize) {
    // Set before the open, as some standard libraries ignore a buffer given later. buffer_ is
    // declared before file_ and so outlives it, which the stream's closing flush needs.
    file_.rdbuf()->pubsetbuf(buffer_.data(), std::ssize(buffer_));
    // A failed open shows at the first receiveData, or in completeContent when no data came.
    file_.open(path_, std::ios::binary);
}

bool DownloadHandlerFile::receiveData(std::string_view chunk) {
    if (failed_) return false;
    // A full buffer is written at once, so that a full disk shows in the chunk that meets it.
    if (file_.write(chunk.data(), std::ssize(chunk))) return true;
    return fail();
}

bool DownloadHandlerFile::completeContent() {
    if (failed_) return false;
    // Forces out the buffered rest while a failed write can still be reported and the file
    // deleted.
    if (!file_.flush()) return fail();
    file_.close();
    return true;
}

bool DownloadHandlerFile::fail() {
    failed_ = true;
    // errno is read before logging and closing, which may change it.
    const auto error = std::make_exception_ptr(std::system_error(errno, std::generic_category()));
    if (Log::d().isWarn())
        Log::d().warn(LogEntry::fromException(format("Error while writing to file {0}", path_), error));
    file_.close();
    // Takes the error instead of throwing when, say, the file was never created.
    std::error_code ignored;
    std::filesystem::remove(path_, ignored);
    return false;
}

Future<Either<WebRequestError, Bytes>> KestrumWebRequestExts::downloadToRam(
    net::HttpRequest request, const AcceptedResponseCodes& acceptedCodes) {
    request.onChunk = nullptr;
    return ASync::toFuture(std::move(request), acceptedCodes, [](const net::HttpResponse& response) {
        return Bytes(response.body.begin(), response.body.end());
    });
}

Future<Either<LogEntry, Bytes>> KestrumWebRequestExts::downloadToRamSimpleError(
    net::HttpRequest request, const AcceptedResponseCodes& acceptedCodes) {
    return downloadToRam(std::move(request), acceptedCodes).map([](const Either<WebRequestError, Bytes>& result) {
        return result.mapLeft([](const WebRequestError& error) { return error.simplify(); });
    });
}

Option<std::string> WebFetchWithHeaders::operator[](std::string_view name) const {
    // The first match wins. WebFetch::finish has upper-cased the names, so "ETAG" finds what
    // "ETag" does not.
    for (const auto& [key, value] : webFetch->responseHeaders())
        if (key == name) return some(value);
    return None;
}

void WebFetchExts::trackWebFetchSend(const WebFetchPtr& download, std::string prefix, net::HttpFields requestHeaders) {
    ASync::StartFrameRoutine(logOutcome(download, std::move(prefix), "\nRequest headers=" + describe(requestHeaders)));
}

void WebFetchExts::trackWebFetchSend(const WebFetchPtr& download, std::string prefix, const net::HttpRequest& form) {
    ASync::StartFrameRoutine(logOutcome(download, prefix + " POST",
                                        "\nRequest headers=" + describe(form.headers) + "\nRequest body=" + form.body));
}

} // namespace vrk
