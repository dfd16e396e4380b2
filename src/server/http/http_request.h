#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "server/base.h"

namespace server {

/// One HTTP/1.x request as it came: header names in lower case, the body without its transfer coding.
struct HttpRequest {
    std::string method;
    /// The target's path, without the query.
    std::string path;
    /// 0 for HTTP/1.0, 1 for HTTP/1.1.
    int minorVersion = 1;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    /// Whether the client keeps the connection for another request.
    bool keepAlive = true;

    /// The value of the first header named `lowerName`; null when there is none.
    const std::string* header(std::string_view lowerName) const;
};

/// Reads HTTP/1.x requests from a connection's bytes as they arrive, within bounds, so that a request's size is
/// known before it is held: a head longer than its bound, or a body announced longer than its bound, fails at once.
/// Bytes after a complete request stay for the next one.
class HttpRequestReader {
public:
    struct Limits {
        /// The request line and the headers together, and the trailers of a chunked body.
        std::size_t maxHeadBytes = 16 << 10;
        std::size_t maxHeaders = 100;
        std::size_t maxBodyBytes = 1 << 20;
    };

    enum class Stage {
        /// No byte of a request yet.
        Idle,
        Head,
        Body,
        /// `take` hands the request over.
        Complete,
        /// `failure` gives the status to answer; the connection cannot go on.
        Failed,
    };

    explicit HttpRequestReader(const Limits& limits) : limits_(limits) {}

    /// Adds bytes that arrived and reads as far as they go.
    void feed(std::string_view bytes);
    Stage stage() const { return stage_; }
    /// The status of the reply to a request that failed: 400, 413, 431 or 505.
    int failure() const { return failure_; }
    /// Whether the head asks for "100 Continue" before the body, and no byte of it has come yet.
    bool awaitsContinue() const { return stage_ == Stage::Body && expectsContinue_ && !bodyStarted_; }
    /// The complete request; the reader then reads what came after it.
    HttpRequest take();
    /// Bytes held that no complete request took yet.
    std::size_t buffered() const { return pending_.size() - offset_; }
    /// Bytes the reader holds now: what came and was not taken, with the body read so far.
    std::size_t held() const { return pending_.size() + request_.body.size(); }

private:
    enum class Body { Length, ChunkSize, ChunkData, ChunkEnd, Trailers };

    void advance();
    bool readHead();
    bool readBody();
    bool line(std::string_view& text, std::size_t maxBytes);
    /// False, for returning at once.
    bool fail(int status);

    Limits limits_;
    Stage stage_ = Stage::Idle;
    int failure_ = 0;
    std::string pending_;
    /// Where the unread part of `pending_` starts.
    std::size_t offset_ = 0;
    HttpRequest request_;
    Body body_ = Body::Length;
    std::size_t remaining_ = 0;
    std::size_t trailerBytes_ = 0;
    bool expectsContinue_ = false;
    bool bodyStarted_ = false;
};

} // namespace server
