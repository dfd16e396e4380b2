#pragma once

#include <deque>
#include <string>

#include "core/values/option.h"
#include "platform/lockstep/session/command.h"
#include "platform/lockstep/session/game.h"
#include "platform/lockstep/session/replay/checksum_file.h"
#include "platform/lockstep/session/session_config.h"
#include "platform/lockstep/stream/bit_stream.h"

namespace lockstep {

class ArbiterLink;
class ICommunicator;
class InputProvider;
class RewindChecker;
class Timeline;

struct SessionArgs {
    DeterministicGameMode mode = DeterministicGameMode::Local;
    DeterministicSessionConfig config;
    /// The game's own start settings; the session only carries them.
    Bytes runtimeConfig;
    /// Needed in `Multiplayer` mode.
    std::shared_ptr<ICommunicator> communicator;
    /// Needed in `Replay` mode.
    std::shared_ptr<const InputProvider> replayProvider;
    /// The snapshot to start from and its tick; no bytes for a new match.
    std::int32_t initialFrame = 0;
    Bytes frameData;
    /// For tests: after every verified step, go back this many steps, simulate them again and compare checksums.
    /// A difference is logged and reaches `onChecksumError` with the first and the second version of the frame.
    int rewindSteps = 0;
    /// Whether the frame before the newest stays as it was, for views that show the time between the two. Without
    /// views, peers or rewinding, each step overwrites the one frame that there is.
    bool keepsPreviousFrame = true;
};

struct SessionStats {
    /// Real seconds that the last update spent before the view callback.
    double updateTime = 0;
    /// Milliseconds to the arbiter and back.
    int ping = 0;
    /// The input delay, in ticks.
    int inputOffset = 0;
    /// Predicted ticks that the last update simulated once more.
    int resimulatedFrames = 0;
};

/// Runs one match of a game at a fixed rate. Local and replayed ticks are verified at once. Online, the session
/// predicts ahead of the arbiter, and rolls back to the verified frame whenever more inputs are confirmed.
/// Sessions share nothing, so many can run at once, each on a thread of its own.
class DeterministicSession {
public:
    /// `game` must outlive the session. Throws `ArgumentException` for arguments that do not suit the mode.
    DeterministicSession(IDeterministicGame& game, SessionArgs args);
    DeterministicSession(const DeterministicSession&) = delete;
    DeterministicSession& operator=(const DeterministicSession&) = delete;
    ~DeterministicSession();

    /// The game starts in a later update: the next one, or online when the arbiter says so.
    void join(std::string clientId, int localPlayerCount);
    /// Lets `seconds` pass, or else the real time since the last update, and runs the steps that are then due.
    /// With the background thread, their frames appear in the next update. An exception from the game's
    /// step or its callbacks stops the session and is passed on; one from a poll or the view is only logged.
    void update(Option<double> seconds = {});
    void update(double seconds) { update(some(seconds)); }
    /// Ends the match for this client; allowed from inside a callback. The frames stay readable.
    void destroy();

    /// Each reaches every client's frame once, in order, one for each slot and tick. A replay ignores them.
    /// Throws `ArgumentException` when `slot` is not local or the message is too long.
    void sendCommand(int slot, const Command& command);
    void sendPlayerData(int slot, Bytes data);

    DeterministicGameMode mode() const { return args_.mode; }
    const DeterministicSessionConfig& config() const { return args_.config; }
    const Bytes& runtimeConfig() const { return args_.runtimeConfig; }
    CommandSerializer& commandSerializer() { return commands_; }
    /// The slots that this client plays; empty until the game starts.
    const std::vector<int>& localPlayers() const { return localPlayers_; }

    bool isRunning() const { return state_ == State::Running; }
    /// Why the session stopped by itself (a bad snapshot, the arbiter's refusal, a lost connection); empty unless it
    /// did.
    const std::string& failure() const { return failure_; }
    /// Steps are due but cannot run: the rollback window is used up, or the replay has ended.
    bool isStalling() const { return stalling_; }
    /// Online: the newest verified tick marks this client's players as not present, as its inputs came too late, for
    /// a line that failed or a processor that cannot keep up. The others' frames show the same.
    bool isAbsent() const { return absent_; }

    /// Three separate objects, null until the game starts. Ask again after each update.
    FrameBase* verifiedFrame() const;
    FrameBase* predictedFrame() const;
    FrameBase* previousPredictedFrame() const;
    /// Ticks from the verified to the predicted frame.
    int predictedFrames() const;
    /// Seconds that have passed since the predicted frame's tick.
    double accumulatedTime() const;
    const SessionStats& stats() const { return stats_; }

    void startRecordingInputs();
    /// Null unless recording.
    std::shared_ptr<const InputProvider> recordedInputs() const { return recordedInputs_; }
    void startRecordingChecksums() { recordsChecksums_ = true; }
    const ChecksumFile& recordedChecksums() const { return recordedChecksums_; }
    /// From now on, logs an error for each checksum that differs from the one in `expected`.
    void startVerifyingChecksums(ChecksumFile expected) { expectedChecksums_ = std::move(expected); }

private:
    enum class State { Created, Joined, Running, Failed, Destroyed };

    struct QueuedMessage {
        bool isCommand = false;
        Bytes bytes;
    };

    void advance(double seconds);
    void talkToArbiter();
    void startGame();
    void stop(std::string reason);
    void stepOffline(double seconds);
    DeterministicTickInputSet localInputs(std::int32_t tick);
    void stepOnline(double seconds);
    void pollOnline(std::int32_t upToTick);
    /// How many steps this update can afford.
    int stepBudget() const;
    void noteAbsence();
    DeterministicTickInput poll(std::int32_t tick, int slot);
    void onStepped(const std::shared_ptr<FrameBase>& frame);
    void takeChecksum(const std::shared_ptr<FrameBase>& frame);
    /// Someone compares or keeps the checksum: a peer, a recording, an expected checksum or the game.
    bool checksumIsHeard() const;
    void reportChecksumError();
    void sendMessage(int slot, QueuedMessage message);

    IDeterministicGame& game_;
    SessionArgs args_;
    CommandSerializer commands_;
    State state_ = State::Created;
    std::string failure_;
    int localPlayerCount_ = 0;
    std::vector<int> localPlayers_;
    std::size_t inputSize_ = 0;
    BitStream inputStream_ = BitStream::writer();
    std::deque<QueuedMessage> localMessages_[maxPlayers];

    /// The time in ticks, and that time when the published frames were asked for.
    double position_ = 0;
    double shownPosition_ = 0;
    Option<double> lastUpdateAt_;
    bool stalling_ = false;
    bool absent_ = false;
    SessionStats stats_;

    std::shared_ptr<InputProvider> recordedInputs_;
    bool recordsChecksums_ = false;
    ChecksumFile recordedChecksums_;
    ChecksumFile expectedChecksums_;
    std::deque<std::shared_ptr<FrameBase>> checksummedFrames_;

    std::unique_ptr<ArbiterLink> link_;
    std::unique_ptr<Timeline> timeline_;
    std::unique_ptr<RewindChecker> rewindChecker_;
};

} // namespace lockstep
