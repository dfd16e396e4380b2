/*
 * Sets up the client's side of a match, routes the simulation's events to it, and takes it all
 * down again. Construction goes from input through the camera, vision and player objects to the
 * HUD, and finally to the callbacks, since later steps dereference what earlier ones made. The
 * current screen is the central state: input, mouse capture and the HUD's views are derived from
 * it. Simulation events are shared between games, so handlers compare the sender with this match's
 * game first. Subscriptions and global hooks hang on one tracker or on stored tokens, which
 * disposal releases once.
 */
#include "core/values/rng.h"
#include "game/analytics/game_analytics.h"
#include "game/character/plates.h"
#include "game/components/items/item_spawner.h"
#include "game/components/match_effects.h"
#include "game/components/projectiles/pooled_particles_controller.h"
#include "game/match/camera/crosshair.h"
#include "game/match/camera/kept_in_sight.h"
#include "game/match/controller/game_controller.h"
#include "game/match/hud/killed_by_screen.h"
#include "game/match/hud/match_hud.h"
#include "game/match/loading/game_map_data.h"
#include "game/match/session/detrix_stats.h"
#include "game/match/session/match_channel.h"
#include "game/match/session/replay_controls.h"
#include "game/match/session/replay_recorder.h"
#include "game/match/world/channel_mark.h"
#include "game/sounds/sound_system.h"
#include "game/utils/dev_switches.h"
#include "platform/engine/system/application.h"
#include "platform/engine/window/screen.h"
#include "progression/data/assets/game_config_asset.h"
#include "progression/data/assets/map_asset.h"
#include "progression/data/baked_particles.h"
#include "reactive/log/log.h"
#include "reactive/values/rx_val_ops.h"
#include "sim/data/assets/game_config.h"
#include "sim/data/map/map_extra_data.h"
#include "sim/state/frame.h"
#include "sim/state/frame_exts.h"
#include "sim/systems/abilities/character_ability_system.h"
#include "sim/systems/detrix_game.h"

namespace game {
namespace {

/// A match's view template; a missing one names itself rather than failing as a bare null reference.
template <class T>
Handle<T> required(Handle<T> template_, std::string_view what) {
    if (!template_) fail<InvalidOperationException>("The match's {0} template is missing.", what);
    return template_;
}

} // namespace

// Stores its arguments and leaves the work to construct. `game` is kept as a plain pointer that
// Dispose still dereferences, so the game has to outlive the disposal of this object.
GameController::Init::Init(Handle<GameController> backing, const GameConfig& config, Handle<GameMapData> gameMapData,
                           std::shared_ptr<ISessionLocalInput> localInput, QGuid localPlayerId, DetrixGame& game,
                           MatchSettings matchSettings, bool online, IServerGameData::Ptr serverData,
                           ReplayType replayType)
    : backing_(backing),
      matchSettings_(std::move(matchSettings)),
      replayType_(std::move(replayType)),
      gameMapData_(gameMapData),
      serverData_(std::move(serverData)),
      game_(&game),
      online_(online),
      log_(vrk::ScopedLogExts::withScope(vrk::Log::d(), format("[{0}]", "GameController"))) {
    construct(config, std::move(localInput), localPlayerId);
}

GameController::Init::~Init() {
    Dispose();
    // Nothing can end the wait any more: its promise and tracker would keep each other.
    if (const auto pending = matchEndTracker_.lock()) pending->Dispose();
}

void GameController::Init::construct(const GameConfig& config, std::shared_ptr<ISessionLocalInput> localInput,
                                     QGuid localPlayerId) {
    localPlayerId_ = localPlayerId;
    // Drawn once per controller; desync report files carry it in their names, which keeps the
    // reports of different matches apart.
    randomId_ = Rng::now().nextUIntT().second;
    if (log_.isInfo()) {
        log_.info(format("{0} initing with {1}, build {2}", "GameController", Application::product().version,
                         Application::product().identifier));
    }
    sessionInput_ = std::move(localInput);
    localInput_ = std::dynamic_pointer_cast<ILocalInput>(sessionInput_);
    if (!localInput_) localInput_ = std::make_shared<LocalInputSO::LocalInputNoOp>();
    // A replay's on-screen controls stay hidden throughout.
    if (isReplay()) localInput_->disableUI().increase();
    disableInputUIGameFinish_ = localInput_->disableUI().takeRef();
    // Without quests in the settings the handler gets an empty progress object, so it can be
    // registered and told of the match's end either way.
    dailyQuestHandler_ = std::make_shared<qel::replays::daily_quests::DailyQuestHandler>(
        localPlayerId, matchSettings_.dailyQuests ? matchSettings_.dailyQuests
                                                  : qel::replays::daily_quests::DailyQuestsProgress::createEmpty());
    detrixStatsQel_ = std::make_unique<DetrixStatsQEL>();
    if (replayType_.isC()) {
        const auto recorder = replayType_.unsafeGetC();
        detrixStatsQel_->updateEverySecond().subscribe(tracker_, [this, recorder](const Unit&) {
            // The value is limited before the cast, because converting a double that does not fit
            // the integer type is undefined. A timePerSecond() of 0.0167 is recorded as 16, and
            // one of 70 gives 70000, which is cut to 65535.
            const auto clamp = [](double value) { return static_cast<std::uint16_t>(std::clamp(value, 0.0, 65535.0)); };
            recorder->updateEverySecond({clamp(std::trunc(detrixStatsQel_->timePerSecond() * 1000.0)),
                                         detrixStatsQel_->framesPerSecond(),
                                         clamp(std::trunc(detrixStatsQel_->viewTimePerSecond()))});
        });
    }
    gameConfigAsset_ = GetKestrumAsset(&config);
    // Without baked particles the pointer stays null here, and buildPlayerViews fills it with an
    // empty controller.
    if (gameConfigAsset_ && gameConfigAsset_->bakedParticles) {
        pooledParticlesController_ = std::make_unique<PooledParticlesController>(
            BakedParticlesSO::Init(*gameConfigAsset_->bakedParticles.get()));
    }
    // True on Screen::Game and Screen::Scoreboard and false on the rest, so the scoreboard does
    // not take control away from the player but the victory screen does.
    playerInputEnabled_ =
        screen_.map([](Screen screen) { return screen == Screen::Game || screen == Screen::Scoreboard; });
    // On phones, and in a replay, the mouse is never captured.
    mouseLock_.setValue(!isReplay() && !Application::isMobilePlatform());
    // Has to come before buildHud, which dereferences camera_, localPlayer_ and worldViews_.
    buildPlayerViews(config);
    // Both end-of-match screens wait for the match's end.
    if (backing_->victoryScreen) backing_->victoryScreen->node().setActive(false);
    buildHud();
    setUIElementsHighlight(UIElement::None);
    buildResolutionAdjuster();
    wireReplayAndMouse();
    renderBackgroundLater();
    if (localInput_->hasMouseInput()) {
        // While the player plays with the mouse, the crosshair stands in for the system's cursor, and the mouse's
        // motion moves it.
        RxValOps::zip(playerInputEnabled_, mouseLock_, [](bool enabled, bool locked) {
            return enabled && locked;
        }).subscribe(tracker_, [](bool captured) {
            kestrum::Screen::settings().cursorVisible = !captured;
            kestrum::Screen::settings().cursorLock = captured ? CursorLockMode::Locked : CursorLockMode::None;
        });
        // Covers a match that is disposed while the mouse is still captured; without this, the
        // cursor would stay hidden and locked after it.
        tracker_.track([] {
            kestrum::Screen::settings().cursorVisible = true;
            kestrum::Screen::settings().cursorLock = CursorLockMode::None;
        });
    }
    playAnnouncer(serverData_->gameMode());

    // The tokens are kept because these callbacks capture `this`: Dispose must remove them before
    // the object goes.
    onUpdateToken_ = backing_->onUpdate().add([this] { onUpdate(); });
    onDestroyToken_ = backing_->onDestroyed().add([this] { Dispose(); });
    // This event belongs to the class, not to one view, so it also brings updates of other games,
    // which the comparison drops.
    onUpdateDtxToken_ = GameController::onUpdateDtx().add([this](DetrixGame& game) {
        if (&game == game_) onUpdateDtx(game);
    });
    onDesyncToken_ =
        backing_->onDesync().add([this](DetrixGame& game, const ChecksumError& error,
                                        std::span<const Frame* const> frames) { onDesync(game, error, frames); });
    if (replayType_.isC()) {
        replayType_.unsafeGetC()->onMatchStarted(
            {game_->Session().config(), game_->runtimeConfig(), serverData_, localPlayerId_});
    }
    wireEvents();
    // Paired with the unregister call at the end of Dispose.
    gameEvents().register_(*game_, dailyQuestHandler_);
}

// Fills in the HUD's settings from the map, the mode and the server data, then builds and connects
// it. Without a GameWindow below the view it returns at once: hud_ stays null, and the weapon
// picker and the countdown sounds are not set up either.
void GameController::Init::buildHud() {
    const auto window = backing_->node().getComponentInChildren<GameWindow>(true);
    if (!window) return;
    killedByScreen_ = window->node().getComponentInChildren<KilledByScreen>(true);
    MatchHud::Settings settings;
    settings.mode = serverData_->gameMode();
    const auto& modes = gameMapData_->kestrumConfigureable().gameModes;
    settings.showConquestScoreUI = showsConquestScore(settings.mode, modes);
    settings.showLevels = matchSettings_.showLevels;
    settings.showBotIcons = matchSettings_.showBotIcons || ServerGameDataExts::showBotIcons(*serverData_);
    settings.hideMiniMap = gameMapData_->tutorialKestrumData.hideMinimapUI;
    settings.hideTeamScores = gameMapData_->tutorialKestrumData.hideTeamScoresUI;
    // A mode that the map does not configure leaves the minimap's zone and offset at their
    // defaults.
    if (const auto* mode = modes.find(settings.mode)) {
        const MapSize& size = mode->mapSize(serverData_->playersInTeam());
        settings.miniMapZone = {size.extents.x.asFloat(), size.extents.y.asFloat()};
        settings.miniMapOffset = {size.offset.x.asFloat(), size.offset.y.asFloat()};
    }
    // The map's own pictures where it has them; the HUD draws one from the colliders otherwise.
    if (const auto& extras = gameMapData_->extraData; extras && !extras->gameModeTextures.empty()) {
        const PlayersInTeam playersInTeam = serverData_->playersInTeam();
        settings.miniMapTextures = {extras->miniMapForTeam(Team::A, settings.mode, playersInTeam),
                                    extras->miniMapForTeam(Team::B, settings.mode, playersInTeam)};
    }
    // The pictures are swapped for a local player who is not among team A's users; in a match
    // without teams the setting keeps its default.
    if (const auto* teams = serverData_->asTeamBased())
        settings.swapHarvestImages = !teams->teamA().users.find(localPlayerId_);
    if (const auto& conquest = modes.conquest) settings.conquestOutposts = conquest.get().outposts.length();
    if (backing_->canvas) settings.canvasCamera = backing_->canvas->worldCamera;
    settings.mainCamera = camera_->camera();
    if (gameMapData_->basicData) settings.bakedMap = &gameMapData_->basicData->baked();
    hud_ = std::make_unique<MatchHud>(window, tracker_, *localPlayer_, viewport_, gameConfigAsset_, settings);
    // Several of these are plain pointers to objects that this controller owns, so they must live
    // as long as the HUD uses them. The three mapped values split screen_ into one flag for each
    // view.
    hud_->connect({.game = game_,
                   .players = playerController_.get(),
                   .localInput = localInput_.get(),
                   .parts = backing_->node().getComponent<MatchHudParts>(),
                   .itemTemplate = backing_->assets->itemOnSceneTemplate.get(),
                   .inGame = screen_.map([](Screen s) { return s == Screen::Game; }),
                   .scoreboardShown = screen_.map([](Screen s) { return s == Screen::Scoreboard; }),
                   .victoryShown = screen_.map([](Screen s) { return s == Screen::Victory; }),
                   .statsOpened = statsOpened_,
                   .catchingUpState = catchingUpState_,
                   .stats = detrixStatsQel_.get(),
                   .recording = replayType_.isC(),
                   .isReplay = isReplay(),
                   .useSinglePlayerUI = serverData_->useSinglePlayerUI(),
                   .rankIcon = matchSettings_.getIconForRank ? RankIcon(*matchSettings_.getIconForRank) : RankIcon(),
                   .tutorialOutpost = worldViews_->tutorialOutpost().get()});
    // The characters' plates rise no higher than under the top display, as the match's camera shows it.
    setPlateRoom([window, camera = camera_->camera()]() -> Option<Rect> {
        if (!window || !camera) return None;
        return some(window->roomUnderTopDisplay(*camera));
    });
    // The hook is global and would otherwise go on holding this match's window and camera.
    tracker_.track([] { setPlateRoom({}); });
    // The bar is switched on for Harvest and off for other modes; its fills start empty in either
    // case.
    if (const auto& bar = window->harvestBar; bar.panel) {
        bar.panel->setActive(settings.mode == GameMode::Harvest);
        for (const auto& fill : {bar.barA, bar.barB}) {
            if (fill) fill->setFillAmount(0);
        }
    }
    // The playground's weapon picker comes from the menus, which this layer does not include.
    const auto& makePicker = PlaygroundArmoryHook::factory();
    // The picker needs a registered factory and the playground map, and the null check on
    // basicData keeps a missing map from matching a missing playgroundMap.
    if (makePicker && gameConfigAsset_ && gameMapData_->basicData &&
        gameMapData_->basicData == gameConfigAsset_->playgroundMap) {
        // A map built from its source has no spawner views: the first weapon spawner of the match stands in.
        const Handle<SceneNode> holder = SceneNode::create("PlaygroundItemSpawner");
        holder->transform().setParent(&window->transform());
        const Handle<BakedDetrixObject> standIn = holder->addComponent<BakedDetrixObject>();
        DetrixGame* const match = game_;
        const auto firstSpawner = [standIn, match]() -> Handle<BakedDetrixObject> {
            if (const auto views = components::ItemSpawner::active().snapshot(); !views.empty()) return views.front();
            const Frame* current = match->Frames().Current;
            if (!current || !standIn) return nullptr;
            const auto& spawners = current->Global().itemSpawnerState;
            for (std::int32_t i = 0; i < static_cast<std::int32_t>(spawners.size()); ++i) {
                if (!spawners[i].isWeapon) continue;
                standIn->bakedInstanceId = i;
                return standIn;
            }
            return nullptr;
        };
        if (const auto picker = makePicker(Handle<SceneNode>(&window->node()), tracker_, *game_, firstSpawner))
            hud_->offerArmory(picker.get());
    }
    // The countdown's sounds and the overtime's announcement, outside the tutorial.
    if (settings.mode == GameMode::Tutorial) return;
    // `overtime` is the lambda's own memory of the last tick, hence `mutable`. The announcement
    // plays on the change from false to true and not on every second of overtime.
    timerSeconds_.subscribe(tracker_, [this, overtime = false](std::int32_t s) mutable {
        const Frame* f = game_->Frames().Current;
        if (!f) return;
        const bool ended = FrameExts::matchEnded(*f);
        // A match without a time limit does not count as being in overtime here.
        const bool inOvertime = f->inOvertime() && !ended && f->timeLimit().isSome();
        if (inOvertime && !overtime) GameplaySound::playIfSet(backing_->soundOvertime);
        overtime = inOvertime;
        if (!f->timeLimit() || ended) return;
        for (const auto& entry : backing_->soundsCountdown) {
            // An entry for second 10 without `inOvertime` sounds at 10 in regular time and stays
            // silent at 10 in overtime; one with the flag sounds in both.
            if (entry.atSecond == s && (entry.inOvertime || !f->inOvertime())) GameplaySound::playIfSet(entry.sound);
        }
    });
}

// This and the forwarders below check hud_ because it can be null: the player controller is given
// this object before the HUD is built, and a view without a GameWindow never gets one.
void GameController::Init::spawnForCharacter(std::uint32_t value, Vector2 position, IndicatorType type,
                                             const CharacterView& shownFor, EntityRefCharacter character) {
    if (hud_) hud_->spawnForCharacter(value, position, type, shownFor, character);
}

void GameController::Init::characterDamaged(const Character& character, float hp) {
    if (hud_) hud_->characterDamaged(character, hp);
}

void GameController::Init::addMessage(const KillMessage& message) {
    if (hud_) hud_->addMessage(message);
}

void GameController::Init::showKilledBy(const KilledByUser& killer, float seconds) {
    if (hud_) hud_->showKilledBy(killer, seconds);
}

void GameController::Init::showKilledByMob(Handle<MobDataAsset> mob, float seconds) {
    if (hud_) hud_->showKilledByMob(mob, seconds);
}

// None means that there is no heat to show, either because there is no HUD or because the tutorial
// hides the weapon's display.
Option<FillAndColor> GameController::Init::heatFillAndColor(const Character& character) const {
    if (!hud_ || gameMapData_->tutorialKestrumData.hideWeaponUI) return None;
    return hud_->heatFillAndColor(character);
}

// Builds the camera, vision, player controller and world views. The order follows the references
// passed along: the camera, the vision system and the input go into localPlayer_, which goes into
// playerController_. Missing match assets or templates throw, which ends the construction.
void GameController::Init::buildPlayerViews(const GameConfig& config) {
    if (!backing_->assets) fail<InvalidOperationException>("The game controller has no match assets.");
    const auto& assets = *backing_->assets;
    visionBinding_ = instantiate(required(assets.vision.get(), "vision"));
    visionSystem_ = std::make_unique<VisionSystem>(visionBinding_->visionMeshFiltersParent);
    // Both filters are given the same mesh, so one update by visionSystem_ shows in the two of
    // them.
    for (const auto& filter : {visionBinding_->visionMeshFilterAbove, visionBinding_->visionMeshFilterBottom}) {
        if (filter) filter->mesh = visionSystem_->mesh();
    }
    cameraRig_ = instantiate(required(assets.characterCamera.get(), "character camera"));
    camera_ = std::make_unique<CharacterCamera::Init>(cameraRig_);
    // Nothing is built past the play area, so the view stops at its edges.
    if (const auto* mode = gameMapData_->kestrumConfigureable().gameModes.find(serverData_->gameMode())) {
        const MapSize& size = mode->mapSize(serverData_->playersInTeam());
        const Vector2 extents{size.extents.x.asFloat(), size.extents.y.asFloat()},
            offset{size.offset.x.asFloat(), size.offset.y.asFloat()};
        // The extents are half sizes around the offset: extents (20, 30) with offset (5, 0) give x
        // from -15 to 25 and y from -30 to 30. Zero or negative extents set no bounds.
        if (extents.x > 0 && extents.y > 0) camera_->setBounds(some(Rect::minMax(offset - extents, offset + extents)));
    }
    cameraShakeController_ = std::make_unique<CameraShakeController>(
        camera_->cameraShaker(), camera_->maxCameraShakeDistance(), viewport_, tracker_);
    // The developer's switch turns the front camera off, to measure the rest alone.
    RenderingSwitches::enableMainCamera().subscribe(tracker_, [front = camera_->camera()](bool on) {
        if (front) front->setEnabled(on);
    });
    if (const auto* scheme = dynamic_cast<const LocalInputSO::Init*>(localInput_.get());
        scheme && scheme->maybeTouchInput() && backing_->canvas)
        scheme->maybeTouchInput()->setCamera(backing_->canvas->worldCamera);
    // The followed character stays clear of the on-screen controls, past the map's edge if need be.
    camera_->setCoveredOnScreen([input = std::weak_ptr<ILocalInput>(localInput_)] {
        const auto scheme = input.lock();
        return scheme ? scheme->coveredOnScreen() : std::vector<Rect>();
    });
    // And so, where it can, do the other characters, the bases, the pick-ups and the lessons' goals.
    camera_->setKeptInSight([](const CharacterView& followed, Rect near) {
        return KeptInSight::shownBesides(followed.binding(), some(near));
    });
    RenderingSwitches::easeClearOfControls().subscribe(tracker_, [this](bool on) { camera_->setEasing(on); });
    localPlayer_ = std::make_unique<LocalPlayerData>(localPlayerId_, *camera_, *visionSystem_, *localInput_);
    localPlayer_->characterOrPlayerToSpectate().subscribe(tracker_, [this](const LocalPlayerData::SpectateTarget& t) {
        if (log_.isDebug()) log_.debug(format("Local player spectate target changed to: {0}.", t));
    });
    // Makes up for a config without baked particles, as the player controller and the match
    // effects below both dereference the pointer.
    if (!pooledParticlesController_) {
        pooledParticlesController_ = std::make_unique<PooledParticlesController>(BakedParticlesSO::Init({}));
    }
    // Positional sounds are heard from what the local camera shows, until the match's view goes.
    SoundSystem::create(viewport_, config.debugDraw);
    tracker_.track([this] {
        log_.debug("Disposing sound system");
        SoundSystem::instance().dispose();
    });
    const auto& deployment = gameMapData_->kestrumConfigureable().deployment;
    const PlayerController::VisionParameters vision{deployment.groundY.asFloat(), deployment.y.asFloat(),
                                                    FP(deployment.cameraYPosition).asFloat()};
    // Takes `*this` among its dependencies although hud_ does not exist yet, so calls back into
    // this object must cope with a missing HUD.
    playerController_ = std::make_unique<PlayerController>(
        *game_, *localPlayer_, viewport_, vision,
        PlayerController::Dependencies{*pooledParticlesController_, *cameraShakeController_, *this, gameConfigAsset_,
                                       camera_->camera(), isReplay()});
    killEffects_ = std::make_unique<KillEffectsController::Init>(backing_->killEffectsController, *localPlayer_);
    // The channel keeps this function and calls it later, so the frame is fetched on each call;
    // before the first frame the answer is an empty list.
    MatchChannel::watchPlayers([this, front = camera_->camera()] {
        const Frame* f = game_->Frames().Current;
        if (!f) return JsonNode(JsonList{});
        Option<Vector2> crosshair;
        const auto& shown = playerController_->crosshair().value();
        // The crosshair's position is sent while its node is active in the hierarchy; a hidden one
        // is left out.
        if (shown && shown.unsafeGet().crosshair && shown.unsafeGet().crosshair->things->node().activeInHierarchy())
            crosshair = some(shown.unsafeGet().crosshair->position());
        return MatchChannel::playersOf(*f, localPlayerId_, front.get(), crosshair);
    });
    MatchChannel::watchMarks([front = camera_->camera()] { return ChannelMark::shownBy(front.get()); });
    // The two functions are registered globally and the first captures `this`, so they are
    // replaced with empty ones when the match is disposed.
    tracker_.track([] {
        MatchChannel::watchPlayers({});
        MatchChannel::watchMarks({});
    });
    worldViews_ = std::make_unique<WorldViews>(worldViewsInit());
    worldViews_->wireEvents(
        *game_, {.localTeam = [this]() -> Option<Team> {
                     const Frame* f = game_->Frames().Current;
                     const Character* c = f ? f->findCharacterById(localPlayerId_) : nullptr;
                     return c && c->team.isSome() ? some(c->team.value()) : Option<Team>();
                 },
                 .localInput = localInput_.get(),
                 .isReplay = isReplay(),
                 .highlight = [this](UIElement elements) { setUIElementsHighlight(elements); },
                 .onAnalyticsStep =
                     [this](const std::string& step) {
                         if (matchSettings_.analytics)
                             matchSettings_.analytics->logEvent(GameEvent::TutorialStep{gameMapData_->basicData, step});
                     }});
    // MatchEffects takes the asset by reference, so without one the match runs with matchEffects_
    // left null.
    if (gameConfigAsset_) {
        matchEffects_ = std::make_unique<MatchEffects>(*game_, *pooledParticlesController_, *cameraShakeController_,
                                                       *gameConfigAsset_);
    }
}

// False also when there is no frame yet, or when the local player has no character or no team.
bool GameController::Init::isMyTeam(Team team) const {
    const Frame* current = game_->Frames().Current;
    const Character* mine = current ? current->findCharacterById(localPlayerId_) : nullptr;
    return mine && mine->team.isSome() && mine->team.value() == team;
}

// The subscriptions are kept in handlers_, because Dispose resets them to stop listening. Most
// events go straight to a method of the player controller; the match's end and the two weapon
// events need a step of their own.
void GameController::Init::wireEvents() {
    using detrix::OnRaisedFromGame;
    // Handlers hear every game of the process; only this match's reach its views.
    const auto mine = [this](IDeterministicGame& game) {
        return !disposed_ && &game == static_cast<IDeterministicGame*>(game_);
    };
    // The event type is deduced from the handler's parameter, so forwarding another event takes
    // one more toPlayers line. `.get()` is needed because unique_ptr has no ->* operator.
    const auto toPlayers = [this, mine]<class Event>(void (PlayerController::*handler)(const Event&)) {
        handlers_.push_back(OnRaisedFromGame<Event>([this, mine, handler](const Event& event, IDeterministicGame& g) {
            if (mine(g)) (playerController_.get()->*handler)(event);
        }));
    };
    toPlayers(&PlayerController::onCharacterDeath);
    // Handled by this controller itself, as the result and the finish screen are its concern; the
    // game is converted back to the type that onMatchEnd compares with game_.
    handlers_.push_back(
        OnRaisedFromGame<EventMatchEnded>([this, mine](const EventMatchEnded& e, IDeterministicGame& g) {
            if (mine(g)) onMatchEnd(e, IDeterministicGameExts::dtx(g));
        }));
    toPlayers(&PlayerController::onSpawn);
    toPlayers(&PlayerController::onDestroy);
    handlers_.push_back(
        OnRaisedFromGame<EventReloadWeapon>([this, mine](const EventReloadWeapon& e, IDeterministicGame& g) {
            // A shooter need not be a character; events from other shooters are dropped, and the
            // player controller is given just the character.
            if (const auto shooter = e.shooter.characterShooterOut(); shooter && mine(g))
                playerController_->onReloadWeapon(shooter.get().character);
        }));
    toPlayers(&PlayerController::onShootingEmptyClip);
    toPlayers(&PlayerController::onSimpleCharacterEvent);
    toPlayers(&PlayerController::onWeaponWait);
    toPlayers(&PlayerController::onCharacterDamage);
    toPlayers(&PlayerController::onAbilityFireWeapon);
    toPlayers(&PlayerController::onCharacterHitInvincible);
    toPlayers(&PlayerController::onDamageIndicator);
    toPlayers(&PlayerController::onMeleeAttackHit);
    toPlayers(&PlayerController::onCharacterHeal);
    toPlayers(&PlayerController::onCharacterGainArmor);
    toPlayers(&PlayerController::onCharacterLand);
    toPlayers(&PlayerController::onCharacterEffect);
    toPlayers(&PlayerController::onCharacterAbility);
    toPlayers(&PlayerController::onAmmoPickup);
    handlers_.push_back(
        OnRaisedFromGame<EventWeaponShot>([this, mine](const EventWeaponShot& e, IDeterministicGame& g) {
            // The same filter as for reloading: shots by something other than a character are not
            // passed on.
            if (const auto shooter = e.shooter.characterShooterOut(); shooter && mine(g))
                playerController_->onShot(shooter.get().character);
        }));
}

void GameController::Init::playAnnouncer(GameMode mode) const {
    const GameController& c = *backing_;
    const auto sound = [&]() -> Handle<GameplaySound> {
        switch (mode) {
            case GameMode::Deathmatch: return c.soundDeathMatch;
            case GameMode::BombingRun: return c.soundDeliverBombToEnemyBase;
            case GameMode::CaptureTheFlag: return c.soundCaptureEnemyFlag;
            case GameMode::Payload: return c.soundDeliverThePayload;
            // This mode has no announcement; playIfSet is handed the null handle, as it is for a
            // sound that the view leaves unset.
            case GameMode::Defender: return nullptr;
            case GameMode::Tutorial: return c.soundTutorial;
            case GameMode::Harvest: return c.soundHarvest;
            case GameMode::TeamDeathmatch: return c.soundTeamDeathMatch;
            case GameMode::Conquest: return c.soundConquest;
        }
        // Reached just for a value outside the modes listed above; it is treated like a mode
        // without a sound.
        return nullptr;
    }();
    GameplaySound::playIfSet(sound);
}

// Called by the destructor and by the view's destroyed event, whichever comes first; the flag
// makes the second call return. It is set before the rest, so that simulation events arriving
// during the teardown are already ignored.
void GameController::Init::Dispose() {
    if (disposed_) return;
    disposed_ = true;
    log_.debug("Disposing of GameController");
    if (playerController_) playerController_->Dispose();
    if (resolutionAdjuster_) resolutionAdjuster_->resetResolution();
    if (detrixStatsQel_) detrixStatsQel_->Dispose();
    // Runs the clean-ups tracked during construction, too: the cursor, the plate room, the
    // channel's functions and the sound system.
    tracker_.Dispose();
    if (backing_ && backing_->replayControls) backing_->replayControls->node().setActive(false);
    if (killedByScreen_) killedByScreen_->node().setActive(false);
    // The view may already be gone when the destructor leads here, and its events with it, so
    // there is nothing left to remove then.
    if (backing_) {
        backing_->onUpdate().remove(onUpdateToken_);
        backing_->onDestroyed().remove(onDestroyToken_);
        backing_->onDesync().remove(onDesyncToken_);
    }
    // Outside the check above because this event is the class's own and outlives the view.
    GameController::onUpdateDtx().remove(onUpdateDtxToken_);
    for (auto& handler : handlers_) handler.reset();
    gameEvents().unregister(*game_);
}

} // namespace game
