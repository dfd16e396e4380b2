/*
 * Registers the one controller of the running match, passes engine and simulation callbacks on as
 * signals, and holds small rules for results, catching up and the HUD. Frame updates and desyncs
 * go out through the controller's own signals, while view updates go through one shared by the
 * whole process. Registration happens on waking and ends on destruction, so the handle is empty
 * between matches. The free functions at the end keep no state and work from their arguments
 * alone.
 */
#include "game/match/controller/game_controller.h"

#include <fstream>

#include "game/components/projectiles/pooled_particles_controller.h"
#include "game/match/loading/game_map_data.h"
#include "game/sounds/sound_system.h"
#include "platform/engine/content/engine_settings.h"
#include "platform/engine/system/application.h"
#include "progression/data/assets/game_config_asset.h"
#include "progression/data/baked_particles.h"
#include "reactive/log/log.h"
#include "reactive/values/rx_val_ops.h"
#include "sim/data/map/mode_settings.h"
#include "sim/state/entities/character.h"
#include "sim/state/frame.h"
#include "sim/systems/detrix_game.h"

namespace game {

Handle<GameController>& GameController::instance() {
    static Handle<GameController> registered;
    return registered;
}

Signal<DetrixGame&>& GameController::onUpdateDtx() {
    // Allocated once and never freed, so listeners can still reach it while other statics are
    // destroyed at exit.
    static auto& signal = *new Signal<DetrixGame&>;
    return signal;
}

void GameController::awake() {
    if (instance()) {
        vrk::Log::d().error("There should only be one game controller, self-destructing!");
        // A duplicate destroys its whole node and returns before registering, so the first
        // controller stays in place.
        destroy(Handle<Object>(Handle<SceneNode>(node())));
        return;
    }
    instance() = this;
    vrk::Log::d().debug("Game controller awake.");
}

void GameController::update() { onUpdate_.emit(); }

void GameController::OnUpdateView(DetrixGame& game) { onUpdateDtx().emit(game); }

void GameController::OnChecksumError(DetrixGame& game, const ChecksumError& error,
                                     std::span<const Frame* const> frames) {
    onDesync_.emit(game, error, frames);
}

void GameController::onDestroy() {
    // Listeners hear of the end first, while the controller is still registered and the fight's
    // holders still exist. Resetting a holder that is already empty does nothing, so an earlier
    // closeFight does no harm.
    onDestroy_.emit();
    fighting_.reset();
    renewing_.reset();
    apart_.reset();
    // A duplicate being destroyed must not clear the registration of the controller that remains.
    if (instance() != Handle<GameController>(this)) return;
    instance() = nullptr;
}

bool& GameController::Init::runProjectilesController() {
    static bool run = true;
    return run;
}

qel::replays::ThreadSafeGameEventsDispatcher& GameController::Init::gameEvents() {
    static auto& dispatcher = *new qel::replays::ThreadSafeGameEventsDispatcher();
    return dispatcher;
}

MatchFinished::WinStatus localMatchResult(bool teamBased, const MatchResults& results, QGuid localUser,
                                          bool wonWithoutTeams) {
    if (teamBased) {
        // In a team mode wonWithoutTeams is ignored; without teams there is no draw.
        if (results.isWinner(localUser)) return MatchFinished::WinStatus::Won;
        return results.isDraw() ? MatchFinished::WinStatus::Draw : MatchFinished::WinStatus::Lost;
    }
    return wonWithoutTeams ? MatchFinished::WinStatus::Won : MatchFinished::WinStatus::Lost;
}

bool showsConquestScore(GameMode mode, const detrix::GameModes& modes) {
    if (mode == GameMode::Conquest) return true;
    // Collider indices count from 1; 0 names none.
    return mode == GameMode::Tutorial && modes.tutorial && modes.tutorial.get().maybeConquestOutpostColliderIdx >= 1;
}

Option<std::pair<float, float>> catchingUpAfter(const Option<std::pair<float, float>>& previous, double backlog,
                                                double frameTime, bool onGameScreen) {
    // The higher bar to start than to continue stops the state from flickering. With a frame time
    // of 0.016 s it starts above 1.016 s and lasts until the backlog is 0.016 s or less.
    const double threshold = frameTime + (previous ? 0.0 : 1.0);
    if (backlog <= threshold || !onGameScreen) return None;
    // Backlogs of 1.5 and then 0.5 give (1.5, 1.5) and (1.5, 0.5). Returning none forgets the
    // peak, so the next catch-up begins with its own.
    const float peak = std::max(previous ? previous.get().first : 0.f, static_cast<float>(backlog));
    return some(std::pair{peak, static_cast<float>(backlog)});
}

std::pair<float, float> harvestBarTargets(std::uint16_t tokensSpawned, std::uint16_t tokensTeamA,
                                          std::uint16_t tokensTeamB) {
    // Before the first token the shares are undefined, and a NaN would stay in the bars' smoothing for good.
    if (tokensSpawned == 0) return {0, 0};
    // Converted before dividing, as integer division would drop the fraction: 2 and 4 of 8 tokens
    // give 0.25 and 0.5.
    const auto spawned = static_cast<float>(tokensSpawned);
    return {static_cast<float>(tokensTeamA) / spawned, static_cast<float>(tokensTeamB) / spawned};
}

} // namespace game
