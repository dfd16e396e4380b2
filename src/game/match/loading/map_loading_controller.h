#pragma once

#include <deque>
#include <functional>
#include <optional>

#include "game/match/controller/game_controller.h"
#include "game/match/hud/hud_widgets.h"
#include "game/match/loading/loading_screen.h"
#include "game/match/loading/match_preparation.h"
#include "game/match/session/detrix_session.h"
#include "game/match/session/game_load_progress.h"
#include "game/match/session/match_settings.h"
#include "game/match/session/session_config.h"
#include "platform/engine/animation/timeline.h"
#include "platform/engine/audio/audio_clip.h"
#include "platform/engine/audio/audio_source.h"
#include "platform/engine/loop/async_operation.h"
#include "platform/engine/loop/signal.h"
#include "platform/engine/render/assets/sprite.h"
#include "platform/engine/render/components/camera.h"
#include "platform/engine/ui/graphics/image.h"
#include "platform/engine/ui/layout/rect_transform.h"
#include "progression/data/match_assets.h"
#include "reactive/futures/promise.h"
#include "reactive/log/error_msg.h"
#include "reactive/log/loggers.h"
#include "reactive/values/rx_ref.h"

namespace game {

class GameMapData;

/// The loading screen of a match, on a root of the scene "MapLoading", and the launch of a match behind it.
class MapLoadingController final : public SceneComponent {
public:
    static constexpr std::string_view SCENE_NAME = "MapLoading";

    Handle<MapLoadingTeam> enemyTeam, yourTeam;
    Handle<SceneNode> gradientFull;
    Handle<RectTransform> gradientTop, gradientBottom;
    /// The area that the mini-map fills.
    Handle<RectTransform> parent;
    Handle<RectTransform> miniMapRect;
    Handle<Text> mapNameLabel, gameModeLabel;
    /// Shows the mini-map's picture, blurred, behind everything.
    Handle<BlurTexture> blurTexture;
    Handle<DetrixSessionDependenciesSO> dependencies;
    Handle<TimelinePlayer> director;
    Handle<ProgressBarFill> onePlayerProgressBar;
    Handle<AudioListener> audioListener;
    Handle<TimelineAsset> animationIn, animationOut, animationInOnePlayer, animationOutOnePlayer;
    Handle<Camera> canvasCamera;
    Handle<MapLoadingPlayer> playerDisplayOnePlayer;
    /// Over the whole screen as it comes in, fading: the frame left before the launch (`HeldFrame`).
    Handle<RawImage> fade;
    /// Behind everything else that the screen shows.
    Handle<SceneNode> backdrop;
    QEL_FIELDS(enemyTeam, yourTeam, gradientFull, gradientTop, gradientBottom, parent, miniMapRect, mapNameLabel,
               gameModeLabel, blurTexture, dependencies, director, onePlayerProgressBar, audioListener, animationIn,
               animationOut, animationInOnePlayer, animationOutOnePlayer, canvasCamera, playerDisplayOnePlayer, fade,
               backdrop)

    /// Raised every engine frame.
    Signal<>& onUpdate() { return onUpdate_; }

    void setActive(bool active) const;
    /// Fits the mini-map to the width of `parent` and puts the gradients on its edges.
    void setMiniMapSpriteAndGradients(Handle<Sprite> newSprite) const;

    struct PerformanceStabilizationProgress {
        std::int32_t frame = 0;
        std::int32_t outOf = 0;

        bool isDone() const { return frame >= outOf; }
        /// A fraction.
        float percentage() const { return static_cast<float>(frame) / static_cast<float>(outOf); }

        bool operator==(const PerformanceStabilizationProgress&) const = default;
        bool Equals(const PerformanceStabilizationProgress& other) const { return *this == other; }
        std::int32_t GetHashCode() const { return frame * 397 ^ outOf; }
        std::string ToString() const;
    };

    class Init;
    /// The launch lives as long as this loading screen, and a little longer to finish once the game has started.
    void own(std::shared_ptr<Init> init) { init_ = std::move(init); }

    /// Replaces every scene by the loading screen and starts the match behind it. Completes with the runtime part once
    /// the game has started and the loading screen is gone, or with the error when the scene has no controller.
    static Future<Either<ErrorMsg, std::shared_ptr<Init>>> loadMapAndLaunchGame(IDetrixSessionConfig::Ptr cfg,
                                                                                MatchSettings settings,
                                                                                Handle<GameConfigAsset> gameConfig);
    /// The same with the first game configuration of the database, logging the outcome.
    static void loadMapAndLaunchGameAndLog(IDetrixSessionConfig::Ptr cfg, MatchSettings settings);

    /// Disposes the previous session first.
    static std::shared_ptr<DetrixSession> createSession(const IDetrixSessionConfig::Ptr& cfg,
                                                        const LocalInputFactory& makeLocalInput);
    /// The local input scheme of a session that is played here.
    static LocalInputFactory localInputFactory(const DetrixSessionDependenciesSO& dependencies,
                                               const LocalInputArgs& args);
    /// Disposes the last session's game controller, while it lives, and then the session.
    /// Lets go of the last session, and of the sounds its match made ahead.
    static void disposeLastSession();
    static Option<std::shared_ptr<DetrixSession>>& lastSession();

    /// Builds the game controller once the session's runner has started the game.
    static Future<std::shared_ptr<GameController::Init>> initGameController(
        Handle<GameController> gameControllerTemplate, const GameConfig& config,
        const std::shared_ptr<DetrixSession>& session, const MatchSettings& settings, Handle<GameMapData> gameMapData,
        bool online, IServerGameData::Ptr serverData, ReplayType replayType);
    /// A session on a map that is loaded already: no loading screen and no stabilisation.
    static Future<std::shared_ptr<GameController::Init>> launchSessionWithAlreadyLoadedMap(
        const IDetrixSessionConfig::Ptr& cfg, const DetrixSessionDependenciesSO& dependencies,
        const MatchSettings& settings, Handle<GameMapData> gameMapData);

protected:
    void awake() override;

private:
    void update() override;

    Signal<> onUpdate_;
    std::shared_ptr<Init> init_;
};

/// The runtime part of one launch; it lives as long as the loading screen and ends the launch on its own.
class MapLoadingController::Init : public std::enable_shared_from_this<Init> {
public:
    /// Frames of the game controller that are counted before the simulation hears that this client is steady.
    static constexpr std::int32_t stabilizationFrames = 20;

    /// Starts the launch; call `start` at once.
    Init(Handle<MapLoadingController> backing, IDetrixSessionConfig::Ptr cfg, MatchSettings settings,
         Handle<GameConfigAsset> gameConfig);
    void start();

    /// The local stage, from how far the launch has come.
    GameLoadProgress getProgress() const;
    /// Whether every part of the screen shows: the first frame shows only the held frame, over the parts hidden under
    /// it, and each part is made and shown in a later frame of its own.
    bool partsShown() const { return partsLeft_ && partsLeft_->empty(); }
    /// How far the simulation's longest wait for steady players has run, 0 to 1; 0 without a running game.
    static float getSimulationTimeoutProgress();
    /// The share shown on every card's time-out bar, 0 to 1: up to 0.3 over the longest wait for the map, and the rest
    /// over the simulation's longest wait for steady players once this client is ready.
    static float timeoutShare(bool ready, float elapsed, FRange loadingSeconds, float simulationTimeoutProgress);

    const Future<Unit>& gameStartedFuture() const { return gameStartedFuture_; }
    const Future<std::shared_ptr<GameController::Init>>& gameControllerFuture() const { return gameControllerFuture_; }
    const Future<Unit>& everyoneLoadedMap() const { return everyoneLoadedMap_; }
    RxVal<Option<PerformanceStabilizationProgress>> performanceStabilization() const {
        return performanceStabilizationRx_;
    }

    std::string ToString() const;

private:
    void update();
    void refreshLoadingScreen(const GameLoadProgress& progress, float elapsed);
    /// The parts' steps, one a frame in the order in which they show: made all in the screen's first frame, which the
    /// last picture of the screen left covers, they held that picture 60 to 80 ms.
    std::deque<std::function<bool()>> showParts();
    void buildCards();
    void loadMap(const std::string& sceneName);
    void onEveryoneLoadedMap();
    void onSessionCreated(const std::shared_ptr<DetrixSession>& session);
    void startStabilization(DetrixGame& game, const std::shared_ptr<GameController::Init>& controller);
    void waitForGameStart(DetrixGame& game);
    void unloadLoadingScreen();
    /// Shows the map's own mini-map picture for this match, or one drawn from its colliders when it has none.
    void showMiniMap(const IServerGameData& serverData);

    Handle<MapLoadingController> backing_;
    IDetrixSessionConfig::Ptr cfg_;
    MatchSettings settings_;
    Handle<GameConfigAsset> cardsConfig_;
    Handle<MapExtraDataAsset> mapExtraAsset_;
    Option<std::shared_ptr<AsyncOperation>> mapLoadingFuture_;
    float loadingStartedAt_ = 0;
    Promise<Unit> everyoneLoadedMapP_;
    Future<Unit> everyoneLoadedMap_;
    Promise<std::shared_ptr<DetrixSession>> detrixSessionP_;
    Future<std::shared_ptr<DetrixSession>> detrixSessionFuture_;
    Promise<std::shared_ptr<GameController::Init>> gameControllerP_;
    Future<std::shared_ptr<GameController::Init>> gameControllerFuture_;
    RxRef<Option<PerformanceStabilizationProgress>> performanceStabilizationRx_;
    Promise<Unit> gameStartedP_;
    Future<Unit> gameStartedFuture_;
    Handle<GameConfigAsset> config_;
    /// From the start until the game starts, every sound read is made on a worker; the map is loaded only once the
    /// sounds that the match can play are made.
    std::optional<AudioClip::MadeAside> soundsAside_;
    /// Kept by the match once it starts, until its session goes.
    std::shared_ptr<MatchPreparation::Sounds> sounds_;
    /// From the start until the game starts, what the match's cameras draw is hidden, so their new pictures are made a
    /// share of each frame instead of all in the frame that first draws them.
    std::optional<Sprite::Covered> covered_;
    /// From the loading's renewal step until the screen goes, when the match's controller holds its own.
    std::optional<MatchPreparation::Renewing> renewing_;
    /// From the start until the screen goes, as `renewing_`.
    std::optional<MatchPreparation::PagesApart> apart_;
    Team myTeam_ = Team::A;
    std::unique_ptr<MapLoadingTeam::Init> enemyTeam_, yourTeam_;
    /// The parts' steps not taken yet.
    std::shared_ptr<std::deque<std::function<bool()>>> partsLeft_;
    /// Whether the one player's setup hid the lists for good.
    bool listsHidden_ = false;
    bool useSinglePlayerUI_ = false;
    bool showBotIcons_ = false;
    ScopedLog log_;
    DisposableTracker tracker_;
};

} // namespace game
