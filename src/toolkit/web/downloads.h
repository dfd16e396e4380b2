#pragma once

#include <fstream>

#include "core/binary/bytes.h"
#include "core/collections/dictionary.h"
#include "core/data/url.h"
#include "reactive/futures/n_at_a_time_queue.h"
#include "reactive/trackers/usage_counted_disposable.h"
#include "toolkit/web/web_fetch.h"
#include "toolkit/web/web_request.h"

namespace vrk {

/// Downloads each picture once, two at a time, and keeps it for as long as somebody uses it.
class ImageDownloader {
public:
    using TextureUse = std::shared_ptr<IDisposable<Handle<Texture>>>;
    using Result = Future<Either<WebFetchError, TextureUse>>;

    static ImageDownloader& instance();

    /// Dispose the result when the picture is no longer shown.
    Result loadImage(const Url& url, bool ignoreQueue = false);

private:
    using Shared = std::shared_ptr<UsageCountedDisposable<Handle<Texture>>>;
    using Downloaded = Either<WebFetchError, Handle<Texture>>;
    using Entry = Either<WebFetchError, Shared>;

    static Future<Downloaded> download(const Url& url);
    void finish(const Url& url, const Downloaded& downloaded, const Promise<Entry>& promise);

    Dictionary<Url, Future<Entry>> cache_;
    std::shared_ptr<ASyncNAtATimeQueue<Url, Downloaded>> queue_ = ASyncNAtATimeQueue<Url, Downloaded>::a(download, 2);
};

/// A request's `onChunk` that writes the body to a file. A failed write leaves no file behind.
class DownloadHandlerFile {
public:
    /// `bufferSize` is the bytes that it holds before it writes.
    explicit DownloadHandlerFile(std::string path, std::size_t bufferSize = 524288);

    /// False aborts the request.
    bool receiveData(std::string_view chunk);
    /// What is still buffered that can't be written goes the same way: the file is deleted. False then.
    bool completeContent();

private:
    bool fail();

    std::string path_;
    std::vector<char> buffer_;
    std::ofstream file_;
    bool failed_ = false;
};

namespace KestrumWebRequestExts {

Future<Either<WebRequestError, Bytes>> downloadToRam(net::HttpRequest request,
                                                     const AcceptedResponseCodes& acceptedCodes);
Future<Either<LogEntry, Bytes>> downloadToRamSimpleError(net::HttpRequest request,
                                                         const AcceptedResponseCodes& acceptedCodes);

} // namespace KestrumWebRequestExts

struct WebFetchWithHeaders {
    WebFetchPtr webFetch;

    /// By the exact name, which is in upper case.
    Option<std::string> operator[](std::string_view name) const;
};

namespace WebFetchExts {

inline WebFetchWithHeaders headers(WebFetchPtr download) { return {std::move(download)}; }
/// Logs the outcome, with the values of authorization headers masked.
void trackWebFetchSend(const WebFetchPtr& download, std::string prefix, net::HttpFields requestHeaders);
/// The same for a form, whose body is logged too.
void trackWebFetchSend(const WebFetchPtr& download, std::string prefix, const net::HttpRequest& form);

} // namespace WebFetchExts
} // namespace vrk
