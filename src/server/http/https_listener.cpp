#include "server/http/https_listener.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <set>
#include <thread>
#include <unordered_map>

#include <linux/sockios.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include "core/binary/gzip.h"
#include "server/game/game_service.h"
#include "server/http/http_request.h"
#include "server/tls/tls_acceptor.h"

namespace server {
namespace {

using Clock = std::chrono::steady_clock;

constexpr std::string_view jsonType = "application/json";
/// Below this a reply fits a packet or two, and coding it gains nothing.
constexpr std::size_t minCodedBytes = 1024;
/// A connection serves this many requests, then closes, so that no one keeps its place for ever.
constexpr unsigned maxRequestsPerConnection = 1000;
/// After an error reply that ends a connection, what the client still sends is read and dropped this long, so that
/// it reads the reply rather than a reset.
constexpr auto lingerTime = std::chrono::seconds(2);
/// Bytes read from one connection before the others get their turn.
constexpr std::size_t readTurnBytes = 256 << 10;
constexpr std::uint64_t wakeKey = 0;
/// How often a request waiting for its client to read is looked at: at first soon, as a client that reads takes its
/// replies in within a round trip, then at growing steps up to the last, so that many that never read cost little.
constexpr auto firstUnreadStep = std::chrono::milliseconds(1);
constexpr auto lastUnreadStep = std::chrono::milliseconds(64);

/// The route as the log shows it: only a route's own characters, so that no path can forge a line or carry a token.
std::string_view routeOf(std::string_view path) {
    const bool plain = path.size() > 1 && path.size() <= 64 && path.front() == '/' &&
                       path.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789-", 1) == std::string_view::npos;
    return plain ? path : std::string_view("(another path)");
}

/// A method as the log shows it: a token of at most 16 characters, else a mark.
std::string_view methodOf(std::string_view method) {
    const bool plain = !method.empty() && method.size() <= 16 &&
                       method.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ") == std::string_view::npos;
    return plain ? method : std::string_view("(another method)");
}

std::string_view reasonOf(int status) {
    switch (status) {
        case 100: return "Continue";
        case 200: return "OK";
        case 400: return "Bad Request";
        case 401: return "Unauthorized";
        case 403: return "Forbidden";
        case 404: return "Not Found";
        case 405: return "Method Not Allowed";
        case 408: return "Request Timeout";
        case 409: return "Conflict";
        case 413: return "Content Too Large";
        case 426: return "Upgrade Required";
        case 429: return "Too Many Requests";
        case 431: return "Request Header Fields Too Large";
        case 500: return "Internal Server Error";
        case 503: return "Service Unavailable";
        case 505: return "HTTP Version Not Supported";
        default: return status < 300 ? "OK" : status < 500 ? "Client Error" : "Server Error";
    }
}

/// Bytes written to a socket that its peer has not acknowledged yet, sent or not.
std::size_t queuedBytes(int socket) {
    int bytes = 0;
    return ::ioctl(socket, SIOCOUTQ, &bytes) == 0 && bytes > 0 ? std::size_t(bytes) : 0;
}

std::string errorBody(std::string_view code) { return R"({"error":")" + std::string(code) + R"("})"; }

std::string_view errorCodeOf(int status) {
    switch (status) {
        case 404: return "unknown-route";
        case 405: return "method-not-allowed";
        case 408: return "request-timeout";
        case 413: return "request-too-large";
        case 431: return "headers-too-large";
        case 505: return "http-version-not-supported";
        default: return "invalid-request";
    }
}

/// A whole reply: status line, headers and the body, coded as the client takes it.
std::string replyBytes(int status, std::string body, std::string_view acceptEncoding, bool keepAlive,
                       int keepAliveSeconds, bool allowPost = false, std::uint32_t retryAfterSeconds = 0) {
    const std::string_view coding = replyEncoding(acceptEncoding, body.size());
    if (coding == "gzip") {
        const Bytes coded = GZip::compress(std::span(reinterpret_cast<const std::uint8_t*>(body.data()), body.size()),
                                           GZip::fastestLevel);
        body.assign(coded.begin(), coded.end());
    }
    std::string head = format("HTTP/1.1 {0} {1}\r\nContent-Type: {2}\r\nContent-Length: {3}\r\n", status,
                              reasonOf(status), jsonType, body.size());
    if (!coding.empty()) head += format("Content-Encoding: {0}\r\n", coding);
    head += "Vary: Accept-Encoding\r\n";
    if (allowPost) head += "Allow: POST\r\n";
    if (retryAfterSeconds > 0) head += format("Retry-After: {0}\r\n", retryAfterSeconds);
    head += keepAlive ? format("Connection: keep-alive\r\nKeep-Alive: timeout={0}\r\n\r\n", keepAliveSeconds)
                      : std::string("Connection: close\r\n\r\n");
    return head + body;
}

} // namespace

std::string_view replyEncoding(std::string_view acceptEncoding, std::size_t bodyBytes) {
    if (bodyBytes < minCodedBytes) return {};
    // Each item is a coding with perhaps ";q=" and a weight; a weight of 0 refuses it.
    std::optional<bool> gzip, any;
    while (!acceptEncoding.empty()) {
        const auto comma = acceptEncoding.find(',');
        std::string_view item = acceptEncoding.substr(0, comma);
        acceptEncoding = comma == std::string_view::npos ? std::string_view() : acceptEncoding.substr(comma + 1);
        const auto semicolon = item.find(';');
        std::string coding(item.substr(0, semicolon));
        std::erase_if(coding, [](char c) { return c == ' ' || c == '\t'; });
        for (char& c : coding) c = char(std::tolower(static_cast<unsigned char>(c)));
        bool accepted = true;
        if (semicolon != std::string_view::npos) {
            std::string parameter(item.substr(semicolon + 1));
            std::erase_if(parameter, [](char c) { return c == ' ' || c == '\t'; });
            if (parameter.starts_with("q=") || parameter.starts_with("Q="))
                accepted = parameter.find_first_not_of("0.", 2) != std::string::npos;
        }
        if (coding == "gzip" || coding == "x-gzip") gzip = accepted;
        if (coding == "*") any = accepted;
    }
    return gzip.value_or(any.value_or(false)) ? std::string_view("gzip") : std::string_view();
}

struct HttpsListener::State {
    /// `Waiting`: a whole request waits in the reader for its client to take in its earlier replies.
    enum class Phase { Idle, Head, Body, Waiting, Running, Writing, Lingering };

    struct Connection {
        std::unique_ptr<AcceptedTls> tls;
        HttpRequestReader reader;
        Phase phase = Phase::Idle;
        Clock::time_point deadline;
        std::string output;
        std::size_t written = 0;
        /// What the log line of the reply being written says.
        std::string method, route;
        int status = 0;
        Clock::time_point started;
        bool closeAfterWrite = false;
        unsigned served = 0;
        std::uint32_t events = 0;
        /// What its reader held when last counted.
        std::size_t held = 0;
        /// While `Waiting`: since when, the fewest bytes of replies seen unread and when they were seen, and the step
        /// to the next look.
        Clock::time_point waitingSince, tookInAt;
        std::size_t leastUnread = 0;
        std::chrono::milliseconds unreadStep{};
    };

    struct Job {
        std::uint64_t key;
        HttpRequest request;
        /// The client's numeric address, without its port.
        std::string address;
    };
    struct Done {
        std::uint64_t key;
        int status;
        std::string bytes;
        bool keepAlive;
    };

    Options options;
    Handler handler;
    std::unique_ptr<TlsAcceptor> acceptor;
    int poller = -1;
    int wake = -1;
    std::thread loopThread;
    std::vector<std::thread> workerThreads;
    std::atomic<bool> stopping = false;
    std::atomic<bool> stopped = false;

    /// Handed over by the acceptor, and answered by the workers; the loop takes both.
    std::mutex handoverMutex;
    std::vector<std::unique_ptr<AcceptedTls>> incoming;
    std::vector<Done> done;

    std::mutex jobMutex;
    std::condition_variable jobReady;
    /// Waiting requests by the key of their client's address, and the addresses with some, in turn.
    std::unordered_map<std::string, std::deque<Job>> jobs;
    std::deque<std::string> turns;
    bool workersEnd = false;

    // The loop's own.
    std::unordered_map<std::uint64_t, Connection> connections;
    std::set<std::pair<Clock::time_point, std::uint64_t>> deadlines;
    std::uint64_t nextKey = 1;
    std::size_t running = 0;
    /// The bytes that the connections' readers hold, together.
    std::size_t heldBytes = 0;
    /// Since the start: the connections taken, and the bytes of requests read from them.
    std::size_t taken = 0;
    std::uint64_t received = 0;
    /// Connections idle again after a reply, whose bytes held or buffered are read next.
    std::vector<std::uint64_t> ready;

    /// Asked for by `counts`, and answered by the loop.
    std::mutex countsMutex;
    std::condition_variable countsTaken;
    std::uint64_t countsAsked = 0, countsAnswered = 0;
    bool loopEnded = false;
    Counts lastCounts;

    /// A reply that its client does not read: the first to give up its place.
    static bool unread(const Connection& held) {
        return (held.phase == Phase::Writing && held.events == EPOLLOUT) || held.phase == Phase::Waiting;
    }
    static bool reading(const Connection& held) {
        return held.phase == Phase::Idle || held.phase == Phase::Head || held.phase == Phase::Body;
    }

    void signal() const {
        const std::uint64_t one = 1;
        [[maybe_unused]] const auto written = ::write(wake, &one, sizeof one);
    }

    void runLoop();
    void runWorker();
    void adopt(std::unique_ptr<AcceptedTls> accepted);
    void readable(std::uint64_t key);
    void advance(std::uint64_t key, Connection& connection);
    void dispatch(std::uint64_t key, Connection& connection);
    bool readEnough(std::uint64_t key, Connection& connection);
    void answer(std::uint64_t key, Connection& connection, int status, std::string bytes, bool keepAlive);
    void refuse(std::uint64_t key, Connection& connection, int status);
    void writable(std::uint64_t key);
    void wrote(std::uint64_t key, Connection& connection);
    void close(std::uint64_t key);
    void expire(Clock::time_point now);
    void setDeadline(std::uint64_t key, Connection& connection, Clock::time_point deadline);
    void countHeld(std::uint64_t key);
    void watch(std::uint64_t key, Connection& connection, std::uint32_t events);
    void log(const Connection& connection) const;
    /// Answers the calls of `counts` made so far.
    void answerCounts(bool ended);
};

void HttpsListener::State::answerCounts(bool ended) {
    const std::lock_guard lock(countsMutex);
    if (countsAnswered == countsAsked && !ended) return;
    Counts now;
    for (const auto& [key, connection] : connections) {
        ++now.open;
        now.reading += reading(connection);
        now.running += connection.phase == Phase::Running;
        now.unread += unread(connection);
    }
    now.heldBytes = heldBytes;
    now.accepted = taken;
    now.received = received;
    lastCounts = now;
    countsAnswered = countsAsked;
    loopEnded = ended;
    countsTaken.notify_all();
}

void HttpsListener::State::setDeadline(std::uint64_t key, Connection& connection, Clock::time_point deadline) {
    deadlines.erase({connection.deadline, key});
    connection.deadline = deadline;
    if (deadline != Clock::time_point{}) deadlines.emplace(deadline, key);
}

void HttpsListener::State::watch(std::uint64_t key, Connection& connection, std::uint32_t events) {
    if (connection.events == events) return;
    epoll_event event{events, {.u64 = key}};
    epoll_ctl(poller, EPOLL_CTL_MOD, connection.tls->descriptor(), &event);
    connection.events = events;
}

void HttpsListener::State::adopt(std::unique_ptr<AcceptedTls> accepted) {
    if (connections.size() >= options.maxConnections && !stopping) {
        // A connection whose reply waits for its client to read it gives up its place, the oldest reply first, else
        // the one nearest its deadline that is still reading a request: a whole request comes and its reply goes in
        // milliseconds, and slow, silent or unread ones from many addresses must not turn away a client that asks.
        const auto first = [&](const auto& giving) {
            return std::ranges::find_if(deadlines,
                                        [&](const auto& entry) { return giving(connections.at(entry.second)); });
        };
        auto found = first(unread);
        if (found == deadlines.end()) found = first(reading);
        if (found != deadlines.end()) close(found->second);
    }
    if (connections.size() >= options.maxConnections || stopping) {
        logLine(LogSeverity::Info, format("game server {0}: no place for another connection", accepted->peer()));
        return;
    }
    const std::uint64_t key = nextKey++;
    ++taken;
    HttpRequestReader::Limits limits;
    limits.maxBodyBytes = options.maxBodyBytes;
    Connection& connection =
        connections.emplace(key, Connection{std::move(accepted), HttpRequestReader(limits)}).first->second;
    epoll_event event{EPOLLIN, {.u64 = key}};
    epoll_ctl(poller, EPOLL_CTL_ADD, connection.tls->descriptor(), &event);
    connection.events = EPOLLIN;
    setDeadline(key, connection, options.clock() + std::chrono::milliseconds(options.headMs));
    // The request often came with the end of the handshake, so it may be waiting in the TLS buffer already.
    readable(key);
}

void HttpsListener::State::readable(std::uint64_t key) {
    const auto found = connections.find(key);
    if (found == connections.end()) return;
    Connection& connection = found->second;
    std::array<char, 16384> buffer;
    std::size_t turn = 0;
    while (turn < readTurnBytes) {
        if (connection.phase == Phase::Waiting || connection.phase == Phase::Running ||
            connection.phase == Phase::Writing)
            return;
        ERR_clear_error();
        const int count = SSL_read(connection.tls->ssl(), buffer.data(), int(buffer.size()));
        if (count > 0) {
            turn += std::size_t(count);
            if (connection.phase == Phase::Lingering) continue;
            received += std::size_t(count);
            connection.reader.feed(std::string_view(buffer.data(), std::size_t(count)));
            advance(key, connection);
            if (!connections.contains(key)) return;
            countHeld(key);
            if (!connections.contains(key)) return;
            continue;
        }
        const int error = SSL_get_error(connection.tls->ssl(), count);
        if (error == SSL_ERROR_WANT_READ) return watch(key, connection, EPOLLIN);
        if (error == SSL_ERROR_WANT_WRITE) return watch(key, connection, EPOLLIN | EPOLLOUT);
        // The end of the stream, or a fault.
        return close(key);
    }
}

void HttpsListener::State::countHeld(std::uint64_t key) {
    Connection& connection = connections.at(key);
    const std::size_t now = connection.reader.held();
    heldBytes = heldBytes - connection.held + now;
    connection.held = now;
    while (heldBytes > options.maxHeldBytes) {
        // Of the address whose requests hold the most, the one that is nearest its deadline: a whole request comes in
        // milliseconds, and those that stop short pile up from the addresses that send them.
        // A whole request waiting for its client to read counts as one not yet whole: its client reads no reply.
        const auto holding = [](const Connection& held) {
            return held.held > 0 &&
                   (held.phase == Phase::Head || held.phase == Phase::Body || held.phase == Phase::Waiting);
        };
        std::unordered_map<std::string_view, std::size_t> byAddress;
        for (const auto& [other, held] : connections) {
            if (holding(held)) byAddress[held.tls->addressKey()] += held.held;
        }
        const auto most =
            std::ranges::max_element(byAddress, {}, &std::pair<const std::string_view, std::size_t>::second);
        if (most == byAddress.end()) return;
        std::optional<std::uint64_t> chosen;
        for (const auto& [deadline, other] : deadlines) {
            const Connection& held = connections.at(other);
            if (holding(held) && held.tls->addressKey() == most->first) {
                chosen = other;
                break;
            }
        }
        if (!chosen) return;
        logLine(LogSeverity::Info, format("game server {0}: {1} bytes of unfinished requests held, closing this one",
                                          connections.at(*chosen).tls->peer(), heldBytes));
        close(*chosen);
    }
}

void HttpsListener::State::advance(std::uint64_t key, Connection& connection) {
    const Clock::time_point now = options.clock();
    switch (connection.reader.stage()) {
        case HttpRequestReader::Stage::Idle: return;
        case HttpRequestReader::Stage::Head:
            if (connection.phase == Phase::Idle) {
                connection.phase = Phase::Head;
                // A connection's first request has had its deadline since the handshake.
                if (connection.served > 0)
                    setDeadline(key, connection, now + std::chrono::milliseconds(options.headMs));
            }
            return;
        case HttpRequestReader::Stage::Body:
            if (connection.phase != Phase::Body) {
                connection.phase = Phase::Body;
                connection.started = now;
                setDeadline(key, connection, now + std::chrono::milliseconds(options.bodyMs));
                if (connection.reader.awaitsContinue()) {
                    // An interim reply is a few bytes on a socket that has sent nothing yet, so it goes at once.
                    static constexpr std::string_view proceed = "HTTP/1.1 100 Continue\r\n\r\n";
                    ERR_clear_error();
                    if (SSL_write(connection.tls->ssl(), proceed.data(), int(proceed.size())) != int(proceed.size()))
                        return close(key);
                }
            }
            return;
        case HttpRequestReader::Stage::Complete:
            if (connection.phase != Phase::Body) connection.started = now;
            return dispatch(key, connection);
        case HttpRequestReader::Stage::Failed:
            if (connection.phase == Phase::Idle || connection.phase == Phase::Head) connection.started = now;
            return refuse(key, connection, connection.reader.failure());
    }
}

bool HttpsListener::State::readEnough(std::uint64_t key, Connection& connection) {
    const std::size_t unread = queuedBytes(connection.tls->descriptor());
    if (unread <= options.maxUnreadBytes) return true;
    const Clock::time_point now = options.clock();
    if (connection.phase != Phase::Waiting) {
        // Nothing more is read from it meanwhile, so that its requests wait in its socket, not here.
        connection.phase = Phase::Waiting;
        connection.waitingSince = connection.tookInAt = now;
        connection.leastUnread = unread;
        connection.unreadStep = firstUnreadStep;
        watch(key, connection, 0);
    } else if (unread < connection.leastUnread) {
        connection.leastUnread = unread;
        connection.tookInAt = now;
    }
    const Clock::time_point stalledBy = connection.tookInAt + std::chrono::milliseconds(options.unreadMs);
    const Clock::time_point writtenBy = connection.waitingSince + std::chrono::milliseconds(options.writeMs);
    if (now >= stalledBy || now >= writtenBy) {
        logLine(LogSeverity::Info,
                format("game server {0}: asks again with {1} bytes of replies unread for {2} ms, closing",
                       connection.tls->peer(), unread,
                       std::chrono::duration_cast<std::chrono::milliseconds>(now - connection.tookInAt).count()));
        close(key);
        return false;
    }
    setDeadline(key, connection, std::min({now + connection.unreadStep, stalledBy, writtenBy}));
    connection.unreadStep = std::min(connection.unreadStep * 2, lastUnreadStep);
    return false;
}

void HttpsListener::State::dispatch(std::uint64_t key, Connection& connection) {
    // A request behind others is answered once the client has read enough of their replies.
    if (connection.served > 0 && !readEnough(key, connection)) return;
    HttpRequest request = connection.reader.take();
    connection.method = methodOf(request.method);
    connection.route = routeOf(request.path);
    ++connection.served;
    const bool keepAlive = request.keepAlive && connection.served < maxRequestsPerConnection && !stopping;
    const std::string accept = request.header("accept-encoding") ? *request.header("accept-encoding") : "";
    const bool isRoute = connection.route != "(another path)";
    // An HTTP/1.1 request names the host it is for, and no request names two.
    const auto hosts = std::ranges::count(request.headers, std::string_view("host"),
                                          [](const auto& header) { return std::string_view(header.first); });
    if (hosts > 1 || (hosts == 0 && request.minorVersion == 1)) {
        return answer(key, connection, 400,
                      replyBytes(400, errorBody(errorCodeOf(400)), accept, keepAlive, options.keepAliveMs / 1000),
                      keepAlive);
    }
    if (!isRoute || request.method != "POST") {
        const int status = isRoute ? 405 : 404;
        return answer(key, connection, status,
                      replyBytes(status, errorBody(errorCodeOf(status)), accept, keepAlive, options.keepAliveMs / 1000,
                                 status == 405),
                      keepAlive);
    }
    request.keepAlive = keepAlive;
    connection.phase = Phase::Running;
    setDeadline(key, connection, {});
    watch(key, connection, 0);
    ++running;
    {
        const std::lock_guard lock(jobMutex);
        const std::string& peer = connection.tls->peer();
        std::deque<Job>& waiting = jobs[connection.tls->addressKey()];
        if (waiting.empty()) turns.push_back(connection.tls->addressKey());
        waiting.push_back(Job{key, std::move(request), peer.substr(0, peer.rfind(':'))});
    }
    jobReady.notify_one();
}

void HttpsListener::State::answer(std::uint64_t key, Connection& connection, int status, std::string bytes,
                                  bool keepAlive) {
    connection.status = status;
    connection.output = std::move(bytes);
    connection.written = 0;
    connection.closeAfterWrite = !keepAlive;
    connection.phase = Phase::Writing;
    setDeadline(key, connection, options.clock() + std::chrono::milliseconds(options.writeMs));
    writable(key);
}

void HttpsListener::State::refuse(std::uint64_t key, Connection& connection, int status) {
    // What the client sent cannot be read further, so the connection ends after the reply.
    connection.method = "(unread)";
    connection.route = "(unread)";
    answer(key, connection, status, replyBytes(status, errorBody(errorCodeOf(status)), "", false, 0), false);
}

void HttpsListener::State::writable(std::uint64_t key) {
    const auto found = connections.find(key);
    if (found == connections.end()) return;
    Connection& connection = found->second;
    if (connection.phase != Phase::Writing) return readable(key);
    while (connection.written < connection.output.size()) {
        ERR_clear_error();
        const std::size_t left = connection.output.size() - connection.written;
        const int count = SSL_write(connection.tls->ssl(), connection.output.data() + connection.written,
                                    int(std::min<std::size_t>(left, 1 << 20)));
        if (count > 0) {
            connection.written += std::size_t(count);
            continue;
        }
        const int error = SSL_get_error(connection.tls->ssl(), count);
        if (error == SSL_ERROR_WANT_WRITE) return watch(key, connection, EPOLLOUT);
        if (error == SSL_ERROR_WANT_READ) return watch(key, connection, EPOLLIN);
        return close(key);
    }
    wrote(key, connection);
}

void HttpsListener::State::wrote(std::uint64_t key, Connection& connection) {
    log(connection);
    connection.output = {};
    connection.written = 0;
    const Clock::time_point now = options.clock();
    if (connection.closeAfterWrite || stopping) {
        if (connection.reader.stage() != HttpRequestReader::Stage::Failed && !stopping) return close(key);
        // The client may still be sending a body that was refused: it is read and dropped for a while.
        connection.phase = Phase::Lingering;
        SSL_shutdown(connection.tls->ssl());
        ::shutdown(connection.tls->descriptor(), SHUT_WR);
        if (stopping) return close(key);
        setDeadline(key, connection, now + lingerTime);
        watch(key, connection, EPOLLIN);
        return readable(key);
    }
    connection.phase = Phase::Idle;
    setDeadline(key, connection, now + std::chrono::milliseconds(options.keepAliveMs));
    watch(key, connection, EPOLLIN);
    // A request that came behind the last, or waits in the TLS buffer, is read by the loop, not from here: a client
    // that sends many at once would otherwise nest a call for each.
    ready.push_back(key);
}

void HttpsListener::State::close(std::uint64_t key) {
    const auto found = connections.find(key);
    if (found == connections.end()) return;
    Connection& connection = found->second;
    // A running request keeps its place; its reply finds the connection gone.
    if (connection.phase == Phase::Running) --running;
    heldBytes -= connection.held;
    setDeadline(key, connection, {});
    epoll_ctl(poller, EPOLL_CTL_DEL, connection.tls->descriptor(), nullptr);
    connections.erase(found);
    ERR_clear_error();
}

void HttpsListener::State::expire(Clock::time_point now) {
    while (!deadlines.empty() && deadlines.begin()->first <= now) {
        const std::uint64_t key = deadlines.begin()->second;
        Connection& connection = connections.at(key);
        setDeadline(key, connection, {});
        // A request waiting for its client to read is looked at again; it goes on, waits on or ends its connection.
        if (connection.phase == Phase::Waiting) {
            dispatch(key, connection);
            continue;
        }
        if (connection.phase == Phase::Head || connection.phase == Phase::Body) {
            if (connection.phase == Phase::Head) connection.started = now;
            connection.method = connection.route = "(unread)";
            connection.status = 408;
            // Best effort, without waiting: a client that sends this slowly may not read either.
            const std::string bytes = replyBytes(408, errorBody(errorCodeOf(408)), "", false, 0);
            ERR_clear_error();
            SSL_write(connection.tls->ssl(), bytes.data(), int(bytes.size()));
            log(connection);
        }
        close(key);
    }
}

void HttpsListener::State::log(const Connection& connection) const {
    if (!options.logRequests) return;
    const auto elapsed = std::chrono::duration<double, std::milli>(options.clock() - connection.started);
    logLine(LogSeverity::Info,
            format("{0} {1} {2} {3:F1} ms", connection.method, connection.route, connection.status, elapsed.count()));
}

void HttpsListener::State::runLoop() {
    std::array<epoll_event, 256> events{};
    Clock::time_point stopBy{};
    for (;;) {
        const Clock::time_point now = options.clock();
        expire(now);
        if (stopping) {
            // The grace runs on the steady clock whatever clock the deadlines take, so that a stop always ends.
            if (stopBy == Clock::time_point{}) {
                stopBy = Clock::now() + std::chrono::milliseconds(options.stopGraceMs);
                std::vector<std::uint64_t> idle;
                for (const auto& [key, connection] : connections) {
                    if (connection.phase != Phase::Running && connection.phase != Phase::Writing) idle.push_back(key);
                }
                for (const std::uint64_t key : idle) close(key);
            }
            bool busy = running > 0;
            for (const auto& [key, connection] : connections) busy = busy || connection.phase == Phase::Writing;
            if (!busy || Clock::now() >= stopBy) break;
        }
        auto until = std::chrono::milliseconds(1000);
        if (!deadlines.empty())
            until = std::min(until, std::chrono::ceil<std::chrono::milliseconds>(deadlines.begin()->first - now));
        if (stopping) until = std::min(until, std::chrono::milliseconds(10));
        const int count =
            epoll_wait(poller, events.data(), int(events.size()), int(std::max<std::int64_t>(until.count(), 0)));
        for (int i = 0; i < count; ++i) {
            const epoll_event& event = events[std::size_t(i)];
            if (event.data.u64 == wakeKey) {
                std::uint64_t ignored = 0;
                [[maybe_unused]] const auto read = ::read(wake, &ignored, sizeof ignored);
                std::vector<std::unique_ptr<AcceptedTls>> adopted;
                std::vector<Done> answered;
                {
                    const std::lock_guard lock(handoverMutex);
                    adopted.swap(incoming);
                    answered.swap(done);
                }
                for (Done& reply : answered) {
                    const auto found = connections.find(reply.key);
                    if (found == connections.end() || found->second.phase != Phase::Running) continue;
                    --running;
                    answer(reply.key, found->second, reply.status, std::move(reply.bytes), reply.keepAlive);
                }
                for (auto& accepted : adopted) adopt(std::move(accepted));
            } else if (const auto found = connections.find(event.data.u64); found != connections.end()) {
                const Phase phase = found->second.phase;
                if (phase == Phase::Writing)
                    writable(event.data.u64);
                else if (phase != Phase::Running && phase != Phase::Waiting)
                    readable(event.data.u64);
                else if (event.events & (EPOLLHUP | EPOLLERR))
                    close(event.data.u64); // nobody waits for the request's reply
            }
        }
        while (!ready.empty()) {
            const std::uint64_t key = ready.back();
            ready.pop_back();
            const auto found = connections.find(key);
            if (found == connections.end() || found->second.phase != Phase::Idle) continue;
            if (found->second.reader.stage() != HttpRequestReader::Stage::Idle) advance(key, found->second);
            if (connections.contains(key)) countHeld(key);
            readable(key);
        }
        answerCounts(false);
    }
    while (!connections.empty()) close(connections.begin()->first);
    answerCounts(true);
}

void HttpsListener::State::runWorker() {
    for (;;) {
        Job job;
        {
            std::unique_lock lock(jobMutex);
            jobReady.wait(lock, [&] { return workersEnd || !turns.empty(); });
            if (turns.empty()) return;
            // One request of the address whose turn it is; the address waits for its next turn behind the others.
            std::string address = std::move(turns.front());
            turns.pop_front();
            const auto waiting = jobs.find(address);
            job = std::move(waiting->second.front());
            waiting->second.pop_front();
            if (waiting->second.empty()) {
                jobs.erase(waiting);
            } else {
                turns.push_back(std::move(address));
            }
        }
        const std::string_view route = std::string_view(job.request.path).substr(1);
        HttpReply reply;
        try {
            reply = handler(route, job.request.body, job.address);
        } catch (const std::exception& error) {
            logLine(LogSeverity::Error, format("A request to {0} failed: {1}", route, error.what()));
            reply = {500, errorBody("internal-error")};
        }
        const std::string* accept = job.request.header("accept-encoding");
        std::string bytes =
            replyBytes(reply.status, std::move(reply.body), accept ? *accept : std::string_view(),
                       job.request.keepAlive, options.keepAliveMs / 1000, false, reply.retryAfterSeconds);
        {
            const std::lock_guard lock(handoverMutex);
            done.push_back(Done{job.key, reply.status, std::move(bytes), job.request.keepAlive});
        }
        signal();
    }
}

HttpsListener::HttpsListener(const CertificateFiles& certificates, const Options& options, Handler handler)
    : state_(std::make_unique<State>()) {
    State& state = *state_;
    state.options = options;
    state.handler = std::move(handler);
    state.poller = epoll_create1(EPOLL_CLOEXEC);
    state.wake = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (state.poller < 0 || state.wake < 0) {
        for (const int descriptor : {state.poller, state.wake}) {
            if (descriptor >= 0) ::close(descriptor);
        }
        throw InvalidOperationException("Could not make the game server's poller");
    }
    epoll_event waking{EPOLLIN, {.u64 = wakeKey}};
    epoll_ctl(state.poller, EPOLL_CTL_ADD, state.wake, &waking);

    TlsAcceptor::Options accepting;
    accepting.host = options.host;
    accepting.port = options.port;
    accepting.alsoHosts = options.alsoHosts;
    accepting.handshakeMs = options.handshakeMs;
    accepting.maxPerAddress = options.maxPerAddress;
    accepting.name = "game server";
    try {
        state.acceptor = std::make_unique<TlsAcceptor>(makeServerTlsContext(certificates), accepting,
                                                       [&state](std::unique_ptr<AcceptedTls> accepted) {
                                                           {
                                                               const std::lock_guard lock(state.handoverMutex);
                                                               state.incoming.push_back(std::move(accepted));
                                                           }
                                                           state.signal();
                                                       });
    } catch (...) {
        ::close(state.poller);
        ::close(state.wake);
        throw;
    }
    for (std::size_t i = 0; i < std::max<std::size_t>(options.workers, 1); ++i)
        state.workerThreads.emplace_back([&state] { state.runWorker(); });
    state.loopThread = std::thread([&state] { state.runLoop(); });
}

HttpsListener::~HttpsListener() { stop(); }

int HttpsListener::port() const { return state_->acceptor->port(); }

HttpsListener::Counts HttpsListener::counts() const {
    State& state = *state_;
    std::unique_lock lock(state.countsMutex);
    if (state.loopEnded) return state.lastCounts;
    const std::uint64_t asked = ++state.countsAsked;
    // The wake makes the loop go round, taking what was handed over, and answer.
    state.signal();
    state.countsTaken.wait(lock, [&] { return state.loopEnded || state.countsAnswered >= asked; });
    return state.lastCounts;
}

void HttpsListener::stop() {
    State& state = *state_;
    if (state.stopped.exchange(true)) return;
    // No connection is handed over once the acceptor has stopped.
    state.acceptor->stop();
    state.stopping = true;
    state.signal();
    state.loopThread.join();
    {
        const std::lock_guard lock(state.jobMutex);
        state.workersEnd = true;
    }
    state.jobReady.notify_all();
    for (std::thread& worker : state.workerThreads) worker.join();
    state.incoming.clear();
    ::close(state.poller);
    ::close(state.wake);
}

} // namespace server
