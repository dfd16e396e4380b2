#pragma once

#include "game/match/session/detrix_callbacks.h"
#include "game/match/session/detrix_runner.h"
#include "game/match/session/session_config.h"
#include "reactive/futures/future.h"
#include "reactive/futures/promise.h"

namespace game {

/// The local player's camera, vision and input, which the player controller builds; the input polls take it.
class LocalPlayerData;

/// The part of the local input scheme that a session drives. The input module's scheme implements it.
class ISessionLocalInput {
public:
    virtual ~ISessionLocalInput() = default;

    /// The input of the local player in `player`'s slot, whose character is `character` in `predicted`.
    virtual PolledInput pollInput(DetrixGame& game, std::int32_t player, const Character& character,
                                  const Frame& predicted, const LocalPlayerData& playerData) = 0;
    virtual void Dispose() = 0;
};

/// Builds the local input scheme of a session that is not a replay.
using LocalInputFactory = std::function<std::shared_ptr<ISessionLocalInput>()>;

/// What a session asks of the match's game controller, which implements it.
class ISessionGameController {
public:
    virtual ~ISessionGameController() = default;

    virtual bool playerInputEnabled() const = 0;
    virtual const LocalPlayerData& localPlayer() const = 0;
};

/// Answers the runner's polls: the local input scheme's input once the game has started, the game controller lets
/// the player act and the player has a character; the repeatable default input until then.
class DetrixSessionInput final : public DetrixInput {
public:
    using PollInputDelegate =
        std::function<PolledInput(DetrixGame& game, std::int32_t player, const Character& character,
                                  const Frame& predicted, const LocalPlayerData& playerData)>;

    struct Args {
        PollInputDelegate localInput;
        /// Null while the player may not act.
        std::function<const LocalPlayerData*()> shouldPollInput;

        std::string ToString() const;
    };

    /// On a new node, "Detrix Session Input", that outlives scene loads. It becomes `DetrixInput::Instance()`.
    static Handle<DetrixSessionInput> create(PollInputDelegate localInput,
                                             std::function<const LocalPlayerData*()> shouldPollInput);

    PolledInput PollInput(std::int32_t player) override;
    /// Destroys the node and clears `DetrixInput::Instance()`.
    void Dispose();

    const Args& args() const { return args_; }

private:
    Args args_;
};

/// Sends the local players' join data when a game starts, and completes `onGameStart` when the view may be built:
/// 10 engine frames after a fresh start, at once after a start from a snapshot. Its node is gone by then.
class OnGameStartedHandler final : public DetrixCallbacks {
public:
    /// On a new node, "OnGameStartedHandler", that outlives scene loads.
    static Handle<OnGameStartedHandler> create(std::vector<RuntimePlayer> localPlayers);

    const Future<DetrixGame*>& onGameStart() const { return onGameStart_; }
    const std::vector<RuntimePlayer>& localPlayers() const { return localPlayers_; }

    void OnGameStart(DetrixGame& game) override;
    void OnGameStartFromSnapshot(DetrixGame& game, std::int32_t frameNumber) override;

private:
    void start(DetrixGame& game);
    void start2(DetrixGame& game);

    std::vector<RuntimePlayer> localPlayers_;
    Promise<DetrixGame*> onGameStartP_;
    Future<DetrixGame*> onGameStart_ = Future<DetrixGame*>::async(onGameStartP_);
};

/// Turns a session descriptor into a running game: installs the input component and the start handler, starts the
/// runner and routes the simulation's logs. Disposing it does not stop the runner.
class DetrixSession {
public:
    /// Throws what the runner's start throws, such as for an online match without a relay room. Without a factory,
    /// or for a replay, the local input does nothing.
    DetrixSession(IDetrixSessionConfig::Ptr cfg, LocalInputFactory makeLocalInput);
    DetrixSession(const DetrixSession&) = delete;
    DetrixSession& operator=(const DetrixSession&) = delete;
    ~DetrixSession();

    /// See `game::createDefaultDetrixGameCallbacks`.
    static std::shared_ptr<DetrixGameCallbacks> createDefaultDetrixGameCallbacks() {
        return game::createDefaultDetrixGameCallbacks();
    }

    /// Completes once, when the game has started and its view may be built.
    const Future<DetrixGame*>& detrix() const { return detrix_; }
    const IDetrixSessionConfig::Ptr& config() const { return cfg_; }
    const std::shared_ptr<ISessionLocalInput>& localInput() const { return localInput_; }
    QGuid userId() const { return userId_; }
    /// The map loader sets it once it has built the game controller.
    Option<std::weak_ptr<const ISessionGameController>> gameControllerRef;
    Handle<DetrixRunner> runner() const { return runner_; }
    /// Empty after `Dispose`.
    const Option<Handle<DetrixSessionInput>>& input() const { return input_; }

    /// Removes the input component, the start handler if the game has not started, and the local input.
    void Dispose();

private:
    const LocalPlayerData* shouldPollInput() const;

    IDetrixSessionConfig::Ptr cfg_;
    std::shared_ptr<ISessionLocalInput> localInput_;
    QGuid userId_;
    Handle<OnGameStartedHandler> handler_;
    Option<Handle<DetrixSessionInput>> input_;
    Handle<DetrixRunner> runner_;
    Future<DetrixGame*> detrix_;
    bool disposed_ = false;
};

} // namespace game
