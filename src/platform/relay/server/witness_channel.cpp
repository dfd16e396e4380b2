/*
 * Runs the relay's end of the witness channel, and holds the signing and checking helpers for
 * hellos and clock answers. `send` leaves a room's latest record in a map shared under a mutex;
 * the sender's thread connects, passes the challenge, hello and clock exchange, then sends one
 * frame at a time and waits for its number to come back. A record leaves the map only once
 * acknowledged or pushed out by the limit, so a broken connection leads to a retry. The clock from
 * the handshake goes to `ServerClock`, which other threads can query.
 */
#include "platform/relay/server/witness_channel.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>
#include <sys/socket.h>
#include <unistd.h>

#include "core/errors.h"
#include "core/log_hook.h"
#include "core/text/format.h"

namespace corvex {
namespace {

constexpr double retrySeconds = 1;
/// A server that takes no frame for this long is given up, and connected to again.
constexpr int answerSeconds = 10;
/// Challenges of earlier connections that a new one's is checked against: with a connection a `retrySeconds` at
/// most, those of the last 18 hours that the line broke all the time, in a few MiB. An older one played back gets a
/// hello of another run, which its answer is not signed for.
constexpr std::size_t challengesKept = 1 << 16;

// Most significant byte first, whatever the machine's own order: 258 in 4 bytes becomes 0, 0, 1,
// 2.
void putNumber(lockstep::Bytes& into, std::uint64_t value, int size) {
    for (int shift = 8 * (size - 1); shift >= 0; shift -= 8) into.push_back(std::uint8_t(value >> shift));
}

bool sendAll(int socket, lockstep::ByteView bytes) {
    for (std::size_t sent = 0; sent < bytes.size();) {
        // Without `MSG_NOSIGNAL`, sending on a connection that the other end closed would raise
        // SIGPIPE, which by default ends the process.
        const ssize_t now = ::send(socket, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (now < 0 && errno == EINTR) continue;
        if (now <= 0) return false;
        sent += std::size_t(now);
    }
    return true;
}

// Needs at least 8 bytes, so callers check the length or pass a buffer of fixed size; anything
// after the eighth is ignored.
std::uint64_t numberAt(lockstep::ByteView bytes) {
    std::uint64_t value = 0;
    for (const std::uint8_t byte : bytes.first(8)) value = value << 8 | byte;
    return value;
}

std::uint64_t randomRun() {
    std::uint8_t bytes[8];
    if (RAND_bytes(bytes, sizeof bytes) != 1) fail("The system gives no random bytes");
    return numberAt(bytes);
}

bool receiveAll(int socket, std::uint8_t* into, std::size_t size) {
    for (std::size_t got = 0; got < size;) {
        const ssize_t now = ::recv(socket, into + got, size - got, 0);
        if (now < 0 && errno == EINTR) continue;
        // Zero means that the other end closed. A receive timeout gives a negative result that is
        // not EINTR, so it too ends the read as a failure.
        if (now <= 0) return false;
        got += std::size_t(now);
    }
    return true;
}

/// Whether the server's next answer is `number`.
bool acknowledged(int socket, std::uint64_t number) {
    std::uint8_t answer[8];
    if (!receiveAll(socket, answer, sizeof answer)) return false;
    std::uint64_t acknowledged = 0;
    for (const std::uint8_t byte : answer) acknowledged = acknowledged << 8 | byte;
    return acknowledged == number;
}

// Gives a connected IPv4 socket that the caller must close, or -1. Only the first address found is
// tried; the next attempt resolves the name afresh.
int connectTo(const Endpoint& server) {
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (::getaddrinfo(server.host.c_str(), std::to_string(server.port).c_str(), &hints, &found) != 0 || !found)
        return -1;
    const int socket = ::socket(found->ai_family, found->ai_socktype | SOCK_CLOEXEC, found->ai_protocol);
    if (socket >= 0 && ::connect(socket, found->ai_addr, found->ai_addrlen) != 0) {
        ::close(socket);
        ::freeaddrinfo(found);
        return -1;
    }
    ::freeaddrinfo(found);
    timeval timeout{answerSeconds, 0};
    ::setsockopt(socket, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    ::setsockopt(socket, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
    // Frames are small and each waits for its answer, so they should go out at once and not be
    // held to be merged with later data.
    const int on = 1;
    ::setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    return socket;
}

} // namespace

namespace witness_channel {

lockstep::Bytes macOf(std::string_view secret, lockstep::ByteView challenge, std::uint64_t number,
                      lockstep::ByteView record) {
    // The challenge ties the code to one connection and the number to one place in it: 0 for the
    // hello, 1 upwards for frames, `clockNumber` for the clock answer. A code made for one of
    // these therefore does not fit another.
    lockstep::Bytes signed_(challenge.begin(), challenge.end());
    putNumber(signed_, number, 8);
    signed_.insert(signed_.end(), record.begin(), record.end());
    lockstep::Bytes mac(EVP_MAX_MD_SIZE);
    unsigned int size = 0;
    if (!HMAC(EVP_sha256(), secret.data(), int(secret.size()), signed_.data(), signed_.size(), mac.data(), &size))
        fail("HMAC-SHA256 is not available");
    // The buffer has room for OpenSSL's largest digest; SHA-256 fills 32 bytes of it, which the
    // fixed message sizes count on.
    mac.resize(size);
    return mac;
}

lockstep::Bytes helloOf(std::string_view secret, lockstep::ByteView challenge, std::uint64_t run) {
    lockstep::Bytes hello;
    putNumber(hello, run, 8);
    const lockstep::Bytes mac = macOf(secret, challenge, 0, hello);
    hello.insert(hello.end(), mac.begin(), mac.end());
    return hello;
}

Option<std::uint64_t> runOfHello(std::string_view secret, lockstep::ByteView challenge, lockstep::ByteView hello) {
    if (hello.size() != helloBytes) return None;
    const std::uint64_t run = numberAt(hello);
    // The run is read before it is proven, then the whole hello is rebuilt from it. The run's
    // bytes match by construction, so the comparison turns on the code after them.
    if (!sameMac(hello, helloOf(secret, challenge, run))) return None;
    return some(run);
}

lockstep::Bytes clockAnswerOf(std::string_view secret, lockstep::ByteView challenge, std::uint64_t run,
                              std::int64_t serverSeconds) {
    lockstep::Bytes answer, signed_;
    putNumber(answer, 0, 8);
    putNumber(answer, std::uint64_t(serverSeconds), 8);
    // The run is signed but not sent, since the relay knows its own. The answer is thus 8 + 8 + 32
    // = 48 bytes, and checks out only against the run of the hello it replies to.
    putNumber(signed_, run, 8);
    putNumber(signed_, std::uint64_t(serverSeconds), 8);
    const lockstep::Bytes mac = macOf(secret, challenge, clockNumber, signed_);
    answer.insert(answer.end(), mac.begin(), mac.end());
    return answer;
}

Option<std::int64_t> clockOfAnswer(std::string_view secret, lockstep::ByteView challenge, std::uint64_t run,
                                   lockstep::ByteView answer) {
    if (answer.size() != clockAnswerBytes || numberAt(answer) != 0) return None;
    const auto seconds = std::int64_t(numberAt(answer.subspan(8)));
    if (!sameMac(answer, clockAnswerOf(secret, challenge, run, seconds))) return None;
    return some(seconds);
}

bool sameMac(lockstep::ByteView a, lockstep::ByteView b) {
    // The sizes are compared first because `CRYPTO_memcmp` reads the same count from both.
    return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

std::string secretFromEnvironment() {
    const char* value = std::getenv(secretVariable);
    if (!value || std::strlen(value) < minSecretBytes)
        fail<ArgumentException>("The witness channel needs a secret of {0} bytes or more in {1}.", minSecretBytes,
                                secretVariable);
    return value;
}

} // namespace witness_channel

void ServerClock::heard(std::int64_t serverSeconds, Steady::time_point at) {
    // With the server at 1000 s and the steady clock at 400.25 s the offset is 599.75 s; asked for
    // 401.5 s, `at` gives 1001.25 rounded down, 1001.
    const double offset = double(serverSeconds) - std::chrono::duration<double>(at.time_since_epoch()).count();
    const std::lock_guard lock(mutex_);
    if (offset_.isSome() && at < heardAt_) return;
    offset_ = some(offset);
    heardAt_ = at;
}

Option<std::int64_t> ServerClock::at(Steady::time_point when) const {
    const std::lock_guard lock(mutex_);
    if (offset_.isNone()) return None;
    return some(
        std::int64_t(std::floor(std::chrono::duration<double>(when.time_since_epoch()).count() + offset_.get())));
}

// `thread_` is declared last, so that the other members are ready when `run` starts on them.
WitnessSender::WitnessSender(Endpoint server, std::string secret, double keepAliveSeconds, Now now)
    : server_(std::move(server)),
      secret_(std::move(secret)),
      keepAliveSeconds_(keepAliveSeconds),
      now_(now ? std::move(now) : Now(&ServerClock::Steady::now)),
      thread_([this](std::stop_token stop) { run(stop); }) {}

// The thread is joined as the members go. A stop cuts short the waits on `wake_` but not a socket
// call in progress, which must first return or time out. Records not yet taken are dropped.
WitnessSender::~WitnessSender() {
    thread_.request_stop();
    wake_.notify_all();
}

void WitnessSender::send(const WitnessedMatch& match) {
    lockstep::Bytes record = match.encode();
    {
        const std::lock_guard lock(mutex_);
        auto [waiting, added] = waiting_.try_emplace(match.room);
        // A newer record for a waiting room replaces the old one but keeps its place, so a room
        // that changes often is not put behind the others again and again.
        if (added) waiting->second.since = nextSince_++;
        waiting->second.record = std::move(record);
        // With 4096 rooms waiting, one more pushes out the room with the lowest `since`.
        while (waiting_.size() > maxWaiting) {
            const auto oldest = std::ranges::min_element(
                waiting_, [](const auto& a, const auto& b) { return a.second.since < b.second.since; });
            waiting_.erase(oldest);
        }
    }
    wake_.notify_all();
}

std::uint64_t WitnessSender::taken() const {
    const std::lock_guard lock(mutex_);
    return taken_;
}

std::uint64_t WitnessSender::failures() const {
    const std::lock_guard lock(mutex_);
    return failures_;
}

std::size_t WitnessSender::waiting() const {
    const std::lock_guard lock(mutex_);
    return waiting_.size();
}

// The set answers the lookup and the deque remembers the order; both hold the same keys. One key
// beyond `challengesKept` drops the oldest from each, which bounds their memory.
bool WitnessSender::firstTimeSeen(lockstep::ByteView challenge) {
    const std::uint64_t key = numberAt(challenge);
    if (!challenges_.insert(key).second) return false;
    challengesInOrder_.push_back(key);
    if (challengesInOrder_.size() > challengesKept) {
        challenges_.erase(challengesInOrder_.front());
        challengesInOrder_.pop_front();
    }
    return true;
}

void WitnessSender::run(const std::stop_token& stop) {
    std::string lastFailure;
    while (!stop.stop_requested()) {
        const int socket = connectTo(server_);
        const std::string failure =
            socket < 0 ? format("cannot connect to {0}", server_.ToString()) : serve(socket, stop);
        if (socket >= 0) ::close(socket);
        if (stop.stop_requested()) return;
        // A server that stays away for an hour gives one line, not one for each attempt; a
        // different reason is logged again.
        if (failure != lastFailure)
            logLine(LogSeverity::Warn, format("The witness channel to the game server is down: {0}", failure));
        lastFailure = failure;
        std::unique_lock lock(mutex_);
        ++failures_;
        // The predicate is always false, so a `send` during the pause does not shorten it; only a
        // stop does.
        wake_.wait_for(lock, stop, std::chrono::duration<double>(retrySeconds), [] { return false; });
    }
}

std::string WitnessSender::serve(int socket, const std::stop_token& stop) {
    lockstep::Bytes challenge(witness_channel::challengeBytes);
    if (!receiveAll(socket, challenge.data(), challenge.size())) return "the server sent no challenge";
    // Before the hello, which would give what was signed for it once more.
    if (!firstTimeSeen(challenge))
        return "the challenge is one of an earlier connection: another plays back what the server sent";
    // Drawn for each connection: an answer signed for an earlier one, played back once its challenge is forgotten,
    // is never taken.
    const std::uint64_t run = randomRun();
    lockstep::Bytes answer(witness_channel::clockAnswerBytes);
    // Taken before the hello leaves, so the measured time covers the whole exchange, including any
    // delay on the way there.
    const auto helloAt = now_();
    if (!sendAll(socket, witness_channel::helloOf(secret_, challenge, run)) ||
        !receiveAll(socket, answer.data(), answer.size()))
        return "the server refused the relay's hello: are both given the same secret?";
    const auto answeredAt = now_();
    const auto serverSeconds = witness_channel::clockOfAnswer(secret_, challenge, run, answer);
    if (serverSeconds.isNone()) return "the server's answer to the hello is not signed with the shared secret";
    // The records go on all the same; the clock heard last holds until a later answer comes in time.
    if (const double took = std::chrono::duration<double>(answeredAt - helloAt).count();
        took <= witness_channel::freshAnswerSeconds)
        clock_.heard(serverSeconds.get(), answeredAt);
    else
        logLine(LogSeverity::Warn,
                format("The game server's answer to the relay's hello took {0:F1} s, beyond {1} s: its clock is not "
                       "taken from it",
                       took, witness_channel::freshAnswerSeconds));
    logLine(LogSeverity::Info, format("The witness channel to {0} is up", server_.ToString()));
    const auto keepAlive = std::chrono::duration<double>(keepAliveSeconds_);
    // Keep-alives use up numbers as records do, so both ends must count every frame to agree on
    // the next.
    for (std::uint64_t number = 1; !stop.stop_requested(); ++number) {
        std::string room;
        lockstep::Bytes record;
        {
            std::unique_lock lock(mutex_);
            // Nothing within the keep-alive's time sends an empty frame.
            wake_.wait_for(lock, stop, keepAlive, [&] { return !waiting_.empty(); });
            if (stop.stop_requested()) return {};
            if (!waiting_.empty()) {
                const auto oldest = std::ranges::min_element(
                    waiting_, [](const auto& a, const auto& b) { return a.second.since < b.second.since; });
                room = oldest->first;
                // Copied, not moved: the entry must survive until the server answers. If the
                // connection breaks after the server took the record but before its answer
                // arrives, the same record is sent again on the next one.
                record = oldest->second.record;
            }
        }
        lockstep::Bytes frame;
        // The length counts the record alone: a 300-byte record makes a frame of 4 + 300 + 32 =
        // 336 bytes, and a keep-alive one of 36.
        putNumber(frame, record.size(), 4);
        frame.insert(frame.end(), record.begin(), record.end());
        const lockstep::Bytes mac = witness_channel::macOf(secret_, challenge, number, record);
        frame.insert(frame.end(), mac.begin(), mac.end());
        if (!sendAll(socket, frame)) return "the server stopped taking records";
        if (!acknowledged(socket, number))
            return record.empty() ? "the server did not answer a keep-alive" : "the server did not take a record";
        if (record.empty()) continue;
        const std::lock_guard lock(mutex_);
        // Unless a newer one of the room came meanwhile, which is sent next.
        if (const auto sent = waiting_.find(room); sent != waiting_.end() && sent->second.record == record)
            waiting_.erase(sent);
        ++taken_;
    }
    return {};
}

} // namespace corvex
