#pragma once

#include <mutex>

#include "game/base.h"
#include "reactive/streams/subject.h"
#include "sim/data/match/runtime_player.h"
#include "sim/state/entities/entity_ref.h"
#include "sim/systems/flow/bookkeeping_systems.h"

namespace detrix {
class DetrixGame;
}

namespace game {

/// How long the simulation, the views and the game controller take, by step and by second of engine time. The one
/// made last hears the simulation's step timings until any is disposed.
class DetrixStatsQEL {
public:
    struct FrameTime {
        /// The session's update time at the last `update`, in seconds.
        double simulationUpdateTime = 0;
        /// Steps since the update before.
        std::int32_t frames = 0;
        /// Their mean duration in seconds; none without steps.
        Option<double> oneFrameUpdateTime;

        QEL_RECORD(FrameTime, simulationUpdateTime, frames, oneFrameUpdateTime)
    };

    DetrixStatsQEL();
    DetrixStatsQEL(const DetrixStatsQEL&) = delete;
    DetrixStatsQEL& operator=(const DetrixStatsQEL&) = delete;
    ~DetrixStatsQEL();

    /// On every view update while the match is recorded or the statistics are shown.
    void update();
    /// Step timings are dropped from now on.
    void Dispose();

    /// Once a second of engine time.
    Observable<Unit> updateEverySecond() const { return updateEverySecond_; }
    /// Seconds.
    double timePerSecond() const { return timePerSecond_; }
    /// Milliseconds.
    double viewTimePerSecond() const { return viewTimePerSecond_; }
    /// Milliseconds.
    double controllerUpdatePerSecond() const { return controllerUpdatePerSecond_; }
    std::uint16_t framesPerSecond() const { return framesPerSecond_; }
    const FrameTime& frameTime() const { return frameTime_; }

    /// Seconds that game controllers spent in their updates; they add to it, and each second empties it.
    static double& gameControllerUpdateTime();

private:
    struct Updates {
        std::mutex lock;
        std::vector<FrameUpdateInfo> frameUpdates;
    };

    /// Shared with the step-timing callback, which runs on the simulation's thread.
    std::shared_ptr<Updates> updates_ = std::make_shared<Updates>();
    Subject<Unit> updateEverySecond_;
    double totalTime_ = 0;
    double startTime_ = 0;
    std::uint16_t totalFrames_ = 0;
    double timePerSecond_ = 0;
    double viewTimePerSecond_ = 0;
    double controllerUpdatePerSecond_ = 0;
    std::uint16_t framesPerSecond_ = 0;
    FrameTime frameTime_;
    bool disposed_ = false;
};

/// The running game and what is in its current frame, for code that is not handed the game.
namespace QELDetrixGame {

DetrixGame* currentGame();
/// Null without a game or a frame.
const Frame* currentFrame();
Option<RuntimePlayer> currentPlayerData(std::int32_t player);
const Character* character(const Frame& frame, EntityRefCharacter ref);
/// Null unless both exist.
const Character* currentFrameCharacter(EntityRefCharacter ref, const Frame*& frame);
Option<std::string> playerName(EntityRefCharacter ref);
Option<std::string> playerName(QGuid userId);
/// Milliseconds, clamped to 0..65535; none without a running game.
Option<std::uint16_t> ping();
std::uint16_t ping(const DetrixGame& game);

} // namespace QELDetrixGame
} // namespace game
