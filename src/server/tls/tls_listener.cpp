#include "server/tls/tls_listener.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <map>
#include <mutex>
#include <thread>

#include <openssl/err.h>
#include <openssl/ssl.h>
#include <sys/socket.h>

#include "server/tls/tls_acceptor.h"

namespace server {
namespace {

using Clock = std::chrono::steady_clock;
/// When a connection last read a byte, in the clock's ticks.
using LastRead = std::shared_ptr<std::atomic<Clock::rep>>;

class Connection final : public TlsConnection {
public:
    Connection(const AcceptedTls& accepted, LastRead lastRead, int idleSeconds)
        : ssl_(accepted.ssl()),
          peer_(accepted.peer()),
          lastRead_(std::move(lastRead)),
          readLimit_(idleSeconds),
          writeLimit_(idleSeconds) {}

    std::size_t read(std::span<std::uint8_t> buffer) override {
        if (buffer.empty()) return 0;
        for (const Clock::time_point since = Clock::now();;) {
            const int count = SSL_read(ssl_, buffer.data(), int(std::min<std::size_t>(buffer.size(), 1 << 20)));
            if (count > 0) {
                *lastRead_ = Clock::now().time_since_epoch().count();
                return std::size_t(count);
            }
            if (!interrupted(count, since, readLimit_)) return 0;
        }
    }

    bool write(std::span<const std::uint8_t> bytes) override {
        for (Clock::time_point since = Clock::now(); !bytes.empty();) {
            const int count = SSL_write(ssl_, bytes.data(), int(std::min<std::size_t>(bytes.size(), 1 << 20)));
            if (count <= 0 && interrupted(count, since, writeLimit_)) continue;
            if (count <= 0) return false;
            bytes = bytes.subspan(std::size_t(count));
            since = Clock::now();
        }
        return true;
    }

    const std::string& peer() const override { return peer_; }
    int descriptor() const override { return SSL_get_fd(ssl_); }
    bool hasBuffered() const override { return SSL_pending(ssl_) > 0; }

    void setReadTimeout(int seconds) override {
        const timeval timeout{seconds, 0};
        setsockopt(descriptor(), SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
        readLimit_ = std::chrono::seconds(seconds);
    }

private:
    /// Whether a wait of the socket's that began `since`, whose time limit is `limit`, was broken off short of that
    /// limit by a signal, as a stop and continue of the process sends: the connection then goes on, where the limit
    /// alone ends it.
    bool interrupted(int result, Clock::time_point since, std::chrono::seconds limit) const {
        const int error = errno;
        const int kind = SSL_get_error(ssl_, result);
        ERR_clear_error();
        return (kind == SSL_ERROR_WANT_READ || kind == SSL_ERROR_WANT_WRITE) && error == EINTR &&
               Clock::now() - since < limit;
    }

    SSL* ssl_;
    std::string peer_;
    LastRead lastRead_;
    /// The socket's time limits: the idle time, and for reads the one its handler set since.
    std::chrono::seconds readLimit_, writeLimit_;
};

} // namespace

bool TlsConnection::readExactly(std::span<std::uint8_t> buffer) {
    while (!buffer.empty()) {
        const std::size_t count = read(buffer);
        if (count == 0) return false;
        buffer = buffer.subspan(count);
    }
    return true;
}

struct TlsListener::State {
    Options options;
    Handler handler;
    std::unique_ptr<TlsAcceptor> acceptor;
    std::atomic<bool> stopping = false;
    std::mutex mutex;
    /// Open connections by socket, so that `stop` can end their reads.
    std::map<int, std::thread> connections;
    struct Placed {
        LastRead lastRead;
        /// Its address's key, by which places are shared out.
        std::string address;
    };
    /// The open connections that hold a place, by socket; one given up for another has left it.
    std::map<int, Placed> placed;
    std::vector<std::thread> finished;

    void start(std::unique_ptr<AcceptedTls> accepted);
    void serve(const std::shared_ptr<AcceptedTls>& accepted, const LastRead& lastRead);
};

void TlsListener::State::start(std::unique_ptr<AcceptedTls> accepted) {
    std::vector<std::thread> done;
    const std::lock_guard lock(mutex);
    done.swap(finished);
    if (placed.size() >= options.maxConnections && !placed.empty() && !stopping) {
        // Of the address that holds the most places, the connection that read nothing for longest gives up its place,
        // so that slow or silent ones cannot hold every place for the whole idle time, and busy ones from a few
        // addresses cannot push out a player whose upload is quiet while gzip fills its window. Its read ends and its
        // thread closes it.
        std::map<std::string_view, std::size_t> held;
        for (const auto& [socket, place] : placed) ++held[place.address];
        ++held[accepted->addressKey()];
        const auto quietest = std::ranges::min_element(placed, [&held](const auto& a, const auto& b) {
            const std::size_t heldA = held[a.second.address], heldB = held[b.second.address];
            if (heldA != heldB) return heldA > heldB;
            return a.second.lastRead->load() < b.second.lastRead->load();
        });
        ::shutdown(quietest->first, SHUT_RDWR);
        placed.erase(quietest);
    }
    if (placed.size() < options.maxConnections && !stopping) {
        accepted->makeBlocking(options.idleSeconds);
        const int socket = accepted->descriptor();
        auto lastRead = std::make_shared<std::atomic<Clock::rep>>(Clock::now().time_since_epoch().count());
        placed.emplace(socket, Placed{lastRead, accepted->addressKey()});
        connections.emplace(socket, std::thread([this, shared = std::shared_ptr<AcceptedTls>(std::move(accepted)),
                                                 lastRead] { serve(shared, lastRead); }));
    } else {
        logLine(LogSeverity::Info, format("{0} {1}: no place for another connection", options.name, accepted->peer()));
    }
    for (std::thread& thread : done) thread.join();
}

void TlsListener::State::serve(const std::shared_ptr<AcceptedTls>& accepted, const LastRead& lastRead) {
    {
        Connection connection(*accepted, lastRead, options.idleSeconds);
        try {
            handler(connection);
        } catch (const std::exception& error) {
            logLine(LogSeverity::Error, format("{0} {1}: {2}", options.name, accepted->peer(), error.what()));
        }
        SSL_shutdown(accepted->ssl());
        ERR_clear_error();
    }
    // The socket closes with the last owner, after it left the map: its number may be given out again at once.
    const std::lock_guard lock(mutex);
    if (const auto held = placed.find(accepted->descriptor());
        held != placed.end() && held->second.lastRead == lastRead)
        placed.erase(held);
    const auto found = connections.find(accepted->descriptor());
    if (found != connections.end()) {
        finished.push_back(std::move(found->second));
        connections.erase(found);
    }
}

TlsListener::TlsListener(const CertificateFiles& certificates, const Options& options, Handler handler)
    : state_(std::make_shared<State>()) {
    state_->options = options;
    state_->handler = std::move(handler);
    TlsAcceptor::Options accepting;
    accepting.host = options.host;
    accepting.port = options.port;
    accepting.alsoHosts = options.alsoHosts;
    accepting.handshakeMs = options.handshakeMs;
    accepting.maxPerAddress = options.maxPerAddress;
    accepting.name = options.name;
    state_->acceptor = std::make_unique<TlsAcceptor>(
        makeServerTlsContext(certificates), accepting,
        [state = state_.get()](std::unique_ptr<AcceptedTls> accepted) { state->start(std::move(accepted)); });
}

TlsListener::~TlsListener() { stop(); }

std::size_t TlsListener::placesHeld() const {
    const std::lock_guard lock(state_->mutex);
    return state_->placed.size();
}

int TlsListener::port() const { return state_->acceptor->port(); }

void TlsListener::stop() {
    if (state_->stopping.exchange(true)) return;
    state_->acceptor->stop();
    std::vector<std::thread> threads;
    {
        const std::lock_guard lock(state_->mutex);
        // Ends the reads of every open connection; each thread then closes its own socket.
        for (auto& [client, thread] : state_->connections) ::shutdown(client, SHUT_RDWR);
    }
    for (;;) {
        std::vector<std::thread> done;
        bool open = false;
        {
            const std::lock_guard lock(state_->mutex);
            done.swap(state_->finished);
            open = !state_->connections.empty();
        }
        for (std::thread& thread : done) thread.join();
        if (!open && done.empty()) break;
        if (done.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

} // namespace server
