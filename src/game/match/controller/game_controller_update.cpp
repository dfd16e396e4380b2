/*
 * Runs the match's two repeating updates and the helpers they call. onUpdate handles the device
 * side: input, the HUD's plain update, resolution, statistics, mouse lock and the scoreboard
 * screen. onUpdateDtx takes the simulation's current frame and pushes it outwards to the player
 * controller, the world views, the effects, the clock and the HUD, then handles the match's end.
 * The two meet in shared members such as screen_, hud_, replayType_ and the global time scale,
 * which the match's end changes and onUpdate reads on its next run. Both do nothing once disposed_
 * is set.
 */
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
#include "game/match/loading/game_map_data.h"
#include "game/match/session/detrix_runner.h"
#include "game/match/session/detrix_stats.h"
#include "game/match/session/replay_recorder.h"
#include "game/sounds/continuous_sound_player.h"
#include "game/utils/dev_switches.h"
#include "platform/engine/input/input.h"
#include "platform/engine/loop/time.h"
#include "platform/engine/system/application.h"
#include "reactive/log/log.h"
#include "records/replays/replay_parser.h"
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
    // With the default rounding mode 90 frames (1.5 s) give 2, and 150 frames (2.5 s) give 2 as
    // well.
    return static_cast<std::int32_t>(std::nearbyint(static_cast<double>(frames) / 60.0));
}

// The modifiers are read as held and D as pressed in this update, so holding the combination asks
// for one dump and not one per update. Alt must be up.
bool frameDumpRequested() {
    return Input::getKey(KeyCode::LeftControl) && Input::getKey(KeyCode::LeftShift) &&
           !Input::getKey(KeyCode::LeftAlt) && Input::getKeyDown(KeyCode::D);
}

} // namespace

void GameController::Init::onUpdate() {
    if (disposed_) return;
    // The measured span ends before the mouse and scoreboard handling below, and it is added to a
    // running total that is not reset here.
    const auto started = std::chrono::steady_clock::now();
    if (const auto& viewport = viewport_.value())
        sounds::ContinuousSoundPlayer::viewportPosition = viewport.get().position();
    localInput_->kestrumUpdate();
    if (pooledParticlesController_) pooledParticlesController_->update();
    if (hud_) hud_->onUpdate(game_->Frames().Current);
    // The slow motion of a match's end says nothing of the device's speed.
    // Over an overlay (the settings, a picker, a popup) the player presses controls, which a change of the picture's
    // size in the middle of a press would make miss; the match's own controls are held too long to wait for.
    resolutionAdjuster_->setPressHeld(localInput_->disableUI().activated().value() &&
                                      (Input::getMouseButton(0) || !Input::touches().empty()));
    // Outside normal speed the resolution goes back instead of being judged, so slow frames of a
    // slowed match cannot cause a drop. updateMatchEnd is what sets such a scale.
    if (math::approximately(Time::timeScale(), 1.f)) {
        resolutionAdjuster_->update(Time::deltaTime());
    } else {
        resolutionAdjuster_->resetResolution();
    }
    // Unscaled time keeps the refresh at about five times a second even while the match runs
    // slowed or stands still.
    if (Time::unscaledTime() - lastStatsUpdate_ > 0.2f) updateStats();
    const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - started;
    DetrixStatsQEL::gameControllerUpdateTime() += spent.count();

    // Escape frees the mouse; a click in the match takes it again.
    if (!isReplay() && !Application::isMobilePlatform()) {
        // Escape is tested first, so a click in the same update does not take the mouse straight
        // back. Where a fullScreenClick catcher exists, its own click handler takes the lock and
        // the raw button is ignored here.
        if (Input::getKeyDown(KeyCode::Escape)) {
            mouseLock_.setValue(false);
        } else if (!backing_->fullScreenClick && Input::getMouseButtonDown(0)) {
            mouseLock_.setValue(true);
        }
    }

    // Scoreboard: Tab, or a click that opened it.
    const bool wanted = Input::getKey(KeyCode::Tab) || statsOpened_.value();
    // Only the change between Game and Scoreboard is made here. Any other screen stays as it is,
    // whether Tab is held or released, and the tutorial never opens the scoreboard.
    if (wanted) {
        if (screen_.value() == Screen::Game && serverData_->gameMode() != GameMode::Tutorial)
            screen_.setValue(Screen::Scoreboard);
    } else if (screen_.value() == Screen::Scoreboard) {
        screen_.setValue(Screen::Game);
    }
}

// Gathers ping, frame rate and debug values either from the recording being replayed or from the
// live session, feeds the recorder if there is one, and then fills the HUD labels.
void GameController::Init::updateStats() {
    lastStatsUpdate_ = Time::unscaledTime();
    Option<std::uint16_t> ping;
    std::uint16_t fps = 0;
    Option<std::uint16_t> lowestFps;
    Option<ReplayDebugData> replayDebugData;
    if (replayType_.isB()) {
        // A replay shows what the recording device measured at this frame, not what the present
        // device does. Without a current frame ping stays None and fps stays 0.
        if (const Frame* frame = QELDetrixGame::currentFrame()) {
            const auto [update, perSecond] = replayType_.unsafeGetB()->forFrame(frame->Number());
            ping = some<std::uint16_t>(update.ping);
            fps = update.fps;
            replayDebugData = some(ReplayDebugData{update.resolutionFactor(), perSecond.simulateTimePerSecond,
                                                   perSecond.simulateFramesPerSecond, perSecond.viewTimePerSecond});
        }
    } else {
        ping = QELDetrixGame::ping();
        fps = resolutionAdjuster_->averageFps();
        lowestFps = some(resolutionAdjuster_->lowestFPS());
        if (replayType_.isC()) {
            // The recorder takes bytes, so larger values stop at 255: 300 is stored as 255, where
            // a bare cast would wrap it to 44.
            const auto toByte = [](std::uint16_t value) {
                return static_cast<std::uint8_t>(std::min<int>(value, 255));
            };
            replayType_.unsafeGetC()->update(
                {toByte(ping.getOrElse(0)), toByte(fps),
                 control::ReplayRecorder::UpdateData::encodeResolutionFactor(resolutionAdjuster_->resolutionFactor())});
        }
    }
    // This test comes after the recorder's update, so a match without a HUD still records its
    // statistics.
    if (!hud_) return;
    const auto texts = statsTexts(ping, fps, lowestFps, replayDebugData, DisplaySwitches::showGameStats().value(),
                                  matchSettings_.showInGameStats);
    const GameWindow& window = *hud_->window();
    // A hidden label is only switched off; its old text and color stay until it is shown again.
    const auto apply = [](const Handle<Text>& label, const StatsLabel& shown) {
        if (!label) return;
        label->node().setActive(shown.shown);
        if (!shown.shown) return;
        label->setText(shown.text);
        label->setColor(shown.color);
    };
    apply(window.pingText, texts.ping);
    apply(window.fpsText, texts.fps);
    apply(window.replayDebugText, texts.replayDebug);
}

// Decides visibility, text and color from the arguments alone. A label that is not shown keeps its
// default text and color, which updateStats does not apply.
GameController::Init::StatsTexts GameController::Init::statsTexts(Option<std::uint16_t> ping, std::uint16_t fps,
                                                                  Option<std::uint16_t> lowestFps,
                                                                  const Option<ReplayDebugData>& replayDebugData,
                                                                  bool developerSwitch, ShowInGameStats show) {
    // Bit 1 stands for the ping and bit 2 for the frame rate, so a value of 3 shows both. The
    // developer switch shows them whatever the bits say.
    const auto bits = static_cast<std::uint8_t>(show);
    // A ping of 0 counts as unknown. The recorder is given 0 when there is no ping, so such a
    // stretch of a replay shows no ping label.
    if (ping && ping.get() == 0) ping = None;
    StatsTexts texts;
    texts.ping.shown = ping.isSome() && (developerSwitch || (bits & 1) != 0);
    if (texts.ping.shown) {
        // 149 ms is still white, 150 ms is red.
        texts.ping.color = ping.get() >= 150 ? Color::red : Color::white;
        texts.ping.text = format("{0} ms", ping.get());
    }
    texts.fps.shown = developerSwitch || (bits & 2) != 0;
    if (texts.fps.shown) {
        // 30 and above is white, 25 to 29 yellow, 24 and below red. The minimum is added only for
        // live matches, since updateStats leaves lowestFps empty in a replay.
        texts.fps.color = fps >= 30 ? Color::white : fps >= 25 ? Color::yellow : Color::red;
        texts.fps.text = lowestFps ? format("~{0}, min {1} FPS", fps, lowestFps.get()) : format("~{0} FPS", fps);
    }
    texts.replayDebug.shown = developerSwitch && replayDebugData.isSome();
    if (texts.replayDebug.shown) {
        const ReplayDebugData& d = replayDebugData.get();
        texts.replayDebug.text =
            format("resFactor: {0:F2}\n", d.resolutionFactor) + format("simTime/s: {0}ms\n", d.simulateTimePerSecond) +
            format("simF/s: {0:0}\n", d.simulateFramesPerSecond) + format("viewTime/s: {0}ms", d.viewTimePerSecond);
    }
    return texts;
}

// The next state is worked out from the previous one as well as from the time the session has
// piled up, so this has to run once per view update.
void GameController::Init::updateCatchingUp(DetrixGame& game) {
    catchingUpState_.setValue(catchingUpAfter(catchingUpState_.value(), game.Session().accumulatedTime(),
                                              Time::deltaTime(), screen_.value() == Screen::Game));
}

void GameController::Init::reportMissingHarvestData(const Frame& current) const {
    if (!gameMapData_->harvestKestrumData) {
        vrk::Log::d().error("Harvest map kestrum data not set!", vrk::LogContext::of(gameMapData_));
    } else if (!FrameExts::isHarvest(current)) {
        vrk::Log::d().error("Harvest map data not set!", vrk::LogContext::of(gameMapData_));
    }
}

// Calls onGameStarted at most once per controller, on the first update whose frame has
// gameStarted. A match without a time limit is reported too, with empty limits.
void GameController::Init::reportMatchStart(const Frame& current) {
    if (matchStartReported_ || !current.gameStarted()) return;
    Option<MatchSettings::TimeLimits> limits;
    if (const auto limit = current.timeLimit()) {
        // Widened to 64 bits before multiplying so that the product has room. A limit of 10800
        // frames gives 180000 ms and so 180 s; parts of a second are cut off, and a negative limit
        // becomes 0. The end is then stated as device time plus those seconds.
        const std::int64_t millis = static_cast<std::int64_t>(limit.get()) * 1000 / 60;
        const std::int64_t seconds = std::max<std::int64_t>(millis / 1000, 0);
        limits = some(
            MatchSettings::TimeLimits{UnixTime(UnixTime::now() + seconds), current.gameConfig().matchOvertimeLimit});
    }
    if (matchSettings_.onGameStarted) (*matchSettings_.onGameStarted)(limits);
    matchStartReported_ = true;
}

// Finds the enemy to mark for the local player's teleport ability. At most one half of the pair is
// set, and both are None when the player has no living character, has another ability or has no
// target.
std::pair<EntityRefCharacter, EntityRefMob> GameController::Init::teleportTarget(const Frame& current) const {
    const std::pair none{EntityRefCharacter::None, EntityRefMob::None};
    DetrixCharacterInstance* instance = nullptr;
    const Character* character = nullptr;
    if (!localPlayer_->getCharacters(&current, instance, character) || !character || !character->isAlive()) return none;
    const auto* teleport = assetCast<CharacterAbilityTeleport>(character->data->ability.instance());
    // With endMarkFrame at 500 there is no target at game frame 499, and one may be found from 500
    // on.
    if (!teleport || character->ability.endMarkFrame > current.NumberGame()) return none;
    const auto target =
        CharacterAbilitySystem::leastHealthEnemyTargetForTeleportAbility(current, *character, *teleport);
    if (!target) return none;
    // The type says which kind of reference the data holds, so it must be checked before the
    // matching get.
    switch (target.unsafeGet().type) {
        case AbilityTargetType::Character:
            return {target.unsafeGet().data.template get<EntityRefCharacter>(), EntityRefMob::None};
        case AbilityTargetType::Mob:
            return {EntityRefCharacter::None, target.unsafeGet().data.template get<EntityRefMob>()};
        default: return none;
    }
}

// Follows the local character to the item it is picking up and on to the spawner that item came
// from. The result is -1 when any link is absent: no character, no touched item, an item no longer
// in the frame, or one that came from no spawner.
std::int32_t activeItemSpawner(const Frame& current, QGuid localUser) {
    const Character* character = current.findCharacterById(localUser);
    if (!character) return -1;
    const EntityRefItem touched = character->inventory.pickingUpWeapon.item;
    const Item* item = touched == EntityRefItem::None ? nullptr : current.GetItem(touched);
    return item ? item->sourceRef.itemSpawnerId().getOrElse(-1) : -1;
}

// Needs hud_ to be set, which the caller checks. The mode is tested first because the harvest
// state is read only in that mode.
void GameController::Init::updateHarvestBars(const Frame& current) const {
    if (current.serverGameData().gameMode() != GameMode::Harvest) return;
    const auto& harvest = current.Global().gameModeState.harvest();
    const auto [a, b] = harvestBarTargets(harvest.tokensSpawned, harvest.tokensTeamA, harvest.tokensTeamB);
    const auto& bar = hud_->window()->harvestBar;
    // Eased by ten times the frame's time.
    const float ease = Time::deltaTime() * 10;
    // At 60 updates a second ease is about 0.167, so a bar at 0 with a target of 0.6 moves to
    // about 0.1, then covers a sixth of what remains each time. Scaled time makes the bars slow
    // down with the match.
    if (bar.barA) bar.barA->setFillAmount(std::lerp(bar.barA->fillAmount(), a, ease));
    if (bar.barB) bar.barB->setFillAmount(std::lerp(bar.barB->fillAmount(), b, ease));
}

// While the match runs the time scale is written on every update, so a value set elsewhere does
// not last. Once it has ended the simulation's own timescale drives the slowdown, and the session
// is shut down when that reaches 0, or at once in a replay.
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

// Works in a fixed order: recorder and HUD, one-time map binding, player, world, effects, clock,
// and the match's end last. Returning early skips detrixUpdateDone_ too, so its listeners hear
// only of updates that ran to the end.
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
    if (!RenderingSwitches::runGameControllerDtxUpdate().value()) return;

    // The binding reads the verified frame, while the drawing below reads the current one. It
    // waits for preGameStarted and runs once.
    if (!mapInitialized_ && verified && verified->preGameStarted()) {
        // The map's objects are bound before the systems announce what exists already.
        worldViews_->initMap(*verified);
        game.GameControllerInited(*verified);
        mapInitialized_ = true;
    }
    // The text is built in memory first, then replaces any earlier dump of the same frame number.
    // Without a debug path nothing is written.
    if (current && frameDumpRequested()) {
        if (const auto path = debugPath(format("frame_{0}.txt", current->Number()))) {
            std::string dump;
            GameController::dumpFullFrame(dump, *current);
            std::ofstream(path.get(), std::ios::binary | std::ios::trunc) << dump;
        }
    }
    // Comes before the frame check, so the catching-up state also moves on while there is no
    // current frame or the pre-game has not begun.
    updateCatchingUp(game);
    if (!current || !current->preGameStarted()) return;
    reportMatchStart(*current);
    // One search serves both users: the player controller gets the character half and the mob
    // views get the mob half.
    const auto [characterTarget, mobTarget] = teleportTarget(*current);
    playerController_->update(game, characterTarget);
    {
        const Character* c = current->findCharacterById(localPlayerId_);
        // Stays empty while the local player has no character or no team, and the views below are
        // still updated.
        const Option<Team> team = c && c->team.isSome() ? some(c->team.value()) : Option<Team>();
        worldViews_->updateTeamComponents(team);
        worldViews_->updateEntities(game);
        worldViews_->updateMobs(game, mobTarget);
        worldViews_->updateStatics(*current);
        if (c && team && serverData_->gameMode() == GameMode::Harvest) reportMissingHarvestData(*current);
        worldViews_->updateHarvestFiresAndTurrets(*current, c);
        worldViews_->updateModeObjects(game, team);
    }
    if (matchEffects_) matchEffects_->update(game);
    killEffects_->update();
    components::ItemSpawner::updateAll(*current, activeItemSpawner(*current, localPlayerId_));
    // With a time limit the clock counts down the frames left; without one it counts up from the
    // game's frame number.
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
    // Comes after everything that reads the frame, because it may shut the simulation down. The
    // last state is thus drawn before that happens.
    updateMatchEnd(*current);
    // Also after a shutdown in the step above: the map loader counts every view update.
    detrixUpdateDone_.push(&game);
}

} // namespace game
