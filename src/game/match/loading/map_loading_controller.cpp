/*
 * Takes a match from its configuration to the running game behind a loading screen.
 * loadMapAndLaunchGame() opens the loading scene and starts an Init, whose start() shows the
 * screen piece by piece and then loads the map beside it. The per-frame update reports progress
 * and, once every card has its map or time is up, lets the session be created. The controller, a
 * count of its updates and the unloading of the screen follow, chained by promises. One session at
 * a time is kept in lastSession(). Callbacks mostly hold weak pointers, so they do not keep a
 * dropped launch alive.
 */
#include "game/match/loading/map_loading_controller.h"

#include <cmath>
#include <deque>

#include "game/binding/conversions.h"
#include "game/input/local_input.h"
#include "game/match/controller/game_controller.h"
#include "game/match/hud/minimap_picture.h"
#include "game/match/loading/game_map_data.h"
#include "game/match/loading/held_frame.h"
#include "game/match/loading/match_preparation.h"
#include "game/match/session/detrix_runner.h"
#include "game/match/session/match_channel.h"
#include "platform/engine/content/resources.h"
#include "platform/engine/loop/time.h"
#include "platform/engine/render/graphics.h"
#include "platform/engine/scene/scene.h"
#include "progression/data/assets/game_config_asset.h"
#include "progression/data/assets/map_asset.h"
#include "reactive/log/log.h"
#include "sim/data/assets/character_data.h"
#include "sim/data/assets/game_config.h"
#include "sim/maps/baked_map.h"
#include "sim/state/frame.h"
#include "sim/systems/commands.h"
#include "sim/systems/detrix_game.h"
#include "toolkit/async/async.h"
#include "toolkit/input/flash_window.h"
#include "toolkit/loading/scene_pictures.h"
#include "toolkit/loading/scene_steps.h"
#include "toolkit/nodes/node_exts.h"

namespace game {
namespace {

vrk::ILog& defaultLog() { return vrk::Log::d(); }

const std::string& sceneNameOf(const IDetrixSessionConfig& cfg) { return cfg.map()->Settings().scene; }

std::string sceneText(std::string_view name) { return format("SceneName({0})", name); }

/// The share of the map's load shown while its sounds are made after its scene.
constexpr float soundsShare = 0.95f;

/// Seconds rounded to whole milliseconds, as the waits count them.
vrk::Duration roundedToMillis(double seconds) {
    return vrk::Duration(static_cast<std::int32_t>(std::lround(seconds * 1000)));
}

/// The on-screen controls stay off while the loading screen is up.
void disableUI(const DetrixSession& session, bool disable) {
    // The switch counts, so each increase needs its decrease: onEveryoneLoadedMap() makes the
    // first and the end of unloadLoadingScreen() the second. A session without local input, or
    // with another kind, is passed over.
    if (const auto* input = dynamic_cast<const ILocalInput*>(session.localInput().get()))
        disable ? input->disableUI().increase() : input->disableUI().decrease();
}

/// Tells the launch's owner, a frame later, that the match cannot be built: nothing would take the player off the
/// loading screen otherwise. The frame's wait lets the failing step unwind before the owner tears the session down.
/// A match left meanwhile (a lost relay restarts the game itself) or followed by another is no longer the owner's.
void reportLoadFailure(const MatchSettings& settings, const std::shared_ptr<DetrixSession>& session, std::string why) {
    if (!settings.onLoadFailed) return;
    vrk::ASync::NextFrame(
        [failed = settings.onLoadFailed, weak = std::weak_ptr<DetrixSession>(session), why = std::move(why)] {
            const auto& last = MapLoadingController::lastSession();
            const auto alive = weak.lock();
            // The weak pointer is empty when the session is gone, and the comparison fails when
            // another launch has replaced it, so the handler runs only for a session that is still
            // the current one.
            if (!alive || !last || last.get() != alive) return;
            (*failed)(why);
        });
}

/// The composition of a side, or none when the match has no such side.
const ServerTeamComposition* sideOf(const IServerGameData& data, Team team) {
    if (const auto* teams = data.asTeamBased()) return team == Team::A ? &teams->teamA() : &teams->teamB();
    return nullptr;
}

/// From the next frame on, takes the first of `steps` once a frame until it says it is done, and then the next; those
/// not done yet stay in `steps`.
void inFramesOfTheirOwn(std::shared_ptr<std::deque<std::function<bool()>>> steps) {
    vrk::ASync::NextFrame([steps] {
        vrk::ASync::EveryFrame([steps] {
            if (steps->empty()) return false;
            // A step leaves the deque only after it has returned true, so one that is still
            // running or wants more frames keeps the deque from being empty. start() keeps the
            // same deque in partsLeft_.
            if (steps->front()()) steps->pop_front();
            return !steps->empty();
        });
    });
}

/// The sounds that the match of the last session made ahead.
std::shared_ptr<MatchPreparation::Sounds>& matchSounds() {
    // unloadLoadingScreen() hands the sounds over here and disposeLastSession() drops them, so
    // they stay for the match they were made for. The heap object behind the reference is never
    // deleted, so nothing is destroyed at program exit.
    static auto& sounds = *new std::shared_ptr<MatchPreparation::Sounds>();
    return sounds;
}

} // namespace

std::string MapLoadingController::PerformanceStabilizationProgress::ToString() const {
    return "PerformanceStabilizationProgress(frame: " + toText(frame) + ", outOf: " + toText(outOf) + ")";
}

void MapLoadingController::awake() { setActive(true); }

// Init has no frame callback of its own; start() subscribes it to this signal, which drives its
// update().
void MapLoadingController::update() { onUpdate_.emit(); }

void MapLoadingController::setActive(bool active) const {
    if (enemyTeam) enemyTeam->node().setActive(active);
    if (yourTeam) yourTeam->node().setActive(active);
    if (mapNameLabel) mapNameLabel->node().setActive(active);
    if (gameModeLabel) gameModeLabel->node().setActive(active);
    if (miniMapRect) miniMapRect->node().setActive(active);
}

// Fits the picture to the parent's full width and moves the gradients by half of the height left
// over. A 480 by 270 sprite in a 1600 by 1200 area becomes 900 high, which gives a gap of 150 on
// each side. A picture taller than the area gives a gap of 0.
void MapLoadingController::setMiniMapSpriteAndGradients(Handle<Sprite> newSprite) const {
    if (!newSprite) {
        defaultLog().error(format("{0} is null", "newSprite"));
        return;
    }
    const Rect sprite = newSprite->rect();
    const Rect area = parent->rect();
    const float fittedHeight = area.width / (sprite.width / sprite.height);
    const float gap = area.height > fittedHeight ? (area.height - fittedHeight) * 0.5f : 0;
    if (blurTexture) blurTexture->setSprite(newSprite);
    if (gradientFull) gradientFull->setActive(true);
    if (gradientTop) gradientTop->setAnchoredPosition({0, -gap});
    if (gradientBottom) gradientBottom->setAnchoredPosition({0, gap});
    if (miniMapRect) miniMapRect->setSizeDelta({area.width, fittedHeight});
}

Option<std::shared_ptr<DetrixSession>>& MapLoadingController::lastSession() {
    static auto& session = *new Option<std::shared_ptr<DetrixSession>>();
    return session;
}

// The future completes with the launch when its game has started, or with an error when the
// loading scene or its controller is not found. A launch that is dropped before its game starts
// leaves it uncompleted.
Future<Either<ErrorMsg, std::shared_ptr<MapLoadingController::Init>>> MapLoadingController::loadMapAndLaunchGame(
    IDetrixSessionConfig::Ptr cfg, MatchSettings settings, Handle<GameConfigAsset> gameConfig) {
    using Result = Either<ErrorMsg, std::shared_ptr<Init>>;
    if (defaultLog().isDebug()) defaultLog().debug(format("Loading map loader scene: {0}.", SCENE_NAME));
    Promise<Result> promise;
    const auto future = Future<Result>::async(promise);
    // The screen left is read once it is drawn, for the loading screen to come in over, and only then goes.
    HeldFrame::holdThen([promise, cfg, settings, gameConfig] {
        SceneManager::loadScene(SCENE_NAME, LoadSceneMode::Single);
        vrk::ASync::NextFrame([promise, cfg, settings, gameConfig] {
            const auto scene = SceneManager::findScene(SCENE_NAME);
            const auto found = scene ? vrk::SceneExts::findComponentOnRootSceneNodes<MapLoadingController>(*scene)
                                     : Either<ErrorMsg, Handle<MapLoadingController>>(
                                           ErrorMsg(format("There is no loaded scene '{0}'", SCENE_NAME)));
            if (found.isLeft()) {
                promise.complete(Result(found.unsafeGetLeft()));
                return;
            }
            const auto init = std::make_shared<Init>(found.unsafeGetRight(), cfg, settings, gameConfig);
            found.unsafeGetRight()->own(init);
            // start() calls weak_from_this(), which works only once a shared_ptr owns the object,
            // so this work cannot move into the constructor.
            init->start();
            // Weakly: its own future must not keep a launch alive whose game never starts.
            init->gameStartedFuture().onComplete([promise, weak = std::weak_ptr<Init>(init)](const Unit&) {
                if (const auto held = weak.lock()) promise.complete(Result(held));
            });
        });
    });
    return future;
}

void MapLoadingController::loadMapAndLaunchGameAndLog(IDetrixSessionConfig::Ptr cfg, MatchSettings settings) {
    KestrumDB::Init();
    const auto configs = KestrumDB::AllOf<GameConfigAsset>();
    const auto scene = sceneNameOf(*cfg);
    loadMapAndLaunchGame(cfg, std::move(settings), configs.empty() ? nullptr : configs.front())
        .onComplete([scene](const Either<ErrorMsg, std::shared_ptr<Init>>& result) {
            if (result.isLeft()) {
                defaultLog().error(
                    format("Can't load map '{0}' and launch session: {1}!", scene, result.unsafeGetLeft()));
            } else if (defaultLog().isDebug()) {
                defaultLog().debug(format("Map '{0}' loaded and game started.", scene));
            }
        });
}

// The old session is disposed of before the new one is built, so the two do not run side by side.
std::shared_ptr<DetrixSession> MapLoadingController::createSession(const IDetrixSessionConfig::Ptr& cfg,
                                                                   const LocalInputFactory& makeLocalInput) {
    disposeLastSession();
    auto session = std::make_shared<DetrixSession>(cfg, makeLocalInput);
    lastSession() = some(session);
    return session;
}

void MapLoadingController::disposeLastSession() {
    if (auto& last = lastSession()) {
        const auto session = last.get();
        try {
            // The controller goes before the session whose game it works on. The session holds it
            // weakly, so one that has already gone is skipped.
            if (const auto& controller = session->gameControllerRef) {
                if (const auto alive = controller.get().lock()) {
                    if (auto* init = dynamic_cast<const GameController::Init*>(alive.get()))
                        const_cast<GameController::Init*>(init)->Dispose();
                }
            }
            session->Dispose();
        } catch (...) {
            defaultLog().error("Disposing of the last session failed", std::current_exception());
        }
    }
    // Outside the try block, so a failed disposal still clears the slot for the next launch.
    lastSession() = None;
    matchSounds() = nullptr;
}

Future<std::shared_ptr<GameController::Init>> MapLoadingController::initGameController(
    Handle<GameController> gameControllerTemplate, const GameConfig& config,
    const std::shared_ptr<DetrixSession>& session, const MatchSettings& settings, Handle<GameMapData> gameMapData,
    bool online, IServerGameData::Ptr serverData, ReplayType replayType) {
    // Capturing the reference with [=] would copy the whole config into the callback, so a pointer
    // is taken instead. The config therefore has to outlive the wait for the session's game.
    const GameConfig* simulationConfig = &config;
    const std::weak_ptr<DetrixSession> weakSession = session;
    return session->detrix().map([=](DetrixGame* game) -> std::shared_ptr<GameController::Init> {
        const auto alive = weakSession.lock();
        if (!alive) fail<InvalidOperationException>("The session ended before its game controller was built.");
        if (defaultLog().isDebug()) defaultLog().debug("Creating game controller");
        Handle<GameController> component;
        std::shared_ptr<GameController::Init> init;
        try {
            // Checked inside the try block so that a missing template is logged and reported in
            // the same way as a failed build.
            if (!gameControllerTemplate) fail<InvalidOperationException>("The game controller's template is missing.");
            component = instantiate(gameControllerTemplate);
            init = std::make_shared<GameController::Init>(component, *simulationConfig, gameMapData,
                                                          alive->localInput(), alive->userId(), *game, settings, online,
                                                          serverData, replayType);
        } catch (...) {
            defaultLog().error("Building the game controller failed", std::current_exception());
            // A half-built controller would stay the only one, and the next match's would destroy itself.
            if (component) destroy(Handle<Object>(Handle<SceneNode>(component->node())));
            reportLoadFailure(settings, alive, exceptionMessage(std::current_exception()));
            throw;
        }
        // The component owns the controller's runtime part; the session gets a weak pointer,
        // through which disposeLastSession() finds it.
        component->own(init);
        alive->gameControllerRef = some(std::weak_ptr<const ISessionGameController>(init));
        if (defaultLog().isDebug()) defaultLog().debug("Game controller created");
        return init;
    });
}

// The short way for a map whose scene is already there: no loading screen, no waiting for other
// players and no count of updates. The session is made at once and its controller as soon as the
// game exists.
Future<std::shared_ptr<GameController::Init>> MapLoadingController::launchSessionWithAlreadyLoadedMap(
    const IDetrixSessionConfig::Ptr& cfg, const DetrixSessionDependenciesSO& dependencies,
    const MatchSettings& settings, Handle<GameMapData> gameMapData) {
    const auto session = createSession(cfg, localInputFactory(dependencies, settings.localInputArgs));
    const auto& extras = MapExts::extras(cfg->map()->Settings());
    return initGameController(dependencies.gameController.get(), *extras.kestrumConfigureable.gameConfig, session,
                              settings, gameMapData, cfg->online(), cfg->serverData(), cfg->replayType());
}

// Only stores its arguments and pairs each promise with its future. What needs a weak pointer to
// this object waits for start().
MapLoadingController::Init::Init(Handle<MapLoadingController> backing, IDetrixSessionConfig::Ptr cfg,
                                 MatchSettings settings, Handle<GameConfigAsset> gameConfig)
    : backing_(backing),
      cfg_(std::move(cfg)),
      settings_(std::move(settings)),
      cardsConfig_(gameConfig),
      everyoneLoadedMap_(Future<Unit>::async(everyoneLoadedMapP_)),
      detrixSessionFuture_(Future<std::shared_ptr<DetrixSession>>::async(detrixSessionP_)),
      gameControllerFuture_(Future<std::shared_ptr<GameController::Init>>::async(gameControllerP_)),
      gameStartedFuture_(Future<Unit>::async(gameStartedP_)),
      log_(vrk::ScopedLogExts::withScope(defaultLog(), "MapLoadingController")) {}

// Prefers the pictures supplied with the map and otherwise draws one from the baked map. In the
// second case, a mode that the map does not list, a missing parent or an empty size leaves the
// screen without a new picture.
void MapLoadingController::Init::showMiniMap(const IServerGameData& serverData) {
    if (mapExtraAsset_ && !mapExtraAsset_->gameModeTextures.empty()) {
        backing_->setMiniMapSpriteAndGradients(
            mapExtraAsset_->miniMapForTeam(myTeam_, serverData.gameMode(), serverData.playersInTeam()));
        return;
    }
    const MapAsset& map = *cfg_->map();
    const auto* mode = MapExts::extras(map.Settings()).kestrumConfigureable.gameModes.find(serverData.gameMode());
    if (!mode || !backing_->parent) return;
    const MapSize& size = mode->mapSize(serverData.playersInTeam());
    const Vector2 extents{size.extents.x.asFloat(), size.extents.y.asFloat()};
    if (extents.x <= 0 || extents.y <= 0) return;
    // The blur copies the picture into a texture of its own, so a small picture serves and is destroyed at once.
    constexpr int width = 480;
    // The height follows the map's proportions: extents of 40 by 22.5 give 480 * 22.5 / 40 = 270.
    // The clamp keeps a very flat map at one row at least and a very tall one at 1024.
    const int height = std::clamp(static_cast<int>(std::lround(width * extents.y / extents.x)), 1, 1024);
    MiniMapPictureStyle style;
    style.background = {0.15f, 0.13f, 0.27f, 1};
    style.solid = {0.72f, 0.7f, 0.88f, 1};
    style.oneWay = {0.6f, 0.58f, 0.8f, 1};
    const auto drawn =
        miniMapSprite(map.baked(), extents, {size.offset.x.asFloat(), size.offset.y.asFloat()}, width, height, style);
    backing_->setMiniMapSpriteAndGradients(drawn);
    // Asked for while the sprite still exists, because the sprite is destroyed before its texture.
    const auto texture = drawn->texture();
    destroy(drawn);
    if (texture) destroy(texture);
}

// Sets up the state that update() reads, hides the parts, plays the intro over the held frame and
// queues the steps that bring the parts in. The map's load waits for both the intro's end and the
// last of those steps.
void MapLoadingController::Init::start() {
    MatchChannel::loading();
    const bool flashed = FlashWindow::instance().Flash();
    if (log_.isDebug()) log_.debug(format("Flash window returned {0}", flashed));
    const Map& map = cfg_->map()->Settings();
    mapExtraAsset_ = cfg_->map()->extrasAsset();
    const IServerGameData& serverData = *cfg_->serverData();
    if (backing_->gameModeLabel)
        backing_->gameModeLabel->setText(detrix_bind::GameModeExts::asString(serverData.gameMode()));
    if (backing_->mapNameLabel && mapExtraAsset_) backing_->mapNameLabel->setText(mapExtraAsset_->mapName);

    const std::weak_ptr<Init> weak = weak_from_this();
    backing_->onUpdate().add([weak] {
        if (const auto self = weak.lock()) self->update();
    });
    loadingStartedAt_ = Time::realtimeSinceStartup();
    soundsAside_.emplace();
    // Held until unloadLoadingScreen() resets it. The picture work below is told to stop when this
    // is empty, so it has to be set first, or that work would be told to stop at once.
    covered_.emplace();
    apart_.emplace();
    MatchPreparation::preparePictures([weak] {
        const auto self = weak.lock();
        return !self || self->gameStartedFuture_.isCompleted() || !self->covered_;
    });
    // The map's own config gives the loading times and the simulation's settings; the cards use
    // cardsConfig_, which came from the caller.
    config_ = GetKestrumAsset(&*MapExts::extras(map).kestrumConfigureable.gameConfig);
    GameMapData::launchLocalSessionUponMapLoad() = false;

    const QGuid localUser = cfg_->localPlayer().userId;
    // Only team B is searched, so a local user found in neither team counts as team A.
    if (const auto* teams = serverData.asTeamBased())
        myTeam_ = teams->teamB().users.find(localUser) ? Team::B : Team::A;
    useSinglePlayerUI_ = serverData.useSinglePlayerUI();
    showBotIcons_ = ServerGameDataExts::showBotIcons(serverData);

    // The held frame covers the whole screen in this frame, so the parts under it are not seen yet.
    backing_->setActive(false);
    if (backing_->backdrop) backing_->backdrop->setActive(false);
    if (backing_->playerDisplayOnePlayer) backing_->playerDisplayOnePlayer->node().setActive(false);
    const auto intro = useSinglePlayerUI_ ? backing_->animationInOnePlayer : backing_->animationIn;
    if (backing_->fade) HeldFrame::showOn(*backing_->fade);
    if (backing_->director && intro) backing_->director->play(intro);
    partsLeft_ = std::make_shared<std::deque<std::function<bool()>>>(showParts());
    inFramesOfTheirOwn(partsLeft_);

    const double introSeconds = intro ? intro->duration() : 0;
    const std::string sceneName = map.scene;
    vrk::ASync::WithDelay(roundedToMillis(introSeconds), [weak, sceneName] {
        const auto self = weak.lock();
        if (!self) return;
        // Faded out with the intro.
        if (self->backing_->fade) self->backing_->fade->setTexture(nullptr);
        // This follows the image's dropping of the texture, because release() destroys it.
        HeldFrame::release();
        // The parts' steps start the making of the sounds that the map waits for; only frames slower than the intro
        // outlast them.
        vrk::ASync::EveryFrame([weak, sceneName] {
            const auto alive = weak.lock();
            if (!alive) return false;
            if (!alive->partsShown()) return true;
            alive->loadMap(sceneName);
            return false;
        });
    });

    // These two links carry the launch on: update() completes the first promise, and
    // onEveryoneLoadedMap() the second, a frame after it has made the session.
    everyoneLoadedMap_.onComplete([weak](const Unit&) {
        if (const auto self = weak.lock()) self->onEveryoneLoadedMap();
    });
    detrixSessionFuture_.onComplete([weak](const std::shared_ptr<DetrixSession>& session) {
        if (const auto self = weak.lock()) self->onSessionCreated(session);
    });
}

// Lists the screen's parts in the order in which they appear, each a function that returns true
// when finished. The order matters: the cards must exist before their glyphs are made and before
// listsHidden_ is read.
std::deque<std::function<bool()>> MapLoadingController::Init::showParts() {
    const std::weak_ptr<Init> weak = weak_from_this();
    // Wraps a step that finishes in one frame. It answers true even when the screen has gone, so
    // the queue still empties. The step is a plain function pointer and cannot capture, so it gets
    // the launch as its argument.
    const auto part = [weak](void (*take)(Init&)) -> std::function<bool()> {
        return [weak, take] {
            const auto self = weak.lock();
            if (self && self->backing_) take(*self);
            return true;
        };
    };
    // The cards' texts too, which the screen's update builds in the frame after their step.
    const auto glyphs = [weak, make = vrk::SceneSteps::glyphs(vrk::ScenePictures::stepBudget)] {
        // Unlike the other steps this one may take several frames, as it returns what the glyph
        // maker says. A screen that has gone counts as done, or the queue would never empty.
        const auto self = weak.lock();
        return !self || !self->backing_ || make(self->backing_->node().scene());
    };
    return {
        // With the first page of the atlas that its pictures take.
        part([](Init& self) {
            if (self.backing_->backdrop) self.backing_->backdrop->setActive(true);
        }),
        // The characters' animations are read in this step, 14 ms.
        part([](Init& self) { self.buildCards(); }),
        // The match view's template is read in this step, 12 ms.
        part([](Init& self) {
            // getProgress() treats a missing sounds_ as nothing to wait for, so it has to be set
            // before the map's load can finish. It is, because loadMap() starts after the last of
            // these steps.
            if (self.backing_->dependencies)
                self.sounds_ = MatchPreparation::prepareSounds(*self.backing_->dependencies);
        }),
        part([](Init& self) {
            self.showMiniMap(*self.cfg_->serverData());
            if (self.backing_->miniMapRect) self.backing_->miniMapRect->node().setActive(true);
        }),
        // The title's and the cards' glyphs took 4 to 9 ms of the frames that showed them.
        glyphs,
        part([](Init& self) {
            for (const auto& label : {self.backing_->mapNameLabel, self.backing_->gameModeLabel}) {
                if (label) label->node().setActive(true);
            }
        }),
        // The lists slide in from beyond the screen's sides, so they are not seen before this step.
        part([](Init& self) {
            if (!self.listsHidden_) {
                for (const auto& list : {self.backing_->enemyTeam, self.backing_->yourTeam}) {
                    if (list) list->node().setActive(true);
                }
            }
            if (self.backing_->playerDisplayOnePlayer) self.backing_->playerDisplayOnePlayer->node().setActive(true);
        }),
    };
}

// With the single-player screen, the local player's card is filled in when the match has teams or
// shows bot icons; otherwise the card's children are hidden and your list moves into it. Without
// that screen the two lists stand alone.
void MapLoadingController::Init::buildCards() {
    const IServerGameData& serverData = *cfg_->serverData();
    const QGuid localUser = cfg_->localPlayer().userId;
    const auto& configs = CharacterAnimationConfig::db();
    const bool teamBased = serverData.isTeamBased();
    if (useSinglePlayerUI_) {
        const auto card = backing_->playerDisplayOnePlayer;
        if (teamBased || showBotIcons_) {
            const ServerCharacterData* entry = serverData.tryCharacter(localUser);
            const auto character =
                entry ? GetKestrumAsset(entry->skinnedCharacter.character.instance()) : Handle<CharacterDataAsset>();
            const CharacterAnimationConfig* config = character ? configs.find(character) : nullptr;
            if (entry && config && card && cardsConfig_) {
                card->init(*entry, *config, settings_.getIconForRank, true, settings_.showLevels, *cardsConfig_,
                           settings_.showBotIcons || showBotIcons_);
            }
            // The card shows the one player, so the lists would only repeat it.
            listsHidden_ = true;
        } else if (card) {
            for (const auto& child : card->node().children()) child->setActive(false);
            // Moved in after the children were switched off, so the list is not switched off with
            // them.
            if (backing_->yourTeam) {
                backing_->yourTeam->node().setParent(Handle<SceneNode>(card->node()), false);
                // It keeps its place among the lists otherwise, beside the card.
                RectTransform::ensureOn(backing_->yourTeam->node()).setAnchoredPosition({0, 0});
            }
        }
    }
    // Both lists are built even when they stay hidden, because update() reads the players'
    // progress from their bars.
    enemyTeam_ =
        std::make_unique<MapLoadingTeam::Init>(cardsConfig_, backing_->enemyTeam, configs, settings_.getIconForRank,
                                               settings_.showLevels, settings_.showBotIcons);
    yourTeam_ =
        std::make_unique<MapLoadingTeam::Init>(cardsConfig_, backing_->yourTeam, configs, settings_.getIconForRank,
                                               settings_.showLevels, settings_.showBotIcons);
}

// Additive, so that the loading scene stays up while the map comes in. Setting mapLoadingFuture_
// is what lets getProgress() rise above 0.
void MapLoadingController::Init::loadMap(const std::string& sceneName) {
    const auto operation = SceneManager::loadSceneAsync(sceneName, LoadSceneMode::Additive);
    mapLoadingFuture_ = some(operation);
    const std::weak_ptr<Init> weak = weak_from_this();
    vrk::ASync::EveryFrame([weak, operation, sceneName] {
        if (!operation->isDone()) return true;
        const auto alive = weak.lock();
        if (alive && alive->log_.isDebug()) alive->log_.debug(format("Map scene '{0}' loaded.", sceneText(sceneName)));
        if (const auto scene = SceneManager::findScene(sceneName)) SceneManager::setActiveScene(scene);
        return false;
    });
}

// Asks the stages in the order in which the launch passes them, and the first unfinished one is
// the answer. Later stages are not looked at before the earlier ones are done, so swapping two
// checks could report a wrong stage.
GameLoadProgress MapLoadingController::Init::getProgress() const {
    if (!mapLoadingFuture_) return GameLoadProgress::mapLoading(0);
    const auto& operation = *mapLoadingFuture_.get();
    if (!operation.isDone()) return GameLoadProgress::mapLoading(operation.progress());
    // The match's first frame plays its sounds, and reads the match view's template with its music.
    if (sounds_ && !sounds_->made()) return GameLoadProgress::mapLoading(soundsShare);
    if (!detrixSessionFuture_.isCompleted()) return GameLoadProgress::creatingDetrixSession();
    if (!gameControllerFuture_.isCompleted()) return GameLoadProgress::initializingGameController();
    const auto& stabilization = performanceStabilizationRx_.value();
    if (!stabilization) return GameLoadProgress::waitingForPerformanceStabilization(0);
    if (stabilization.get().isDone()) return GameLoadProgress::ready();
    return GameLoadProgress::waitingForPerformanceStabilization(stabilization.get().percentage());
}

// The share of the simulation's own waiting time that has passed, in frames: with a first frame of
// 60, a predicted one of 210 and a limit of 600, it is 150 / 600 = 0.25. It is 0 before the
// pre-game has started, and it can pass 1, which timeoutShare() clamps.
float MapLoadingController::Init::getSimulationTimeoutProgress() {
    const auto runner = DetrixRunner::Default();
    if (!runner || !runner->hasSession()) return 0;
    const auto* predicted = static_cast<const Frame*>(runner->Session().predictedFrame());
    if (!predicted || !predicted->preGameStarted()) return 0;
    const float waited = static_cast<float>(predicted->Number() - predicted->Global().firstFrameNumber);
    const float longest =
        static_cast<float>(predicted->gameConfig().preMatchStart.maxTimeForPerformanceStabilization().frames);
    // A limit of 0 counts as used up, which also avoids dividing by zero.
    return longest == 0 ? 1 : waited / longest;
}

// The bar has two stretches: up to 0.3 for the loading time, the rest for the simulation's wait.
// With loading from 3 to 13 seconds, 8 seconds give 0.3 * 0.5 = 0.15; once ready, a simulation
// share of 0.25 gives 0.3 + 0.7 * 0.25 = 0.475. Loading that runs past its time rests at 0.3.
float MapLoadingController::Init::timeoutShare(bool ready, float elapsed, FRange loadingSeconds,
                                               float simulationTimeoutProgress) {
    if (!ready) {
        const float span = loadingSeconds.to() - loadingSeconds.from();
        const float t = span == 0 ? 0 : std::clamp((elapsed - loadingSeconds.from()) / span, 0.f, 1.f);
        return 0.3f * t;
    }
    return 0.3f + 0.7f * std::clamp(simulationTimeoutProgress, 0.f, 1.f);
}

// Spinners are allowed only once this device is ready itself, so nobody is marked as late while
// the local player is still loading.
void MapLoadingController::Init::refreshLoadingScreen(const GameLoadProgress& progress, float elapsed) {
    const bool allowSpinner = progress.stage == GameLoadProgress::Stage::Ready;
    const float share = timeoutShare(allowSpinner, elapsed, config_->mapLoading.durationInSec,
                                     allowSpinner ? getSimulationTimeoutProgress() : 0);
    const auto& loading = cfg_->loadingProgress();
    const MapLoadingTeam::Init::ProgressOf progressOf = [&loading](QGuid id) { return loading->get(id); };
    const IServerGameData& data = *cfg_->serverData();
    if (data.isTeamBased()) {
        const Team enemy = myTeam_ == Team::A ? Team::B : Team::A;
        enemyTeam_->update(*sideOf(data, enemy), progressOf, allowSpinner, share, showBotIcons_);
        yourTeam_->update(*sideOf(data, myTeam_), progressOf, allowSpinner, share, showBotIcons_);
    } else {
        // enemyTeam_ is not updated in a match without teams and stays empty, and an empty list
        // passes allProgressesGTE(), so it holds nothing up.
        yourTeam_->update(data.asNonTeamBased()->composition(), progressOf, allowSpinner, share, showBotIcons_);
    }
    if (useSinglePlayerUI_ && backing_->onePlayerProgressBar)
        backing_->onePlayerProgressBar->setFillAmount(loading->get(cfg_->localPlayer().userId));
}

void MapLoadingController::Init::update() {
    const GameLoadProgress progress = getProgress();
    cfg_->loadingProgress()->setLocalProgress(progress);
    const float elapsed = Time::realtimeSinceStartup() - loadingStartedAt_;
    const auto& bounds = config_->mapLoading.durationInSec;
    // The cards are built in a frame after the first.
    if (!yourTeam_) return;
    refreshLoadingScreen(progress, elapsed);
    // The screen stays for at least the lower bound, however fast everyone is.
    if (elapsed < bounds.from()) return;
    // The local map has to be loaded whatever the time says; the upper bound only cuts short the
    // wait for others. The second check keeps the step from being repeated in later frames.
    if (progress.stage == GameLoadProgress::Stage::LoadingMap || everyoneLoadedMap_.isCompleted()) return;
    const float mapLoaded = GameLoadProgress::minProgressAfterMapLoad;
    // With bounds of 3 and 20 seconds, another player who is stuck delays this device until second
    // 20. The lists answer from the bars that refreshLoadingScreen() has just filled, so that call
    // must come first.
    if (elapsed >= bounds.to() || (enemyTeam_->allProgressesGTE(mapLoaded) && yourTeam_->allProgressesGTE(mapLoaded))) {
        everyoneLoadedMapP_.tryComplete(Unit());
    }
}

void MapLoadingController::Init::onEveryoneLoadedMap() {
    if (log_.isDebug()) log_.debug(format("Everyone loaded map '{0}'.", sceneText(sceneNameOf(*cfg_))));
    const auto session = createSession(cfg_, localInputFactory(*backing_->dependencies, settings_.localInputArgs));
    disableUI(*session, true);
    const auto promise = detrixSessionP_;
    // The callback takes copies of the promise and the session, not this object, so it completes
    // the promise even if the launch has gone.
    vrk::ASync::NextFrame([promise, session] { promise.complete(session); });
    const MatchPreparation::Done gone = [weak = weak_from_this()] {
        const auto self = weak.lock();
        return !self || self->gameStartedFuture_.isCompleted();
    };
    // Each starts in a frame of its own after the session's: their first steps and the session took one frame 25 ms.
    const auto once = [](std::function<void()> start) -> std::function<bool()> {
        return [start = std::move(start)] {
            start();
            return true;
        };
    };
    inFramesOfTheirOwn(std::make_shared<std::deque<std::function<bool()>>>(std::deque<std::function<bool()>>{
        once([weak = std::weak_ptr<DetrixSession>(session)] {
            if (const auto alive = weak.lock()) MatchPreparation::prepareControls(*alive);
        }),
        once([] { MatchPreparation::prepareGlyphs(); }),
        once([] { MatchPreparation::prepareDrawing(); }),
        // A launch left before this step renews nothing.
        once([weak = weak_from_this(), gone] {
            if (const auto self = weak.lock()) {
                self->renewing_.emplace();
                MatchPreparation::prepareRenewal(gone);
            }
        }),
        once([gone, config = config_] { MatchPreparation::prepareAssets(config, gone); }),
    }));
}

// Runs when the session's promise completes. It finds the map's data, has the controller built
// with the map's scene active and sets up two waits: one that ends in counting the controller's
// updates, one for the game's start.
void MapLoadingController::Init::onSessionCreated(const std::shared_ptr<DetrixSession>& session) {
    if (log_.isDebug()) log_.debug("Detrix session created.");
    const auto gameMapData = findObjectOfType<GameMapData>();
    if (!gameMapData) {
        reportLoadFailure(settings_, session, "Can't find GameMapData!");
        fail<InvalidOperationException>("Can't find GameMapData!");
    }
    // The match's views belong to the map's scene, which outlives the loading screen.
    SceneManager::setActiveScene(&gameMapData->node().scene());
    if (backing_->audioListener) destroy(Handle<Object>(backing_->audioListener));
    const std::weak_ptr<Init> weak = weak_from_this();
    const auto controller =
        initGameController(backing_->dependencies->gameController.get(), config_->Settings(), session, settings_,
                           gameMapData, cfg_->online(), cfg_->serverData(), cfg_->replayType());
    controller.forwardTo(gameControllerP_);
    // Counting needs the game and its controller, so it waits for both; the wait for the start
    // below needs the game alone.
    session->detrix().zip(controller).onComplete([weak](const auto& both) {
        if (const auto self = weak.lock()) self->startStabilization(*both._1, both._2);
    });
    session->detrix().onComplete([weak](DetrixGame* game) {
        if (const auto self = weak.lock()) self->waitForGameStart(*game);
    });
}

// Counts stabilizationFrames updates of the controller, then tells the simulation with
// PerformanceStabilized. The command goes out even if this object is gone by then, because only
// the progress display and the log need it.
void MapLoadingController::Init::startStabilization(DetrixGame& game,
                                                    const std::shared_ptr<GameController::Init>& controller) {
    struct Counting {
        double lastAt = 0;
        std::int32_t counter = 0;
        SubscriptionPtr subscription;
    };
    // The callback has to end its own subscription, which is known only after subscribe() has
    // returned, so the two share this struct.
    const auto counting = std::make_shared<Counting>();
    counting->lastAt = Time::realtimeAsDouble();
    if (log_.isDebug()) log_.debug("Starting performance stabilization");
    performanceStabilizationRx_.setValue(some(PerformanceStabilizationProgress{0, stabilizationFrames}));
    const std::weak_ptr<Init> weak = weak_from_this();
    const std::weak_ptr<GameController::Init> weakController = controller;
    DetrixGame* const running = &game;
    counting->subscription = controller->detrixUpdateDone().subscribe(
        NeverDisposeDisposableTracker::instance(), [counting, weak, weakController, running](DetrixGame* const&) {
            // A call that still arrives after the last one counted must not send the command
            // again.
            if (counting->counter >= stabilizationFrames) return;
            ++counting->counter;
            const double now = Time::realtimeAsDouble();
            // std::exchange stores the new time and gives back the old: going from 10.000 to
            // 10.016 seconds makes 16 ms.
            const auto delta = std::lround((now - std::exchange(counting->lastAt, now)) * 1000);
            const auto self = weak.lock();
            if (self && self->log_.isDebug()) {
                self->log_.debug(
                    format("Game controller completed detrix update {0}: delta time={1}ms", counting->counter, delta));
            }
            if (self) {
                self->performanceStabilizationRx_.setValue(
                    some(PerformanceStabilizationProgress{counting->counter, stabilizationFrames}));
            }
            if (counting->counter < stabilizationFrames) return;
            if (self && self->log_.isDebug()) self->log_.debug("Performance stabilization done");
            // Here rather than in the match's frame in which this screen goes, 2 to 5 ms.
            kestrum::Graphics::trimMemoryBeforeNextUnload();
            // The frame times of the loading say nothing of the match's.
            if (const auto controller = weakController.lock()) controller->resolutionAdjuster().reset();
            running->SendCommand(detrix::PerformanceStabilized());
            counting->subscription->unsubscribe();
        });
}

// Polls the game's current frame until it says the game has started, then takes the loading screen
// down. It gives up without a message when the runner or its session has gone.
void MapLoadingController::Init::waitForGameStart(DetrixGame& game) {
    const std::weak_ptr<Init> weak = weak_from_this();
    // Through its runner's handle: a match left before its start, as a lost relay leaves it, takes its game along,
    // and this routine outlives the scene.
    const Handle<DetrixRunner> runner = DetrixRunner::findByGame(game);
    const auto waiting = [weak, runner] {
        if (!runner || !runner->hasSession()) return false;
        const Frame* current = runner->Game().Frames().Current;
        if (!current || !current->gameStarted()) return true;
        if (const auto self = weak.lock()) self->unloadLoadingScreen();
        return false;
    };
    // The first check is made at once: a game that has already started needs no routine.
    if (waiting()) vrk::ASync::EveryFrame(waiting);
}

// Ends the loading: lets go of what was held for its duration, starts the fight, plays the outro,
// and unloads the scene when that is over. The three ways out all go through finish, each calling
// it once.
void MapLoadingController::Init::unloadLoadingScreen() {
    soundsAside_.reset();
    // Moved to the static holder, since this object goes with the loading scene while the match
    // goes on.
    matchSounds() = std::move(sounds_);
    // The match shows through as the screen goes out.
    covered_.reset();
    if (const auto view = GameController::instance()) view->startFight();
    renewing_.reset();
    apart_.reset();
    if (settings_.onMapLoaded) (*settings_.onMapLoaded)();
    if (log_.isDebug()) log_.debug("Game started, unloading map loader scene.");
    const auto scene = SceneManager::findScene(SCENE_NAME);
    // With nothing cleared, this camera leaves the match's picture standing under the outro.
    if (backing_ && backing_->canvasCamera) backing_->canvasCamera->clearFlags = CameraClearFlags::Nothing;
    const auto outro = useSinglePlayerUI_ ? backing_->animationOutOnePlayer : backing_->animationOut;
    if (backing_ && backing_->director && outro) backing_->director->play(outro);
    // Strong, unlike the pointers in the other callbacks: unloading the scene takes away the
    // component that owns this object, and finish still has to run after that.
    const auto self = shared_from_this();
    const auto finish = [self](bool wasValid) {
        if (self->log_.isDebug()) self->log_.debug(format("Unloading map loader scene done: wasValid={0}.", wasValid));
        self->cfg_->loadingProgress()->Dispose();
        // This launch's own session: a later launch may have made another since.
        if (const auto session = self->detrixSessionFuture_.value()) disableUI(*session.get(), false);
        // Comes last, when the controls have been given back. The weak pointer in
        // loadMapAndLaunchGame() can still be locked here, since finish holds this object.
        self->gameStartedP_.complete(Unit());
    };
    if (!scene || !scene->isLoaded()) {
        finish(false);
        return;
    }
    // The outro has to end before its scene is unloaded; without one the delay is 0.
    vrk::ASync::WithDelay(roundedToMillis(outro ? outro->duration() : 0), [scene, finish] {
        if (!scene) {
            finish(false);
            return;
        }
        const auto operation = SceneManager::unloadSceneAsync(scene);
        vrk::ASync::EveryFrame([operation, finish] {
            if (!operation->isDone()) return true;
            finish(true);
            return false;
        });
    });
}

// Returns an empty function when no input asset is set. Otherwise each call makes a new input; the
// asset's handle and the arguments are captured by value, as the parameters may be gone by then.
LocalInputFactory MapLoadingController::localInputFactory(const DetrixSessionDependenciesSO& dependencies,
                                                          const LocalInputArgs& args) {
    const Handle<LocalInputSO> asset = dependencies.localInput.get();
    if (!asset) return {};
    LocalInputSO::Args schemeArgs;
    schemeArgs.autoMoveAvailable = args.autoMoveAvailable;
    return [asset, schemeArgs]() -> std::shared_ptr<ISessionLocalInput> {
        return std::make_shared<LocalInputSO::Init>(*asset, schemeArgs);
    };
}

std::string MapLoadingController::Init::ToString() const {
    return format("MapLoadingController.Init(cfg: {0}, gameStarted: {1})", cfg_->ToString(),
                  gameStartedFuture_.isCompleted());
}

} // namespace game
