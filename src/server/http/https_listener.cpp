#include "server/http/https_listener.h"

#include <atomic>
#include <chrono>
#include <mutex>
#include <set>
#include <thread>

#include <httplib.h>
#include <sys/socket.h>

#include "server/game/game_service.h"

namespace server {
namespace {

// A kept-alive connection holds its thread while it idles, so there are threads for many clients.
constexpr std::size_t handlerThreads = 32;
constexpr std::string_view jsonType = "application/json";

thread_local std::chrono::steady_clock::time_point requestStart;

/// The route as the log shows it: only a route's own characters, so that no path can forge a line or carry a token.
std::string_view routeOf(const httplib::Request& request) {
    const std::string_view path = request.path;
    const bool plain = path.size() > 1 && path.size() <= 64 && path.front() == '/' &&
                       path.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789-", 1) == std::string_view::npos;
    return plain ? path : std::string_view("(another path)");
}

} // namespace

struct HttpsListener::State {
    std::unique_ptr<httplib::SSLServer> server;
    int port = 0;
    std::atomic<bool> ended = false;
    std::atomic<bool> stopped = false;
    std::thread thread;
    /// The sockets of connections that have sent a request, and those of them whose request runs now. A kept-alive
    /// connection waits for its next request for up to the keep-alive time, so `stop` ends the idle ones itself.
    std::mutex mutex;
    std::set<int> sockets, busy;

    void requestStarted(const httplib::Request& request) {
        if (!request.ssl) return;
        const int socket = SSL_get_fd(request.ssl);
        const std::lock_guard lock(mutex);
        sockets.insert(socket);
        busy.insert(socket);
    }
    void requestEnded(const httplib::Request& request) {
        if (!request.ssl) return;
        const std::lock_guard lock(mutex);
        busy.erase(SSL_get_fd(request.ssl));
    }
    /// Shuts down the idle connections that are still this listener's: a closed socket's number may have been given
    /// to another file since, which then has another local port or none.
    void endIdleConnections() {
        const std::lock_guard lock(mutex);
        for (const int socket : sockets) {
            if (busy.contains(socket) || localPort(socket) != port) continue;
            ::shutdown(socket, SHUT_RDWR);
        }
    }
    static int localPort(int socket) {
        sockaddr_storage address{};
        socklen_t length = sizeof address;
        if (getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length) != 0) return -1;
        if (address.ss_family == AF_INET) return ntohs(reinterpret_cast<sockaddr_in*>(&address)->sin_port);
        if (address.ss_family == AF_INET6) return ntohs(reinterpret_cast<sockaddr_in6*>(&address)->sin6_port);
        return -1;
    }
};

HttpsListener::HttpsListener(const CertificateFiles& certificates, const Options& options, Handler handler)
    : state_(std::make_unique<State>()) {
    state_->server =
        std::make_unique<httplib::SSLServer>(certificates.serverCertificate.c_str(), certificates.serverKey.c_str());
    httplib::SSLServer& server = *state_->server;
    if (!server.is_valid()) throw InvalidOperationException("The HTTPS listener could not load its certificate");

    server.new_task_queue = [] { return new httplib::ThreadPool(handlerThreads); };
    server.set_payload_max_length(options.maxBodyBytes);
    server.set_read_timeout(30);
    // Replies are whole; waiting for the client's delayed acknowledgement would add about 40 ms to each.
    server.set_tcp_nodelay(true);
    server.set_keep_alive_timeout(5);
    server.set_socket_options([](socket_t socket) {
        const int on = 1;
        setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    });
    server.set_pre_routing_handler([state = state_.get()](const httplib::Request& request, httplib::Response&) {
        requestStart = std::chrono::steady_clock::now();
        state->requestStarted(request);
        return httplib::Server::HandlerResponse::Unhandled;
    });
    // Called once the reply is written, for every request.
    server.set_logger([state = state_.get(), log = options.logRequests](const httplib::Request& request,
                                                                        const httplib::Response& response) {
        state->requestEnded(request);
        if (!log) return;
        const auto elapsed = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - requestStart);
        logLine(LogSeverity::Info,
                format("{0} {1} {2} {3:F1} ms", request.method, routeOf(request), response.status, elapsed.count()));
    });
    server.Post(R"(/([a-z0-9-]+))", [handler = std::move(handler)](const httplib::Request& in, httplib::Response& out) {
        const HttpReply reply =
            handler(std::string_view(in.matches[1].first, in.matches[1].second), in.body, in.remote_addr);
        out.status = reply.status;
        out.set_content(reply.body, std::string(jsonType));
    });
    server.set_exception_handler([](const auto&, httplib::Response& out, const auto&) {
        out.status = 500;
        out.set_content(R"({"error":"internal-error"})", std::string(jsonType));
    });

    if (options.port == 0)
        state_->port = server.bind_to_any_port(options.host);
    else if (server.bind_to_port(options.host, options.port))
        state_->port = options.port;
    if (state_->port <= 0) fail<InvalidOperationException>("Could not listen on {0}:{1}", options.host, options.port);

    state_->thread = std::thread([state = state_.get()] {
        state->server->listen_after_bind();
        state->ended = true;
    });
    // A server that is not running yet ignores `stop`.
    while (!server.is_running() && !state_->ended) std::this_thread::yield();
}

HttpsListener::~HttpsListener() { stop(); }

int HttpsListener::port() const { return state_->port; }

void HttpsListener::stop() {
    if (state_->stopped.exchange(true)) return;
    state_->server->stop();
    // A connection ends once its request is answered; an idle one would wait out the keep-alive time.
    state_->endIdleConnections();
    state_->thread.join();
}

} // namespace server
