#pragma once

#include "platform/lockstep/session/session.h"
#include "sim/data/match/runtime_config.h"
#include "sim/state/events/event_invoker.h"
#include "sim/systems/game_callbacks.h"

namespace detrix {

struct EditorTestingArgs;
struct FrameContext;

/// One match: it builds the frames and the systems for a `DeterministicSession`, runs each step, and hands the events
/// to their handlers. The match's assets must be installed while it lives.
class DetrixGame final : public IDeterministicGame {
public:
    /// All null until the game starts, and good until the session's next update.
    struct FramesContainer {
        /// The frame whose events are being handed out, or else the predicted one.
        const Frame* Current = nullptr;
        const Frame* Verified = nullptr;
        const Frame* Predicted = nullptr;
        const Frame* PredictedPrevious = nullptr;
    };

    /// Without an override, the runtime configuration is read from the session's bytes.
    DetrixGame(std::shared_ptr<DetrixGameCallbacks> callbacks, std::shared_ptr<const IServerGameData> serverGameData,
               Option<RuntimeConfig> runtimeConfigOverride = None,
               std::shared_ptr<EditorTestingArgs> maybeEditorTestingArgs = {});
    ~DetrixGame() override;

    const FramesContainer& Frames() const { return frames_; }
    /// How far the view is from the previous predicted frame to the predicted one, 0 to 1.
    float InterpolationFactor() const { return interpolationFactor_; }
    /// Throws until a session has been joined.
    DeterministicSession& Session() const;
    const std::vector<int>& GetLocalPlayers() const { return Session().localPlayers(); }
    /// Null unless the runtime configuration asks for them.
    std::shared_ptr<const InputProvider> RecordedInputs() const { return Session().recordedInputs(); }
    const std::shared_ptr<const IServerGameData>& serverGameData() const;
    const RuntimeConfig& runtimeConfig() const;

    /// For the first local player.
    void SendCommand(const Command& command);
    void SendPlayerData(int32_t player, const RuntimePlayer& data);
    /// Lets the systems announce what exists in `frame` already, and raises those events at once.
    void GameControllerInited(const Frame& frame);
    /// Only the first call counts.
    void StartVerifyingChecksums(ChecksumFile expected);
    /// The seconds spent in the view callback since the last call.
    double takeViewUpdateTime() { return std::exchange(viewUpdateTime_, 0); }

    void attach(DeterministicSession& session) override;
    size_t inputSize() const override;
    /// The same without a game: the bytes of every player's input in every step, which a match's seat tickets name.
    static size_t inputBytes();
    std::unique_ptr<FrameBase> createFrame() override;
    void initFrame(FrameBase& frame) override;
    InputFlags pollInput(int32_t tick, int slot, BitStream& stream) override;
    void simulate(FrameBase& frame) override;
    void onGameStart(FrameBase& verified, bool fromSnapshot) override;
    void onSimulated(FrameBase& frame) override;
    void onUpdateView() override;
    void onInputConfirmed(const DeterministicTickInputSet& inputs) override;
    void onChecksumComputed(int32_t tick, uint64_t checksum) override;
    bool hearsChecksums() const override;
    void onChecksumError(const ChecksumError& error, std::span<const FrameBase* const> frames) override;
    void onDestroy() override;

private:
    void refreshFrames();

    std::shared_ptr<DetrixGameCallbacks> callbacks_;
    Option<RuntimeConfig> runtimeConfigOverride_;
    std::shared_ptr<FrameContext> context_;
    DeterministicSession* session_ = nullptr;
    EventInvoker events_{*this};
    FramesContainer frames_;
    float interpolationFactor_ = 0;
    double viewUpdateTime_ = 0;
    bool verifiesChecksums_ = false;
};

namespace IDeterministicGameExts {
inline DetrixGame& dtx(IDeterministicGame& game) { return dynamic_cast<DetrixGame&>(game); }
} // namespace IDeterministicGameExts

} // namespace detrix
