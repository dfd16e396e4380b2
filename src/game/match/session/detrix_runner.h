#pragma once

#include "game/base.h"
#include "platform/engine/scene/component.h"
#include "platform/lockstep/physics/settings.h"
#include "platform/lockstep/session/session.h"
#include "sim/data/match/runtime_config.h"
#include "sim/data/match/server_game_data.h"
#include "sim/systems/game_callbacks.h"

namespace game {

/// Where the local players' input comes from when a game polls it. Only the one made last answers.
class DetrixInput : public SceneComponent {
public:
    /// Null when there is none.
    static Handle<DetrixInput> Instance();
    static void clearInstance();

    /// The input of the local player in `player`'s slot.
    virtual PolledInput PollInput(std::int32_t player) = 0;

protected:
    /// An override must call this.
    void awake() override;
};

using lockstep::SimulationUpdateTime;

/// Owns one game and the session that runs it, and steps it every engine frame. Its node outlives scene loads; the
/// session ends when the node is destroyed.
class DetrixRunner final : public SceneComponent {
public:
    /// What a game is started with.
    struct StartParameters {
        detrix::RuntimeConfig RuntimeConfig;
        /// Shared: the start writes the player count into it.
        std::shared_ptr<DeterministicSessionConfig> DeterministicConfig;
        /// The default set when null.
        std::shared_ptr<DetrixGameCallbacks> GameCallbacks;
        /// For a replay.
        std::shared_ptr<const InputProvider> ReplayProvider;
        DeterministicGameMode GameMode = DeterministicGameMode::Local;
        std::int32_t InitialFrame = 0;
        /// The frame to start from; none for a new match.
        Option<Bytes> FrameData;
        Option<std::string> RunnerId;
        bool CanPauseLocalSimulation = false;
        IServerGameData::Ptr serverGameData;

        std::string ToString() const;
    };

    /// Starts a game: `playerCount` is the number of human users. Throws `InvalidOperationException` for a networked
    /// game when the relay is not connected or not in a room, and then creates nothing.
    static Handle<DetrixRunner> StartGame(const std::string& clientId, std::int32_t playerCount, StartParameters p);
    /// The one-time set-up: the routing of the simulation's logs to the engine's. Forced, it is done again.
    static void Init(bool force = false);

    /// The first runner started of those still listed; it may be destroyed already, so test it.
    static Handle<DetrixRunner> Default();
    /// The listed runner that owns `game`; null when none does any more.
    static Handle<DetrixRunner> findByGame(const DetrixGame& game);
    /// Each shuts down at the end of its next update.
    static void ShutdownAll(bool immediate = false);
    /// 1 outside the editor.
    static float editorScaleOverride();
    static void setEditorScaleOverride(float scale);

    DetrixGame& Game() const;
    DeterministicSession& Session() const;
    bool hasSession() const { return session_ != nullptr; }
    const Option<std::string>& Id() const { return id_; }
    bool canPauseLocalSimulation() const { return canPauseLocalSimulation_; }
    /// Stepping runs only while this is set.
    bool runUpdate = true;
    /// Nothing reads it.
    float replaySpeed = 1;

    /// Destroys the runner's node.
    void Shutdown();

protected:
    void onDisable() override;
    void onDestroy() override;

private:
    void update() override;
    void step();
    void updateOffline();
    /// Once the session has stopped by itself: logs why, once, and shuts the runner down. True if it did.
    bool stopOnFailure();
    void destroySession();

    std::unique_ptr<DetrixGame> game_;
    std::unique_ptr<DeterministicSession> session_;
    Option<std::string> id_;
    SimulationUpdateTime deltaTimeType_ = SimulationUpdateTime::EngineDeltaTime;
    bool canPauseLocalSimulation_ = false;
    bool shutdownRequested_ = false;
    bool failureShown_ = false;
};

} // namespace game
