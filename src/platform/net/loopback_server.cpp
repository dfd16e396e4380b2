#include "platform/net/loopback_server.h"

#include <atomic>
#include <thread>

#include <httplib.h>

#include "core/errors.h"

namespace net {
namespace {

constexpr const char* loopbackAddress = "127.0.0.1";
constexpr std::size_t handlerThreads = 4;
// 64 << 20 is 67,108,864 bytes, or 64 MiB.
constexpr std::size_t maxRequestBytes = 64 << 20;

// The certificate path alone decides between HTTP and HTTPS; without it the key path is ignored.
std::unique_ptr<httplib::Server> makeServer(const LoopbackServer::Options& options) {
    if (options.certificateFile.empty()) return std::make_unique<httplib::Server>();
    return std::make_unique<httplib::SSLServer>(options.certificateFile.c_str(), options.privateKeyFile.c_str());
}

void route(httplib::Server& server, LoopbackServer::Handler handler) {
    // Each of the four routes stores its own copy of this lambda and so of the handler. State that
    // has to be common to GET and POST, for example, must be held by reference or pointer.
    const auto serve = [handler = std::move(handler)](const httplib::Request& in, httplib::Response& out) {
        const LoopbackServer::Reply reply = handler({in.method,
                                                     in.path,
                                                     {in.params.begin(), in.params.end()},
                                                     {in.headers.begin(), in.headers.end()},
                                                     in.body});
        out.status = reply.status;
        for (const auto& [name, value] : reply.headers) out.set_header(name, value);
        out.set_content(reply.body, reply.contentType);
    };
    server.Get(".*", serve).Post(".*", serve).Put(".*", serve).Delete(".*", serve);
    // The client learns only the status; the exception's text is not sent.
    server.set_exception_handler([](const auto&, httplib::Response& out, const auto&) { out.status = 500; });
}

} // namespace

struct LoopbackServer::State {
    std::unique_ptr<httplib::Server> server;
    bool secure = false;
    int port = 0;
    // Set once listening has returned, for whatever reason, so that the constructor's wait cannot
    // spin forever on a server that never came up.
    std::atomic<bool> ended = false;
    std::thread thread;
};

Option<std::string> LoopbackServer::Request::parameter(std::string_view name) const {
    // Names are compared exactly, including case. Of several parameters with the same name the
    // first wins, and one that is present but empty gives an empty string, not None.
    for (const auto& [key, value] : parameters) {
        if (key == name) return some(value);
    }
    return None;
}

LoopbackServer::LoopbackServer(Handler handler) : LoopbackServer(std::move(handler), Options()) {}

LoopbackServer::LoopbackServer(Handler handler, const Options& options) : state_(std::make_unique<State>()) {
    state_->server = makeServer(options);
    state_->secure = !options.certificateFile.empty();

    httplib::Server& server = *state_->server;
    route(server, std::move(handler));
    server.new_task_queue = [] { return new httplib::ThreadPool(handlerThreads); };
    server.set_payload_max_length(maxRequestBytes);
    // An idle connection would hold up the destructor.
    server.set_keep_alive_max_count(1);
    server.set_keep_alive_timeout(1);
    // The library's default shares the port, which would let another program take half of the requests.
    server.set_socket_options([](socket_t socket) {
        // Lets a fixed port be bound again while connections of an earlier server still linger in
        // the system.
        const int on = 1;
        setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    });

    if (options.port == 0)
        state_->port = server.bind_to_any_port(loopbackAddress);
    else if (server.bind_to_port(loopbackAddress, options.port))
        state_->port = options.port;
    // Covers both ways of binding: a failed search for a free port gives a negative number, and a
    // refused fixed port leaves the initial 0. Throwing here is still simple, because no thread
    // has been started.
    if (state_->port <= 0) throw InvalidOperationException("Could not listen on port " + std::to_string(options.port));

    // The raw pointer stays valid because the destructor joins this thread before `state_` is
    // released.
    state_->thread = std::thread([state = state_.get()] {
        state->server->listen_after_bind();
        state->ended = true;
    });
    // A server that is not running yet ignores `stop`.
    while (!server.is_running() && !state_->ended) std::this_thread::yield();
}

LoopbackServer::~LoopbackServer() {
    // Stopping has to come first, since the listening call returns only after it. A handler must
    // not destroy its own server: the join would wait for that very handler.
    state_->server->stop();
    state_->thread.join();
}

int LoopbackServer::port() const { return state_->port; }

// The path is appended as it stands, so the caller supplies the leading slash and any
// percent-encoding.
std::string LoopbackServer::url(std::string_view path) const {
    return std::string(state_->secure ? "https://" : "http://") + loopbackAddress + ':' + std::to_string(port()) +
           std::string(path);
}

} // namespace net
