#include "server/http/https_listener.h"

#include <atomic>
#include <chrono>
#include <thread>

#include <httplib.h>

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
    server.set_pre_routing_handler([](const httplib::Request&, httplib::Response&) {
        requestStart = std::chrono::steady_clock::now();
        return httplib::Server::HandlerResponse::Unhandled;
    });
    if (options.logRequests) {
        server.set_logger([](const httplib::Request& request, const httplib::Response& response) {
            const auto elapsed =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - requestStart);
            logLine(LogSeverity::Info, format("{0} {1} {2} {3:F1} ms", request.method, routeOf(request),
                                              response.status, elapsed.count()));
        });
    }
    server.Post(R"(/([a-z0-9-]+))", [handler = std::move(handler)](const httplib::Request& in, httplib::Response& out) {
        const HttpReply reply = handler(std::string_view(in.matches[1].first, in.matches[1].second), in.body);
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
    state_->thread.join();
}

} // namespace server
