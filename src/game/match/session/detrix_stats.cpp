/*
 * Measures how the default runner's session performs and answers questions about its game. A frame
 * timer callback appends to a list behind a lock; `update` drains that list, refreshes the
 * per-frame figures and publishes totals about once a second. The lookups in `QELDetrixGame` go
 * through the default runner and return null or none when it has no session.
 */
#include "game/match/session/detrix_stats.h"

#include <algorithm>

#include "game/match/session/detrix_runner.h"
#include "platform/engine/loop/time.h"
#include "sim/state/frame.h"
#include "sim/systems/detrix_game.h"

namespace game {

DetrixStatsQEL::DetrixStatsQEL() {
    // The callback holds its own reference to the list instead of `this`, so a late call still
    // finds the list alive.
    FrameTimer::setUpdateDone([updates = updates_](const FrameUpdateInfo& info) {
        const std::scoped_lock lock(updates->lock);
        updates->frameUpdates.push_back(info);
    });
}

DetrixStatsQEL::~DetrixStatsQEL() { Dispose(); }

void DetrixStatsQEL::Dispose() {
    // A repeated call must not reset the timer again, as that would drop a callback installed
    // since by another object.
    if (std::exchange(disposed_, true)) return;
    FrameTimer::setUpdateDone([](const FrameUpdateInfo&) {});
}

double& DetrixStatsQEL::gameControllerUpdateTime() {
    static double seconds = 0;
    return seconds;
}

void DetrixStatsQEL::update() {
    const auto runner = DetrixRunner::Default();
    if (!runner || !runner->hasSession()) return;
    const DeterministicSession& session = runner->Session();

    std::uint16_t count = 0;
    Option<double> average;
    {
        // Reading and clearing under one lock loses no entry in between. Durations of 0.010 s and
        // 0.020 s give a count of 2 and an average of 0.015 s; with no entries the average stays
        // none, which avoids dividing by zero.
        const std::scoped_lock lock(updates_->lock);
        count = static_cast<std::uint16_t>(updates_->frameUpdates.size());
        if (!updates_->frameUpdates.empty()) {
            double sum = 0;
            for (const FrameUpdateInfo& info : updates_->frameUpdates) sum += info.duration.totalSeconds();
            average = some(sum / static_cast<double>(updates_->frameUpdates.size()));
        }
        updates_->frameUpdates.clear();
    }

    // Publishes before this frame is added below, so this frame counts towards the next period.
    // The view and controller times are multiplied by 1000, from seconds to milliseconds, while
    // `totalTime_` is passed on as it was summed.
    if (Time::timeAsDouble() > startTime_ + 1.0) {
        timePerSecond_ = totalTime_;
        viewTimePerSecond_ = runner->Game().takeViewUpdateTime() * 1000;
        controllerUpdatePerSecond_ = std::exchange(gameControllerUpdateTime(), 0) * 1000;
        totalTime_ = 0;
        framesPerSecond_ = totalFrames_;
        totalFrames_ = 0;
        startTime_ = Time::timeAsDouble();
        updateEverySecond_.push();
    }
    const double updateTime = session.stats().updateTime;
    frameTime_ = {updateTime, count, average};
    totalTime_ += updateTime;
    totalFrames_ = static_cast<std::uint16_t>(totalFrames_ + count);
}

namespace QELDetrixGame {

DetrixGame* currentGame() {
    const auto runner = DetrixRunner::Default();
    return runner && runner->hasSession() ? &runner->Game() : nullptr;
}

const Frame* currentFrame() {
    const DetrixGame* game = currentGame();
    return game ? game->Frames().Current : nullptr;
}

Option<RuntimePlayer> currentPlayerData(std::int32_t player) {
    const Frame* frame = currentFrame();
    const RuntimePlayer* data = frame ? frame->GetPlayerData(player) : nullptr;
    return data ? some(*data) : None;
}

const Character* character(const Frame& frame, EntityRefCharacter ref) { return frame.GetCharacter(ref); }

// `frame` is set even when no character is found. Callers need it because a character's name is
// read through its frame.
const Character* currentFrameCharacter(EntityRefCharacter ref, const Frame*& frame) {
    frame = currentFrame();
    return frame ? frame->GetCharacter(ref) : nullptr;
}

Option<std::string> playerName(EntityRefCharacter ref) {
    const Frame* frame = nullptr;
    const Character* found = currentFrameCharacter(ref, frame);
    return found ? some(found->name(*frame)) : None;
}

Option<std::string> playerName(QGuid userId) {
    const Frame* frame = currentFrame();
    const Character* found = frame ? frame->findCharacterById(userId) : nullptr;
    return found ? some(found->name(*frame)) : None;
}

Option<std::uint16_t> ping() {
    const DetrixGame* game = currentGame();
    return game ? some(ping(*game)) : None;
}

std::uint16_t ping(const DetrixGame& game) {
    // Clamped before narrowing: 70000 becomes 65535 instead of wrapping to 4464, and a negative
    // ping becomes 0.
    return static_cast<std::uint16_t>(std::clamp(game.Session().stats().ping, 0, 65535));
}

} // namespace QELDetrixGame
} // namespace game
