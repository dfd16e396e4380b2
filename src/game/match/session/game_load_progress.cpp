/*
 * Adds the full shares of the stages already passed to the current stage's share, scaled by its
 * progress where the stage reports one.
 */
#include "game/match/session/game_load_progress.h"

#include "reactive/log/log.h"

namespace game {

float GameLoadProgress::totalPercentage() const {
    switch (stage) {
        case Stage::LoadingMap: return progress * PERCENTAGE_LOADING_MAP;
        // The progress is not read here, so the total stays at 0.3 until the next stage.
        case Stage::CreatingDetrixSession: return PERCENTAGE_LOADING_MAP;
        case Stage::InitializingGameController: return PERCENTAGE_LOADING_MAP + PERCENTAGE_CREATING_DETRIX_SESSION;
        // Half way through this stage the total is 0.3 + 0.1 + 0.1 + 0.5 * 0.5 = 0.75.
        case Stage::WaitingForPerformanceStabilization:
            return PERCENTAGE_LOADING_MAP + PERCENTAGE_CREATING_DETRIX_SESSION +
                   PERCENTAGE_INITIALIZING_GAME_CONTROLLER +
                   progress * PERCENTAGE_WAITING_FOR_PERFORMANCE_STABILIZATION;
        case Stage::Ready: return 1;
    }
    Log::d().error(format("Unknown game load progress stage: {0}", stage));
    return 1;
}

std::int32_t GameLoadProgress::GetHashCode() const {
    return combineHash(hashOf(progress), static_cast<std::int32_t>(stage));
}

std::string GameLoadProgress::ToString() const {
    return format("GameLoadProgress(progress: {0}, stage: {1})", progress, stage);
}

} // namespace game
