#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <thread>
#include <unordered_set>

#include "platform/relay/region.h"
#include "platform/relay/server/match_witness.h"

namespace corvex {

/// The channel on which a relay in a process of its own hands the records of its matches to the game server, over
/// TCP. The server speaks first, with a random challenge of `challengeBytes`. The relay signs in at once with its
/// hello: a random number that it draws for the connection, its run (8 bytes big-endian), then the HMAC-SHA256 under
/// the secret that both share of the challenge, the number 0 (8 bytes big-endian) and its run's number. The server
/// answers with 0, its clock in seconds since the epoch (8 bytes each, big-endian) and the HMAC-SHA256 of the
/// challenge, the number `clockNumber`, the run's number and the clock, by which the relay holds the seat tickets'
/// windows to the server's clock, whatever its own. Then the relay sends frames, each a 4-byte big-endian length, a
/// record in its byte form, and the HMAC-SHA256 of the challenge, the frame's number (counted from 1 on each
/// connection) and the record; the server answers each frame that it took with its number. A frame with no record is a
/// keep-alive, which the relay sends when it has had nothing to send for `keepAliveSeconds`. A hello or frame out of
/// turn, too long or with another code ends the connection: nobody without the secret can hand the server a record, nor
/// set a relay's clock.
namespace witness_channel {
constexpr std::size_t challengeBytes = 32;
constexpr std::size_t macBytes = 32;
constexpr std::size_t helloBytes = 8 + macBytes;
constexpr std::size_t clockAnswerBytes = 16 + macBytes;
/// The number that the server's answer to a hello is signed with: never that of a hello or a frame.
constexpr std::uint64_t clockNumber = ~std::uint64_t(0);
/// An answer to a hello that comes later than this after it gives no clock: the server reads its clock as it answers,
/// so that a line that holds the answer back would set the relay's reading of it back by as long.
constexpr double freshAnswerSeconds = 5;
constexpr std::size_t maxRecordBytes = 1 << 20;
/// A shorter secret is refused, so that it cannot be guessed.
constexpr std::size_t minSecretBytes = 16;
/// The environment variable that holds the secret for both programs; nothing is built in.
constexpr const char* secretVariable = "STRAVELLE_WITNESS_SECRET";
/// So that the server can tell a relay that has nothing to tell from one that is gone.
constexpr double keepAliveSeconds = 15;

lockstep::Bytes macOf(std::string_view secret, lockstep::ByteView challenge, std::uint64_t number,
                      lockstep::ByteView record);
/// The hello in answer to `challenge` of the relay's run `run`.
lockstep::Bytes helloOf(std::string_view secret, lockstep::ByteView challenge, std::uint64_t run);
/// The run of `hello` when it is a hello signed in answer to `challenge`; none otherwise.
Option<std::uint64_t> runOfHello(std::string_view secret, lockstep::ByteView challenge, lockstep::ByteView hello);
/// The server's answer to the hello of `run`, which gives its clock, `serverSeconds`.
lockstep::Bytes clockAnswerOf(std::string_view secret, lockstep::ByteView challenge, std::uint64_t run,
                              std::int64_t serverSeconds);
/// The server's clock that `answer` gives when it is the answer to the hello of `run` to `challenge`; none otherwise.
Option<std::int64_t> clockOfAnswer(std::string_view secret, lockstep::ByteView challenge, std::uint64_t run,
                                   lockstep::ByteView answer);
/// In a time that does not depend on where they differ.
bool sameMac(lockstep::ByteView a, lockstep::ByteView b);
/// The secret of `secretVariable`; throws `ArgumentException` when it is unset or shorter than `minSecretBytes`.
std::string secretFromEnvironment();
} // namespace witness_channel

/// The game server's clock as a relay hears it on the witness channel, against the relay's steady clock. The newest
/// answer sets it, so that a server whose clock was set back, or that started again with its clock set back, is
/// followed from its next answer on. Only an answer that came within `freshAnswerSeconds` of its hello, to a
/// challenge not seen before, is heard (see `WitnessSender`): a line that holds answers back sets the clock back by no
/// more than that, and an answer of an earlier connection sent again sets nothing. Safe to call from several threads
/// at once.
class ServerClock {
public:
    using Steady = std::chrono::steady_clock;

    /// The server gave `serverSeconds` in an answer that came at `at`; one that came before the last heard changes
    /// nothing.
    void heard(std::int64_t serverSeconds, Steady::time_point at);
    /// The server's clock at `when`, in whole seconds since the epoch; none while the server has not been heard.
    Option<std::int64_t> at(Steady::time_point when) const;

private:
    mutable std::mutex mutex_;
    /// The server's seconds since the epoch less the steady clock's, in seconds, as of the answer heard at `heardAt_`.
    Option<double> offset_;
    Steady::time_point heardAt_;
};

/// Sends the records that `send` is given to the game server at `server`, from a thread of its own, connecting
/// again while the server is away. The latest record of each room is kept until the server has taken it, so that
/// nothing is lost while it restarts; of rooms not yet taken, `maxWaiting` are kept, the oldest going first.
class WitnessSender {
public:
    static constexpr std::size_t maxWaiting = 4096;

    using Now = std::function<ServerClock::Steady::time_point()>;

    /// A keep-alive goes after `keepAliveSeconds` without a record. `now` is the steady clock that times the server's
    /// answers, the system's when empty.
    WitnessSender(Endpoint server, std::string secret, double keepAliveSeconds = witness_channel::keepAliveSeconds,
                  Now now = {});
    ~WitnessSender();

    WitnessSender(const WitnessSender&) = delete;
    WitnessSender& operator=(const WitnessSender&) = delete;

    /// Safe on any thread; returns at once.
    void send(const WitnessedMatch& match);
    /// Records handed over and taken by the server, for tests and the log.
    std::uint64_t taken() const;
    /// Connections that could not be made, or that ended other than by `stop` (the server away, or refusing a
    /// frame), for tests and the log.
    std::uint64_t failures() const;
    /// Rooms whose latest record the server has not taken yet, for tests and the log.
    std::size_t waiting() const;
    /// The server's clock, as its answers to the relay's hellos gave it.
    const ServerClock& serverClock() const { return clock_; }

private:
    struct Waiting {
        lockstep::Bytes record;
        /// Orders the rooms by their first record since the last taken.
        std::uint64_t since = 0;
    };

    void run(const std::stop_token& stop);
    /// One connection, until it fails or `stop`; its reason for the log.
    std::string serve(int socket, const std::stop_token& stop);
    /// Whether no earlier connection was given `challenge`, which it notes: the server draws a new one for
    /// each, so that one seen before comes from another that plays back what the server once sent.
    bool firstTimeSeen(lockstep::ByteView challenge);

    Endpoint server_;
    std::string secret_;
    ServerClock clock_;
    double keepAliveSeconds_;
    Now now_;
    mutable std::mutex mutex_;
    std::condition_variable_any wake_;
    std::map<std::string, Waiting> waiting_;
    std::uint64_t nextSince_ = 0;
    std::uint64_t taken_ = 0;
    std::uint64_t failures_ = 0;
    /// The challenges of the latest connections, by their first 8 bytes, on the sender's thread alone.
    std::unordered_set<std::uint64_t> challenges_;
    std::deque<std::uint64_t> challengesInOrder_;
    std::jthread thread_;
};

} // namespace corvex
