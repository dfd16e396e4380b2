#pragma once

#include <optional>

#include "game/components/effects/kill_effects.h"
#include "game/input/controls/tutorial_controls.h"
#include "game/input/local_input.h"
#include "game/match/camera/character_camera.h"
#include "game/match/camera/vision_system.h"
#include "game/match/hud/exit_shade.h"
#include "game/match/hud/match_windows.h"
#include "game/match/loading/match_preparation.h"
#include "game/match/player/camera_shake_controller.h"
#include "game/match/player/local_player_data.h"
#include "game/match/player/player_controller.h"
#include "game/match/session/detrix_callbacks.h"
#include "game/match/session/detrix_session.h"
#include "game/match/session/match_settings.h"
#include "game/match/session/session_config.h"
#include "game/match/world/world_views.h"
#include "game/rendering/resolution_adjuster.h"
#include "game/screens/victory/victory_screen.h"
#include "game/sounds/gameplay_sound.h"
#include "platform/engine/loop/signal.h"
#include "platform/engine/render/assets/sprite.h"
#include "platform/engine/text/text.h"
#include "platform/engine/ui/graphics/canvas.h"
#include "progression/data/match_assets.h"
#include "progression/metagame/at_least_one.h"
#include "progression/metagame/win_status.h"
#include "reactive/streams/subject.h"
#include "reactive/trackers/disposable_tracker.h"
#include "reactive/values/rx_ref.h"
#include "records/game_events.h"
#include "records/quests/daily_quest_handler.h"
#include "sim/state/events/event_handlers.h"
#include "toolkit/components/pointer_forwarders.h"

namespace vrk {
class LogEventCollector;
}
namespace detrix {
struct GameModes;
}

namespace game {

class DetrixStatsQEL;
class MatchHud;
class ReplayControls;
class GameMapData;
class KilledByScreen;
class MatchEffects;
class PooledParticlesController;

/// The view of one running match: it builds the views, follows the simulation in every frame and view update, and
/// ends the match. The map loader makes it from a template once the runner has started the game.
class GameController final : public DetrixCallbacks {
public:
    enum class Screen { Game, Scoreboard, Victory, PlaygroundArmory, ExitTutorial };

    struct SoundAtTime {
        /// On the match clock.
        std::int32_t atSecond = 0;
        bool inOvertime = false;
        Handle<GameplaySound> sound;
        QEL_FIELDS(atSecond, inOvertime, sound)
    };

    Handle<AssetDataSO> assets;
    /// The end-of-match screen; a match without one ends a frame after its end.
    Handle<VictoryScreen> victoryScreen;
    Handle<Canvas> canvas;
    Handle<Text> errorText;
    Handle<GameplaySound> soundDeathMatch, soundDeliverBombToEnemyBase, soundCaptureEnemyFlag, soundDeliverThePayload,
        soundTutorial, soundHarvest, soundTeamDeathMatch, soundConquest, soundOvertime;
    std::vector<SoundAtTime> soundsCountdown;
    /// Kept going at each burning fire; may be null.
    Handle<GameplaySoundContinuous> fireSound;
    KillEffectsController killEffectsController;
    /// Shown only while a replay plays; its button ends the replay.
    Handle<ReplayControls> replayControls;
    /// A click anywhere takes the mouse again.
    Handle<vrk::UIClickForwarder> fullScreenClick;
    /// Fades in over the finish screen as the player leaves it; without one the match leaves a frame later.
    Handle<ExitShade> exitShade;
    QEL_FIELDS(assets, victoryScreen, canvas, errorText, soundDeathMatch, soundDeliverBombToEnemyBase,
               soundCaptureEnemyFlag, soundDeliverThePayload, soundTutorial, soundHarvest, soundTeamDeathMatch,
               soundConquest, soundOvertime, soundsCountdown, fireSound, killEffectsController, replayControls,
               fullScreenClick, exitShade)

    class Init;

    /// The registered controller, while there is one.
    static Handle<GameController>& instance();
    /// Raised with the game after each of its view updates.
    static Signal<DetrixGame&>& onUpdateDtx();

    Signal<>& onUpdate() { return onUpdate_; }
    Signal<>& onDestroyed() { return onDestroy_; }
    Signal<DetrixGame&, const ChecksumError&, std::span<const Frame* const>>& onDesync() { return onDesync_; }

    /// Keeps the runtime part alive for as long as the component lives; the session holds it only weakly.
    void own(std::shared_ptr<Init> init) { init_ = std::move(init); }
    const std::shared_ptr<Init>& runtimePart() const { return init_; }

    /// From the match's start until the view goes, what its cameras first draw holds no frame for its pictures
    /// (`Sprite::Fighting`), and the atlas's pages renew while drawn (`MatchPreparation::Renewing`); until the finish
    /// screen closes, its pictures go on pages of their own (`MatchPreparation::PagesApart`).
    void startFight() {
        fighting_.emplace();
        renewing_.emplace();
        apart_.emplace();
    }
    /// As the finish screen closes.
    void closeFight() { apart_.reset(); }

    /// Appends the full text dump of `f`.
    static void dumpFullFrame(std::string& builder, const Frame& f);

    void OnUpdateView(DetrixGame& game) override;
    void OnChecksumError(DetrixGame& game, const ChecksumError& error, std::span<const Frame* const> frames) override;

protected:
    void awake() override;
    void onDestroy() override;

private:
    void update() override;

    Signal<> onUpdate_, onDestroy_;
    Signal<DetrixGame&, const ChecksumError&, std::span<const Frame* const>> onDesync_;
    std::shared_ptr<Init> init_;
    std::optional<kestrum::Sprite::Fighting> fighting_;
    std::optional<MatchPreparation::Renewing> renewing_;
    std::optional<MatchPreparation::PagesApart> apart_;
};
QEL_ENUM_NAMES(GameController::Screen, Game, Scoreboard, Victory, PlaygroundArmory, ExitTutorial)

/// The runtime part of one match's view.
class GameController::Init final : public ISessionGameController, public PlayerControllerHud {
public:
    /// What a replay recorded of the match's speed, shown by the statistics texts.
    struct ReplayDebugData {
        float resolutionFactor = 0;
        std::uint16_t simulateTimePerSecond = 0, simulateFramesPerSecond = 0, viewTimePerSecond = 0;
        QEL_RECORD(ReplayDebugData, resolutionFactor, simulateTimePerSecond, simulateFramesPerSecond, viewTimePerSecond)
    };

    /// One of the HUD's statistics texts.
    struct StatsLabel {
        bool shown = false;
        Color color = Color::white;
        std::string text;
        QEL_RECORD(StatsLabel, shown, color, text)
    };
    struct StatsTexts {
        StatsLabel ping, fps, replayDebug;
        QEL_RECORD(StatsTexts, ping, fps, replayDebug)
    };
    /// The ping (milliseconds; 0 counts as none), frame-rate and replay texts. `developerSwitch` shows them all,
    /// `show` the ping and the frame rate alone.
    static StatsTexts statsTexts(Option<std::uint16_t> ping, std::uint16_t fps, Option<std::uint16_t> lowestFps,
                                 const Option<ReplayDebugData>& replayDebugData, bool developerSwitch,
                                 ShowInGameStats show);
    /// The factors that the resolution may step through: from the stored index `override_` on (only the last when it
    /// is past them), and on a desktop only the first of those.
    static std::vector<float> resolutionFactorsFor(const std::vector<float>& configured, std::uint32_t override_,
                                                   bool isPhone);

    /// While false, projectile views skip their rays and impacts.
    static bool& runProjectilesController();
    /// Routes the quest events of every game of the process to the quests of its match.
    static qel::replays::ThreadSafeGameEventsDispatcher& gameEvents();

    Init(Handle<GameController> backing, const GameConfig& config, Handle<GameMapData> gameMapData,
         std::shared_ptr<ISessionLocalInput> localInput, QGuid localPlayerId, DetrixGame& game,
         MatchSettings matchSettings, bool online, IServerGameData::Ptr serverData, ReplayType replayType);
    Init(const Init&) = delete;
    ~Init();

    bool isReplay() const { return replayType_.isB(); }
    Observable<DetrixGame*> detrixUpdateDone() const { return detrixUpdateDone_; }
    bool playerInputEnabled() const override { return playerInputEnabled_.value(); }
    const LocalPlayerData& localPlayer() const override { return *localPlayer_; }
    PlayerController& playerController() const { return *playerController_; }
    ILocalInput& localInput() const { return *localInput_; }
    RxVal<bool> playerInputEnabledRx() const { return playerInputEnabled_; }
    RxVal<Screen> screen() const { return screen_; }
    RxVal<std::int32_t> timerSeconds() const { return timerSeconds_; }
    RxVal<Option<std::pair<float, float>>> catchingUpState() const { return catchingUpState_; }
    const MatchSettings& matchSettings() const { return matchSettings_; }
    DetrixGame& game() const { return *game_; }
    ResolutionAdjuster& resolutionAdjuster() const { return *resolutionAdjuster_; }
    /// Shows each of the window's tutorial highlights exactly when its element is in `elements`.
    void setUIElementsHighlight(UIElement elements) const;

    /// Every engine frame.
    void onUpdate();
    /// After every simulation update of the runner.
    void onUpdateDtx(DetrixGame& game);
    void onMatchEnd(const EventMatchEnded& event, DetrixGame& game);
    void onDesync(DetrixGame& game, const ChecksumError& error, std::span<const Frame* const> frames);
    void onError(std::string_view text, bool reportToErrorTracking);
    /// Ends the session, the relay room and the runner, and tells the match end; once.
    void shutdownSimulation();
    /// Under the engine's persistent data path; none without one.
    static Option<std::string> debugPath(std::string_view fileName);

    /// Safe to call again: a second call changes nothing.
    void Dispose();
    bool isDisposed() const { return disposed_; }

    bool isMyTeam(Team team) const override;
    void spawnForCharacter(std::uint32_t value, Vector2 position, IndicatorType type, const CharacterView& shownFor,
                           EntityRefCharacter character) override;
    void characterDamaged(const Character& character, float hp) override;
    void addMessage(const KillMessage& message) override;
    void showKilledBy(const KilledByUser& killer, float seconds) override;
    void showKilledByMob(Handle<MobDataAsset> mob, float seconds) override;
    Option<FillAndColor> heatFillAndColor(const Character& character) const override;
    void onCurrentPlayerKill(const Frame& f, std::int32_t killsThisReincarnation, std::int32_t killsComboCounter,
                             const DetrixCharacterInstance& killer, const DetrixCharacterInstance& victim,
                             bool isCurrentPlayerVictim, bool victimIsTeammate) override;
    void playSoulParticles(const CharacterAbilityGhostAsset& ghost, Vector3 start, Handle<Transform> target,
                           std::int32_t count, std::function<bool()> disposeWhen) override;

private:
    void construct(const GameConfig& config, std::shared_ptr<ISessionLocalInput> localInput, QGuid localPlayerId);
    void wireEvents();
    void buildPlayerViews(const GameConfig& config);
    void buildHud();
    void updateHarvestBars(const Frame& current) const;
    /// Logs what a Harvest map lacks for its spawn's views.
    void reportMissingHarvestData(const Frame& current) const;
    /// What the local teleport would strike now: a character or a mob, or neither.
    std::pair<EntityRefCharacter, EntityRefMob> teleportTarget(const Frame& current) const;
    void updateCatchingUp(DetrixGame& game);
    void updateStats();
    void reportMatchStart(const Frame& current);
    void updateMatchEnd(const Frame& current);
    void playAnnouncer(GameMode mode) const;
    void buildResolutionAdjuster();
    /// Two frames on, the map's background once into one texture; not in the desktop store's build.
    void renderBackgroundLater();
    void wireReplayAndMouse();
    WorldViews::Init worldViewsInit();

    Handle<GameController> backing_;
    MatchSettings matchSettings_;
    ReplayType replayType_;
    Handle<GameMapData> gameMapData_;
    IServerGameData::Ptr serverData_;
    Handle<GameConfigAsset> gameConfigAsset_;
    DetrixGame* game_;
    std::uint32_t randomId_ = 0;
    bool online_ = false;
    ScopedLog log_;

    std::unique_ptr<PooledParticlesController> pooledParticlesController_;
    std::unique_ptr<DetrixStatsQEL> detrixStatsQel_;
    /// The session's scheme; a replay, which has none, gets one that reads nothing.
    std::shared_ptr<ISessionLocalInput> sessionInput_;
    std::shared_ptr<ILocalInput> localInput_;
    QGuid localPlayerId_;
    RxRef<Option<Viewport>> viewport_;
    Handle<VisionBinding> visionBinding_;
    std::unique_ptr<VisionSystem> visionSystem_;
    Handle<CharacterCamera> cameraRig_;
    std::unique_ptr<CharacterCamera::Init> camera_;
    std::unique_ptr<CameraShakeController> cameraShakeController_;
    std::unique_ptr<LocalPlayerData> localPlayer_;
    std::unique_ptr<PlayerController> playerController_;
    std::unique_ptr<WorldViews> worldViews_;
    /// Shots, impacts, fires and one-shot effects, with the events that drive them.
    std::unique_ptr<MatchEffects> matchEffects_;
    /// Null when the template has no HUD window.
    std::unique_ptr<MatchHud> hud_;
    std::shared_ptr<qel::replays::daily_quests::DailyQuestHandler> dailyQuestHandler_;
    /// From the match's end; it outlives `Dispose`, as the finish screen must.
    std::unique_ptr<VictoryScreen::Init> victory_;
    /// In place of the victory screen for a player alone.
    std::unique_ptr<OldFinishedGameWindow::Init> finishWindow_;
    std::unique_ptr<ResolutionAdjuster> resolutionAdjuster_;
    std::unique_ptr<KillEffectsController::Init> killEffects_;
    /// Hidden when the match's view goes.
    Handle<KilledByScreen> killedByScreen_;

    RxRef<std::int32_t> score_{0};
    RxRef<std::int32_t> timerSeconds_{0};
    RxRef<std::uint8_t> position_{0};
    RxRef<Screen> screen_{Screen::Game};
    RxRef<bool> mouseLock_{true};
    RxRef<bool> statsOpened_{false};
    RxVal<bool> playerInputEnabled_;
    Subject<Unit> shutdownDetrixSubject_;
    /// The wait for the finish screen's close, which holds itself until the screen closes; ended when this goes.
    std::weak_ptr<DisposableTracker> matchEndTracker_;
    Subject<DetrixGame*> detrixUpdateDone_;
    RxRef<Option<std::pair<float, float>>> catchingUpState_;
    Ref<bool> disableInputUIGameFinish_;
    std::uint32_t desyncNo_ = 0;
    bool mapInitialized_ = false;
    float lastStatsUpdate_ = 0;
    bool matchStartReported_ = false;
    bool disposed_ = false;
    bool simulationShutDown_ = false;

    std::vector<EventHandler> handlers_;
    std::uint64_t onUpdateToken_ = 0, onDestroyToken_ = 0, onUpdateDtxToken_ = 0, onDesyncToken_ = 0;
    DisposableTracker tracker_;
};

/// Completes once the simulation has shut down and the player has left the finish screen, in either order. The
/// engine's time scale is 1 again before anyone hears of it, since later waits count in scaled time. `tracker` ends
/// with it.
Future<Unit> finishScreenClosed(const Observable<Unit>& shutdown, const Future<Unit>& exitClicked,
                                const std::shared_ptr<DisposableTracker>& tracker);

/// The text of a desync report, up to its list of logged entries: the checksums of every client, this client's own,
/// and the dump of the frame of the tick, or else of the nearest one.
std::string desyncReport(const ChecksumError& error, std::span<const Frame* const> frames,
                         std::string_view localChecksums);

/// The report's closing part: each line that `collector` has kept, when it exists, between two markers.
std::string loggedEntries(const vrk::LogEventCollector* collector);

/// The victory screen's rows, unsorted: every character of `f` with its server entry.
std::vector<VictoryMatchPlayerData> victoryRows(const Frame& f, QGuid localUser);

/// The local player's result. In a team mode that of its team, a draw for equal scores; else `wonWithoutTeams`
/// (`FrameExts::wonWithoutTeams`) decides.
MatchFinished::WinStatus localMatchResult(bool teamBased, const MatchResults& results, QGuid localUser,
                                          bool wonWithoutTeams);

/// The index of the item spawner whose item the character of `localUser` lingers on to pick up, or -1.
std::int32_t activeItemSpawner(const Frame& current, QGuid localUser);

/// The targets of the two Harvest bars: each team's share of the tokens spawned, or 0 before any has spawned.
std::pair<float, float> harvestBarTargets(std::uint16_t tokensSpawned, std::uint16_t tokensTeamA,
                                          std::uint16_t tokensTeamB);

/// Whether the HUD shows Conquest's two bars in place of the score line: in Conquest, and in a tutorial whose map
/// names a conquest outpost collider.
bool showsConquestScore(GameMode mode, const detrix::GameModes& modes);

/// (peak, current) seconds of simulation not yet stepped while the match catches up, else none. Catching up starts
/// beyond one frame and a second of backlog (`frameTime` in seconds), lasts while more than one frame is left, and
/// happens only on the match's own screen.
Option<std::pair<float, float>> catchingUpAfter(const Option<std::pair<float, float>>& previous, double backlog,
                                                double frameTime, bool onGameScreen);

} // namespace game
