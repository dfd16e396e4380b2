#pragma once

#include <functional>
#include <memory>
#include <string>

#include "server/base.h"
#include "server/tls/certificates.h"

namespace server {

struct HttpReply;

/// An HTTPS listener that serves POST requests to "/route" with a JSON reply, on its own threads.
class HttpsListener {
public:
    /// Runs on the listener's threads, several at once. Gets the route without the leading "/", and the client's
    /// numeric address.
    using Handler = std::function<HttpReply(std::string_view route, std::string_view body, std::string_view address)>;

    struct Options {
        std::string host = "127.0.0.1";
        /// 0 for any free port.
        int port = 0;
        std::size_t maxBodyBytes = 1 << 20;
        /// One line a request: method, route, status and milliseconds; never a header or a body.
        bool logRequests = true;
    };

    /// Listens from now on. Throws `InvalidOperationException` when it cannot.
    HttpsListener(const CertificateFiles& certificates, const Options& options, Handler handler);
    /// Waits for the requests that are running.
    ~HttpsListener();

    int port() const;
    void stop();

private:
    struct State;
    std::unique_ptr<State> state_;
};

} // namespace server
