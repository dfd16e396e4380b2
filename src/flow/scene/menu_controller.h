#pragma once

#include "flow/scene/main_entry_point.h"
#include "flow/scene/screens.h"
#include "menus/bars/top_bar.h"
#include "menus/framework/event_stream.h"
#include "menus/framework/game_screen_controller.h"
#include "menus/framework/popup.h"
#include "online/friends/friend_service_manager.h"
#include "online/progress/pending_action.h"
#include "online/session/initializer.h"
#include "online/session/logged_in_session.h"
#include "online/session/session_matchmaking.h"
#include "platform/relay/disconnect_cause.h"
#include "progression/data/assets/character_data_asset.h"
#include "progression/data/assets/game_config_asset.h"
#include "progression/metagame/at_least_one.h"
#include "reactive/log/loggers.h"
#include "reactive/streams/subject.h"
#include "toolkit/prefs/pref_val.h"
#include "toolkit/tweens/timeline.h"

namespace flow {

class EventStreamHandling;
class MenuHost;

/// A volume level (0 to 1) as a mixer's gain in decibels: -100 for a level below 0.001 in magnitude.
float volumeInDecibels(float level);

/// The menu controller: exists while the player is logged in and the main scene is loaded. It owns the screen set,
/// the screen history, the event stream, matchmaking, the one open popup and the waiting-for-server counter, and
/// drives the menu's services every frame. Main thread only; made by `MainEntryPoint` after login and started at
/// once with `start`.
class MainEntryPoint::Init {
public:
    Init(Handle<MainEntryPoint> backing, LoggedInSessionPtr session, RxVal<bool> appPaused,
         online::Initializer& initializer);
    Init(const Init&) = delete;
    Init& operator=(const Init&) = delete;
    ~Init();

    /// Once, right after construction: the pending action of an earlier scene, or the normal start.
    void start();
    /// The nickname screen first when the player has none, else `normalInitNicknameSet`.
    void normalInit();
    void afterLoginAndPendingAction() { normalInit(); }
    /// The rest of the normal start, once the player has a nickname.
    void normalInitNicknameSet();
    /// Once a frame, through the main scene object's `updateEvent`.
    void update();
    /// Forgets the open popup, then closes it; true when one was open.
    bool closePopup();
    /// The controller's own back handling: closes the open popup, else the open drop-down menu.
    bool handleBack() { return closePopup() || (maybeTopBarInit && maybeTopBarInit.get()->dropDownMenu->close()); }
    void Dispose();

    /// The open popup, if any; setting one closes the one before.
    const Option<std::shared_ptr<IPopup>>& maybeActivePopup() const { return maybeActivePopup_.value(); }
    RxVal<Option<std::shared_ptr<IPopup>>> activePopup() const { return maybeActivePopup_; }
    void setMaybeActivePopup(Option<std::shared_ptr<IPopup>> popup);
    void setActivePopup(std::shared_ptr<IPopup> popup) { setMaybeActivePopup(some(std::move(popup))); }
    static constexpr bool showFullErrorMessages = true;

    /// Signs the session out, cleans up after a match, stores `pendingAction` and loads the main scene again. A
    /// failure of the sign-out or the clean-up is logged and the reload still happens.
    static void restartGame(Session* session, Option<PendingActionPtr> pendingAction);
    static void cleanUpAfterMatch() { game::MainEntryPoint::cleanUpAfterMatch(); }
    /// Subscribes once a process to the relay's connection failures and its limit of users, which restart the game
    /// with a pending relay error.
    static void initCorvexCallbacks();
    /// What the relay's failure or its limit of users does: restarts the game with a pending relay error, unless the
    /// match has handed its result over, when the relay's end of a room that has served its match changes nothing.
    static void relayFailed(corvex::DisconnectCause cause);

    /// The menu's page of quick local matches against bots, which lives as long as this controller.
    void initConsole();
    /// A local match of the player against `bots` random bots on the scene's test map and mode; nothing of it reaches
    /// the server, and its end brings the menu back. Throws when the player's character has no starting weapon.
    void startBotMatch(int bots);

    /// The active screen, none before the first.
    RxVal<Option<std::shared_ptr<IUsableGameScreen>>> activeScreen() const { return activeScreen_; }
    /// Whether `start` has run.
    bool started() const { return started_; }
    /// Whether the waiting spinner should show now.
    RxVal<bool> spinnerShouldShow() const { return spinnerShouldShow_; }

    const Handle<MainEntryPoint> backing;
    const LoggedInSessionPtr session;

private:
    /// Declared before the stream, which holds them.
    AtLeastOne eventBlock_;
    Subject<ScreenEventPtr> refusedWhileBlocked_;

public:
    EventStream screenEvents;
    AtLeastOne waitingForServer;
    std::unique_ptr<Screens::Init> screens;
    std::unique_ptr<GameScreenController> sc;
    std::shared_ptr<GameConfigAsset::Init> cfg;
    const RxVal<bool> appPaused;
    /// The manager with the relay room and the pings it measures with.
    std::shared_ptr<SessionMatchmaking> matchmakingManager;
    /// Scoped "MainEntryPoint.Init"; it outlives the controller, as what a match keeps of the menu may log through it.
    ILog& log;
    online::Initializer& initializer;

private:
    RxRef<Option<std::shared_ptr<IPopup>>> maybeActivePopup_{None};

public:
    const RxVal<bool> isPopupActive;
    /// The Discord popup has been shown once by itself.
    PrefVal<bool> joinDiscordDisplayed;
    PrefVal<std::uint32_t> spinCountLastVisit;
    Option<std::shared_ptr<TopBar::Init>> maybeTopBarInit;
    RxRef<bool> dropDownMenuExtended{false};
    Subject<Unit> onScreenChanged;
    RxRef<bool> weaponSkillTreePopupActive{false};
    std::int32_t lastEventHandledAtFrame = 0;
    /// The player's character among the configured ones; none for an unknown one.
    RxVal<Option<CharacterDataAsset::Init>> selectedCharacter;
    std::shared_ptr<Sidebar::Init> sidebarInit;
    std::shared_ptr<MatchmakingStateDisplay::Init> matchmakingStateDisplayInit;

    // ---- Screen event dispatch, request errors, tutorials, popups and pending actions: flow/events ----
    // Defined in flow/scene/controller_host.cpp; each hands over to `events()`.
    /// The screen event of a normal push; true when handled.
    bool handleEvent(const ScreenEventPtr& event);
    /// Past the one-a-frame gate; true when handled.
    bool handleEventForced(const ScreenEventPtr& event);
    void handleRequestError(const ServerAPI::RequestError& error);
    void handleExpectedRequestError(const ServerAPI::ExpectedError& error);
    void showErrorScreenForUnhandledErrorAndRestartGame(const std::string& error, bool isNetworkError);
    void playTutorial(const PendingAction::RunTutorial& tutorial);
    /// Once per controller.
    void initTopBar();
    void setupPushHandling();
    void showMessagePopup(const std::string& message, const std::string& info);
    void showMessagePopup(const MessagePopup::Settings& settings);
    bool showDiscordPopup(bool manual);
    void showFeedbackPopup(bool showCloseButton);
    void handlePartyInvitation(const FriendServiceManager::PendingPartyInvitation& invitation);
    void processPendingError(const IPendingError& error);
    Future<Unit> processPendingRewards(const IPendingRewards& rewards);
    /// The handling behind the members above, made at its first use.
    EventStreamHandling& events();

private:
    class EventsHost;
    // Shared pointers: their types are complete only in flow/events.
    std::shared_ptr<MenuHost> eventsHost_;
    std::shared_ptr<EventStreamHandling> events_;

public:
    // ---- end of flow/events ----

private:
    void setUpVolumes();
    void setUpActiveScreen();
    void setUpSpinner();
    void playMusic() const;

    RxRef<Option<std::shared_ptr<IUsableGameScreen>>> activeScreen_{None};
    RxRef<bool> spinnerShouldShow_{false};
    float waitStartedAt_ = 0;
    std::shared_ptr<TimelinePlayer> spinnerTimeline_;
    ListenerId updateListener_ = 0;
    bool disposed_ = false;
    bool started_ = false;
    /// Tells late callbacks that the controller is gone.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);

public:
    /// Owns every subscription of the controller; last, so that it ends them before the members they capture go.
    DisposableTracker tracker;
};

} // namespace flow
