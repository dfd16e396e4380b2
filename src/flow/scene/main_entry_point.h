#pragma once

#include "core/data/duration.h"
#include "core/data/key_code_with_modifiers.h"
#include "core/math/color.h"
#include "flow/base.h"
#include "flow/scene/screens.h"
#include "flow/scene/sound_settings.h"
#include "game/entry/main_entry_point.h"
#include "game/match/session/match_settings.h"
#include "game/match/session/replay_recorder.h"
#include "game/match/session/session_config.h"
#include "menus/framework/screen_transitions.h"
#include "menus/widgets/slideshow.h"
#include "online/matchmaking/matchmaking_manager.h"
#include "online/session/initializer.h"
#include "online/session/logged_in_session.h"
#include "online/session/platform_sign_in.h"
#include "platform/engine/loop/signal.h"
#include "platform/engine/scene/component.h"
#include "platform/engine/text/text.h"
#include "platform/engine/ui/graphics/canvas_group.h"
#include "progression/data/assets/map_asset.h"
#include "reactive/trackers/disposable_tracker.h"
#include "reactive/values/rx_ref.h"
#include "toolkit/loading/scene_refs.h"
#include "toolkit/references/scene_node_state.h"

namespace flow {

/// The component that starts the main scene ("MainEntryPoint") every time it loads: it shows the login views, logs in,
/// builds the menu controller and drives it every frame. Its statics outlive the scene and carry the hand-over of a
/// match and its result; the match client's own calls are `game::MainEntryPoint`'s.
class MainEntryPoint final : public SceneComponent {
public:
    class Init;

    MainEntryPoint();
    ~MainEntryPoint() override;

    /// The views of the login: each is a list of node states, and exactly one is in force.
    SceneNodeStates connecting, connectionFailed, versionMismatch, versionMismatchSteam, connected;
    /// The failed login's view when the server answered but its certificate was refused: not trusted, or not for the
    /// address that the game was given.
    SceneNodeStates certificateUntrusted, certificateNameMismatch;
    Handle<SceneNode> connectButton, updateButton, exitButton;
    Handle<Text> devServerUrlLabel, devErrorLabel;
    Handle<Screens> screens;
    Handle<ScreensData> screensData;
    Handle<ScreenTransitions> screenTransitions;
    /// Highlights of amounts in the texts of missing resources.
    Color softCurrencyColor = Color::white, hardCurrencyColor = Color::white, researchTokenColor = Color::white,
          skinTokenColor = Color::white;
    /// The waiting spinner over every screen, and what fades it.
    Handle<SceneNode> spinnerOnEverything;
    Handle<CanvasGroup> spinnerCanvasGroup;
    /// The spinner shows after twice this much waiting.
    qel::lib::Duration minResponseTimeForSpinner = qel::lib::Duration(500);
    Handle<Sprite> discordIcon;
    RuntimeSceneRef replayRunnerScene;
    KeyCodeWithModifiers replayRunnerShortcut;
    SoundSettings soundSettings;
    GoogleSignInSpinnerTemplate googleSignInSpinner;
    Handle<SceneNode> background;
    /// The developer console's local match.
    Handle<MapAsset> mapForTesting;
    GameMode gameModeForTesting = GameMode::TeamDeathmatch;
    /// Made only for the run that shows it: held in the scene for every player, its pictures took some 1 MB at every
    /// menu.
    SlideshowTemplate introSlideshow;
    QEL_FIELDS(storedAs(connecting, "_connecting"), storedAs(connectionFailed, "_connectionFailed"),
               storedAs(certificateUntrusted, "_certificateUntrusted"),
               storedAs(certificateNameMismatch, "_certificateNameMismatch"),
               storedAs(versionMismatch, "_versionMismatch"), storedAs(versionMismatchSteam, "_versionMismatchSteam"),
               storedAs(connected, "_connected"), storedAs(connectButton, "_connectButton"),
               storedAs(updateButton, "_updateButton"), storedAs(exitButton, "_exitButton"),
               storedAs(devServerUrlLabel, "_devServerUrlLabel"), storedAs(devErrorLabel, "_devErrorLabel"),
               storedAs(screens, "_screens"), storedAs(screensData, "_screensData"),
               storedAs(screenTransitions, "_screenTransitions"), storedAs(softCurrencyColor, "_softCurrencyColor"),
               storedAs(hardCurrencyColor, "_hardCurrencyColor"), storedAs(researchTokenColor, "_researchTokenColor"),
               storedAs(skinTokenColor, "_skinTokenColor"), storedAs(spinnerOnEverything, "_spinnerOnEverything"),
               storedAs(spinnerCanvasGroup, "_spinnerCanvasGroup"),
               storedAs(minResponseTimeForSpinner, "_minResponseTimeForSpinner"), storedAs(discordIcon, "_discordIcon"),
               storedAs(replayRunnerScene, "_replayRunnerScene"),
               storedAs(replayRunnerShortcut, "_replayRunnerShortcut"), storedAs(soundSettings, "_soundSettings"),
               storedAs(googleSignInSpinner, "_googleSignInSpinner"), storedAs(background, "_background"),
               storedAs(mapForTesting, "_mapForTesting"), storedAs(gameModeForTesting, "_gameModeForTesting"),
               storedAs(introSlideshow, "_introSlideshow"))

    /// The scene that is loaded again to return to the menu.
    static const SceneName SCENE_NAME;
    /// Set when the application came back after a long pause while no main scene existed; the menu's next start
    /// restarts the game.
    static bool& shouldStartNewSession();
    /// Set as a finished match gives way to the main scene: its finish screen faded its own shade in over itself, so
    /// the scene that follows starts under its shade at the fullest and fades it out over what it shows first.
    static bool& entersFromMatch();
    /// Set from the moment a match hands its result over until its main scene loads or the game restarts: the relay's
    /// room has served its match, and the relay may end it, as it does once its players have all been gone a while.
    static bool& matchResultHandedOver();
    /// Fades out the shade that a finished match left, where the scene shows something of its own without a
    /// transition (an error, a failed login, a match's rewards that were not shown); later changes of screen shade in
    /// and out as usual.
    void liftMatchShade();
    /// Makes the slides before the very first tutorial match from their template and plays them once the pictures and
    /// glyphs that they show are made, a share a frame from the next frame on, so that the frame that shows them makes
    /// none; they go at their end, as the future completes. At once without a template.
    Future<Unit> playIntroSlideshow();
    /// A pause longer than this restarts the game.
    static constexpr double longPauseMinutes = 15;

    /// Raised once a frame while the component lives; the menu controller's `update` hangs on it.
    Signal<> updateEvent;
    /// Disposed with the component, and the menu controller with it.
    DisposableTracker& tracker();
    /// The running menu controller; null before login.
    Init* menuController() const { return controller_.get(); }

    void start() override;
    void update() override { updateEvent.emit(); }
    void onDestroy() override;

    // The hand-over of a match to the match client and back.

    /// Posts a finished match and stores the reply as the pending action.
    static RunServerMatchFinished runServerMatchFinished(const LoggedInSessionPtr& session,
                                                         const ServerMatchFinishedArgs& args);
    /// When the report and the finish screen are both done: leaves the relay and loads the main scene again. The
    /// finish screen waits for the report before its shade comes over it.
    static MatchSettings::GameFinished gameFinished(RunServerMatchFinished report);
    /// A local match that matchmaking found.
    static void localMatchInit(const LoggedInSessionPtr& session, const LocalMatchArgs& args);
    /// What every local match of the menu goes through: the friend status around it, then the map loader.
    struct LocalSession {
        std::shared_ptr<const Local> descriptor;
        MatchSettings::GameFinished gameFinished;
        std::shared_ptr<IGameAnalytics> analytics;
        MatchSettings::MapLoaded onMapLoaded;
        std::shared_ptr<qel::replays::daily_quests::DailyQuestsProgress> dailyQuests;
        std::function<void(const IFriendStatus&)> setFriendStatus;
        game::ShowInGameStats showInGameStats = game::ShowInGameStats::None;
        MatchSettings::GetIconForRank getIconForRank;
        bool showPlayerLevels = true;
        bool showBotIcons = false;
        LocalInputArgs localInputArgs;
    };
    static void localSessionInit(LocalSession args);

    /// The length of a pause after which the game restarts, checked on resume: `minutes` more than 15.
    static bool isLongPause(double minutes) { return minutes > longPauseMinutes; }

private:
    void connectingStep(bool forceReconnect);
    void resetViews();
    void afterLogin(const LoggedInSessionPtr& session);
    /// Drops a pending relay error once a failed login has shown its own view; other pending actions stay.
    static void forgetRelayErrorTold();
    void buildController(const LoggedInSessionPtr& session);
    void startPauseWatcher();
    void startReplayShortcutWatcher();

    std::unique_ptr<DisposableTracker> tracker_;
    std::unique_ptr<Init> controller_;
    RxRef<bool> appPaused_{false};
    std::chrono::steady_clock::time_point startedAt_;
    bool startedUnderShade_ = false;
    /// Tells late login replies that the component is gone.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace flow
