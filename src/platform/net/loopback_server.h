#pragma once

#include <memory>

#include "platform/net/http_message.h"

namespace net {

/// A small HTTP(S) server that only this machine can reach: for a browser's sign-in redirect, and for tests.
class LoopbackServer {
public:
    struct Request {
        std::string method;
        /// Decoded, without the query.
        std::string path;
        /// The decoded parameters of the query and of a form body, sorted by name.
        HttpFields parameters;
        HttpFields headers;
        std::string body;

        Option<std::string> parameter(std::string_view name) const;
    };

    struct Reply {
        int status = 200;
        std::string body = {};
        std::string contentType = "text/plain";
        HttpFields headers = {};
    };

    struct Options {
        /// 0 for any free port.
        int port = 0;
        /// PEM files. With them the server speaks HTTPS.
        std::string certificateFile = {};
        std::string privateKeyFile = {};
    };

    /// Runs on the server's threads, possibly for several requests at once. Throwing answers 500.
    using Handler = std::function<Reply(const Request&)>;

    /// Listens from now on. Throws `InvalidOperationException` when it cannot.
    LoopbackServer(Handler handler, const Options& options);
    explicit LoopbackServer(Handler handler);
    /// Waits for the handlers that are running.
    ~LoopbackServer();

    int port() const;

    /// For example `http://127.0.0.1:4711/path`.
    std::string url(std::string_view path = "/") const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

} // namespace net
