#include <chrono>
#include <cmath>
#include <fstream>

#include "core/math/scalar.h"
#include "game/components/items/item_spawner.h"
#include "game/components/match_effects.h"
#include "game/components/projectiles/pooled_particles_controller.h"
#include "game/match/controller/game_controller.h"
#include "game/match/hud/match_hud.h"
#include "game/match/hud/team_scores.h"
#include "game/match/session/detrix_runner.h"
#include "game/match/session/detrix_stats.h"
#include "game/match/session/replay_recorder.h"
#include "game/sounds/continuous_sound_player.h"
#include "platform/engine/input/input.h"
#include "platform/engine/loop/time.h"
#include "platform/engine/system/application.h"
#include "reactive/log/log.h"
#include "sim/data/assets/ability_data.h"
#include "sim/data/assets/character_data.h"
#include "sim/data/assets/game_config.h"
#include "sim/data/match/server_game_data.h"
#include "sim/state/frame.h"
#include "sim/state/frame_exts.h"
#include "sim/systems/abilities/character_ability_system.h"
#include "sim/systems/detrix_game.h"

namespace game {
namespace {

/// Seconds shown on the match clock for game-clock frames (60ths of a second), halves to even.
std::int32_t clockSeconds(std::int32_t frames) {
    return static_cast<std::int32_t>(std::nearbyint(static_cast<double>(frames) / 60.0));
}

bool frameDumpRequested() {
    return Input::getKey(KeyCode::LeftControl) && Input::getKey(KeyCode::LeftShift) &&
           !Input::getKey(KeyCode::LeftAlt) && Input::getKeyDown(KeyCode::D);
}

} // namespace

void GameController::Init::onUpdate() {
    if (disposed_) return;
    if (hud_) hud_->onUpdate(game_->Frames().Current);
    const auto started = std::chrono::steady_clock::now();
    if (const auto& viewport = viewport_.value())
        sounds::ContinuousSoundPlayer::viewportPosition = viewport.get().position();
    localInput_->kestrumUpdate();
    if (pooledParticlesController_) pooledParticlesController_->update();
    const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - started;
    ++framesSinceStats_;
    if (Time::unscaledTime() - lastStatsUpdate_ > 0.2f) updateStats();
    DetrixStatsQEL::gameControllerUpdateTime() += spent.count();

    // Escape frees the mouse; a click in the match takes it again.
    if (!isReplay() && !Application::isMobilePlatform()) {
        if (Input::getKeyDown(KeyCode::Escape)) {
            mouseLock_.setValue(false);
        } else if (Input::getMouseButtonDown(0)) {
            mouseLock_.setValue(true);
        }
    }

    // Scoreboard: Tab, or a click that opened it.
    const bool wanted = Input::getKey(KeyCode::Tab) || statsOpened_.value();
    if (wanted) {
        if (screen_.value() == Screen::Game && serverData_->gameMode() != GameMode::Tutorial)
            screen_.setValue(Screen::Scoreboard);
    } else if (screen_.value() == Screen::Scoreboard) {
        screen_.setValue(Screen::Game);
    }
}

void GameController::Init::updateStats() {
    const float now = Time::unscaledTime();
    const float elapsed = now - lastStatsUpdate_;
    lastStatsUpdate_ = now;
    const int fps = elapsed > 0 ? static_cast<int>(std::lround(std::exchange(framesSinceStats_, 0) / elapsed)) : 0;
    // The HUD's texts are not shown by this match view; a recorded match keeps the figures all the same.
    if (!replayType_.isC()) return;
    const int ping = game_->Session().stats().ping;
    replayType_.unsafeGetC()->update({static_cast<std::uint8_t>(std::clamp(ping, 0, 255)),
                                      static_cast<std::uint8_t>(std::clamp(fps, 0, 255)),
                                      control::ReplayRecorder::UpdateData::encodeResolutionFactor(1)});
}

void GameController::Init::updateCatchingUp(DetrixGame& game) {
    const double backlog = game.Session().accumulatedTime();
    const auto& state = catchingUpState_.value();
    const double threshold = Time::deltaTime() + (state ? 0.0 : 1.0);
    if (backlog > threshold && screen_.value() == Screen::Game) {
        const float peak = std::max(state ? state.get().first : 0.f, static_cast<float>(backlog));
        catchingUpState_.setValue(some(std::pair{peak, static_cast<float>(backlog)}));
    } else {
        catchingUpState_.setValue(None);
    }
}

void GameController::Init::reportMatchStart(const Frame& current) {
    if (matchStartReported_ || !current.gameStarted()) return;
    Option<MatchSettings::TimeLimits> limits;
    if (const auto limit = current.timeLimit()) {
        const std::int64_t millis = static_cast<std::int64_t>(limit.get()) * 1000 / 60;
        const std::int64_t seconds = std::max<std::int64_t>(millis / 1000, 0);
        limits = some(
            MatchSettings::TimeLimits{UnixTime(UnixTime::now() + seconds), current.gameConfig().matchOvertimeLimit});
    }
    if (matchSettings_.onGameStarted) (*matchSettings_.onGameStarted)(limits);
    matchStartReported_ = true;
}

EntityRefCharacter GameController::Init::teleportTarget(const Frame& current) const {
    DetrixCharacterInstance* instance = nullptr;
    const Character* character = nullptr;
    if (!localPlayer_->getCharacters(&current, instance, character) || !character || !character->isAlive())
        return EntityRefCharacter::None;
    const auto* teleport = assetCast<CharacterAbilityTeleport>(character->data->ability.instance());
    if (!teleport || character->ability.endMarkFrame > current.NumberGame()) return EntityRefCharacter::None;
    const auto target =
        CharacterAbilitySystem::leastHealthEnemyTargetForTeleportAbility(current, *character, *teleport);
    if (!target || target.unsafeGet().type != AbilityTargetType::Character) return EntityRefCharacter::None;
    return target.unsafeGet().data.template get<EntityRefCharacter>();
}

void GameController::Init::updateHarvestBars(const Frame& current) const {
    if (current.serverGameData().gameMode() != GameMode::Harvest) return;
    const auto& harvest = current.Global().gameModeState.harvest();
    const auto [a, b] = harvestBarTargets(harvest.tokensSpawned, harvest.tokensTeamA, harvest.tokensTeamB);
    const auto& bar = hud_->window()->harvestBar;
    // Eased by ten times the frame's time.
    const float ease = Time::deltaTime() * 10;
    if (bar.barA) bar.barA->setFillAmount(std::lerp(bar.barA->fillAmount(), a, ease));
    if (bar.barB) bar.barB->setFillAmount(std::lerp(bar.barB->fillAmount(), b, ease));
}

void GameController::Init::updateMatchEnd(const Frame& current) {
    if (FrameExts::matchEnded(current)) {
        disableInputUIGameFinish_.setValue(true);
        const float scale = current.Global().timescale.asFloat();
        Time::setTimeScale(scale);
        if (scale == 0 || isReplay()) shutdownSimulation();
    } else {
        Time::setTimeScale(DetrixRunner::editorScaleOverride());
    }
}

void GameController::Init::onUpdateDtx(DetrixGame& game) {
    if (disposed_) return;
    const Frame* current = game.Frames().Current;
    const Frame* verified = game.Frames().Verified;
    if (replayType_.isC()) replayType_.unsafeGetC()->updateDtx(game);
    if (hud_) {
        hud_->onViewUpdate();
    } else if (replayType_.isC()) {
        detrixStatsQel_->update();
    }

    if (!mapInitialized_ && verified && verified->preGameStarted()) {
        // The map's objects are bound before the systems announce what exists already.
        worldViews_->initMap(*verified);
        game.GameControllerInited(*verified);
        mapInitialized_ = true;
    }
    if (current && frameDumpRequested()) {
        if (const auto path = debugPath(format("frame_{0}.txt", current->Number()))) {
            std::string dump;
            GameController::dumpFullFrame(dump, *current);
            std::ofstream(path.get(), std::ios::binary | std::ios::trunc) << dump;
        }
    }
    updateCatchingUp(game);
    if (!current || !current->preGameStarted()) return;
    reportMatchStart(*current);
    playerController_->update(game, teleportTarget(*current));
    {
        const Character* c = current->findCharacterById(localPlayerId_);
        const Option<Team> team = c && c->team.isSome() ? some(c->team.value()) : Option<Team>();
        worldViews_->updateTeamComponents(team);
        worldViews_->updateEntities(game);
        worldViews_->updateMobs(game, EntityRefMob::None);
        worldViews_->updateStatics(*current);
        worldViews_->updateHarvestFiresAndTurrets(*current, c);
        worldViews_->updateModeObjects(game, team);
    }
    if (matchEffects_) matchEffects_->update(game);
    components::ItemSpawner::updateAll(*current, -1);
    const auto framesLeft = current->framesLeftInGame();
    timerSeconds_.setValue(clockSeconds(framesLeft ? framesLeft.get() : current->NumberGame()));
    if (hud_) {
        hud_->onUpdateDtx(*current);
        updateHarvestBars(*current);
        DetrixCharacterInstance* instance = nullptr;
        const Character* local = nullptr;
        if (localPlayer_->getCharacters(current, instance, local))
            HighlightPickUpWeapon::update(*current, *local, localPlayer_->localInput());
        if (const auto& clock = hud_->window()->time)
            PlayerController::updateTimeText(*clock, *current, timerSeconds_.value(), current->inOvertime(),
                                             hud_->overtimeColorText());
    }
    updateMatchEnd(*current);
    // Also after a shutdown in the step above: the map loader counts every view update.
    detrixUpdateDone_.push(&game);
}

} // namespace game
