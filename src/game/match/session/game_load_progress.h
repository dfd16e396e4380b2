#pragma once

#include "game/base.h"

namespace game {

/// How far one player has come in loading a match: a stage and the fraction done within it.
struct GameLoadProgress {
    enum class Stage : std::uint8_t {
        LoadingMap,
        CreatingDetrixSession,
        InitializingGameController,
        WaitingForPerformanceStabilization,
        Ready,
    };

    /// The share of each stage in the whole load.
    static constexpr float PERCENTAGE_LOADING_MAP = 0.3f;
    static constexpr float PERCENTAGE_CREATING_DETRIX_SESSION = 0.1f;
    static constexpr float PERCENTAGE_INITIALIZING_GAME_CONTROLLER = 0.1f;
    static constexpr float PERCENTAGE_WAITING_FOR_PERFORMANCE_STABILIZATION = 0.5f;
    /// A total of at least this means that the map's scene is loaded.
    static constexpr float minProgressAfterMapLoad = PERCENTAGE_LOADING_MAP;

    /// Within the stage, 0 to 1.
    float progress = 0;
    Stage stage = Stage::LoadingMap;

    static GameLoadProgress initial() { return {0, Stage::LoadingMap}; }
    static GameLoadProgress mapLoading(float progress) { return {progress, Stage::LoadingMap}; }
    static GameLoadProgress creatingDetrixSession() { return {0, Stage::CreatingDetrixSession}; }
    static GameLoadProgress initializingGameController() { return {0, Stage::InitializingGameController}; }
    static GameLoadProgress waitingForPerformanceStabilization(float progress) {
        return {progress, Stage::WaitingForPerformanceStabilization};
    }
    static GameLoadProgress ready() { return {0, Stage::Ready}; }

    /// The whole load, 0 to 1. A stage out of range counts as done, with an error in the log.
    float totalPercentage() const;

    bool operator==(const GameLoadProgress&) const = default;
    std::int32_t GetHashCode() const;
    std::string ToString() const;
};
QEL_ENUM_NAMES(GameLoadProgress::Stage, LoadingMap, CreatingDetrixSession, InitializingGameController,
               WaitingForPerformanceStabilization, Ready)

} // namespace game
