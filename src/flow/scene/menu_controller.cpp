/*
 * Builds the menu scene's controller and runs it from first frame to teardown. The constructor
 * wires events, matchmaking, screens, sidebar, spinner and volumes to one tracker, and start()
 * then picks what the player sees first. Ordinary screen events are refused while the event block
 * is active, and the screen controller consults that same block together with the count of server
 * waits. restartGame() signs out, leaves an optional pending action in a process-wide slot and
 * reloads the scene; the next controller's start() takes that action up, so errors and rewards
 * outlive the reload. Dispose() closes the popup and then lets the tracker undo the rest.
 */
#include "flow/scene/menu_controller.h"

#include <cmath>

#include "flow/events/event_stream_handling.h"
#include "flow/scene/channel_reports.h"
#include "flow/scene/dev_rewards.h"
#include "game/analytics/game_event.h"
#include "game/character/animations/game_config_init.h"
#include "game/console/dconsole_game.h"
#include "game/match/session/corvex_client.h"
#include "game/sounds/ambience.h"
#include "menus/framework/screen_events.h"
#include "platform/engine/loop/time.h"
#include "platform/engine/scene/scene.h"
#include "platform/engine/system/debug.h"
#include "progression/metagame/game_settings.h"
#include "progression/metagame/tutorials.h"
#include "reactive/log/default_scoped_log.h"
#include "reactive/values/rx_val_ops.h"
#include "toolkit/async/async.h"
#include "toolkit/console/dconsole.h"
#include "toolkit/console/dconsole_registrar.h"
#include "toolkit/nodes/ui_exts.h"
#include "toolkit/tweens/builders.h"
#include "toolkit/tweens/eases.h"
#include "toolkit/tweens/timeline.h"
#include "toolkit/tweens/tween.h"
#include "toolkit/tweens/tween_manager.h"

namespace flow {
namespace {

ILog& controllerLog() {
    // Allocated once and not deleted, so references to this log stay valid until the process ends,
    // static destruction included.
    static auto* const log = new DefaultScopedLog("MainEntryPoint.Init");
    return *log;
}

// Uses the steady clock, so a change of the system time cannot distort the measured duration.
double elapsedSeconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

/// Every mode that the menu offers, until a selection says otherwise.
NonEmpty<ImmutableHashSet<TeamGameMode>> defaultGameModes() {
    // Keep at least one mode in this literal: NonEmpty promises it to the matchmaking callback,
    // which falls back to this set while the screens are not built yet.
    return NonEmpty<ImmutableHashSet<TeamGameMode>>::unsafeNew(
        ImmutableHashSet<TeamGameMode>{TeamGameMode::TeamDeathmatch});
}

/// The configured icon of the server's rank for a rating.
MatchSettings::GetIconForRank rankIcons(const LoggedInSession& session) {
    // Both values are copied into the returned function, which therefore captures no reference to
    // the session it was made from. The rating is first turned into a rank index by the server's
    // table, and the index then picks the icon.
    const auto config = session.gameConfig();
    const auto rankTable = session.serverGameConfig().mmrRanks;
    return std::make_shared<const std::function<Handle<Sprite>(MMR)>>(
        [config, rankTable](MMR mmr) { return config->getIconForRank(rankTable.getIndex(mmr)); });
}

} // namespace

float volumeInDecibels(float level) {
    if (std::abs(level) < 0.001f) return -100.0f;
    return 20.0f * std::log10(level);
}

void MainEntryPoint::Init::initCorvexCallbacks() {
    // The callbacks last for the whole process while controllers come and go with each scene load.
    // Without this flag every new controller would subscribe again, and one relay failure would
    // then restart the game several times.
    static bool done = false;
    if (std::exchange(done, true)) return;
    // For the rest of the process, as the relay is.
    static auto* const callbacks = new CorvexCallbacks(SessionMatchmaking::processRelay());
    // These subscriptions outlive the controller that makes them, so the handlers capture no
    // controller and go through the static relayFailed(), which looks up the session when the
    // failure happens.
    auto& tracker = NeverDisposeDisposableTracker::instance();
    callbacks->onConnectionFail().subscribe(tracker, relayFailed);
    callbacks->onCorvexMaxCccuReached().subscribe(tracker,
                                                  [](Unit) { relayFailed(corvex::DisconnectCause::MaxCcuReached); });
}

void MainEntryPoint::Init::relayFailed(corvex::DisconnectCause cause) {
    // The result is in and the way back to the menu needs no relay: a restart now would only drop the rewards that
    // the reply brings.
    if (MainEntryPoint::matchResultHandedOver()) {
        controllerLog().info(format("The relay ended its connection after the match: {0}", cause));
        return;
    }
    // With no global session the failure is dropped. Otherwise the cause travels through the
    // reload as a pending action, for the next controller's start() to handle.
    auto& session = GlobalSession::maybeSession();
    if (!session) return;
    restartGame(session.get(), some<PendingActionPtr>(std::make_shared<PendingAction::CorvexConnectionError>(cause)));
}

// The initialisers after session read the member, because session_ has been moved from by then.
// Members are initialised in declaration order, so the header must declare session before
// joinDiscordDisplayed and spinCountLastVisit, and maybeActivePopup_ before isPopupActive. In the
// body the order counts too: cfg feeds selectedCharacter, matchmakingManager feeds screens,
// screens feeds sc, and the sidebar needs all of them.
MainEntryPoint::Init::Init(Handle<MainEntryPoint> backing_, LoggedInSessionPtr session_, RxVal<bool> appPaused_,
                           online::Initializer& initializer_)
    : backing(backing_),
      session(std::move(session_)),
      appPaused(std::move(appPaused_)),
      log(controllerLog()),
      initializer(initializer_),
      isPopupActive(maybeActivePopup_.map([](const Option<std::shared_ptr<IPopup>>& popup) { return popup.isSome(); })),
      joinDiscordDisplayed(session->prefVal().boolean("joinDiscordDisplayed", false)),
      spinCountLastVisit(session->prefVal().uinteger("spin-count-last-visit", 0)) {
    const auto startedAt = std::chrono::steady_clock::now();
    Debug::log(format("{0} Init Start", "MainEntryPoint"));
    initCorvexCallbacks();

    screenEvents.blockEvents = eventBlock_;
    screenEvents.refusedWhileBlocked = refusedWhileBlocked_;
    // A push during a block is recorded in refusedWhileBlocked_ and answered with false, so the
    // sender can tell that nothing happened; otherwise the answer is that of handleEvent().
    screenEvents.push = [this](const ScreenEventPtr& event) {
        if (eventBlock_.activated().value()) {
            refusedWhileBlocked_.push(event);
            return false;
        }
        return handleEvent(event);
    };
    // This and pushPastBlock both skip the block check. The difference is that pushPastBlock still
    // goes through handleEvent() and reports its result, whereas this one takes the forced path
    // and returns nothing.
    screenEvents.forcePush = [this](const ScreenEventPtr& event) { handleEventForced(event); };
    screenEvents.pushPastBlock = [this](const ScreenEventPtr& event) { return handleEvent(event); };
    // Dispose() closes the popup before the tracker runs, so closePopup() finds nothing here
    // unless another popup was set in between.
    tracker.track([this] { (void)closePopup(); });

    cfg = std::make_shared<GameConfigAsset::Init>(session->gameConfig());
    // The player's character among the configured views; none when the stored one is unknown.
    selectedCharacter = session->gameStateRx().map([cfg = cfg](const std::shared_ptr<GameState>& state) {
        const auto guid = state->user()->characterGuid;
        // Entries without an asset are passed over because their guid cannot be read. The first
        // character with the stored guid wins.
        for (const auto& character : cfg->characters) {
            if (character.asset && character.asset->guid == guid) return some(character);
        }
        return Option<CharacterDataAsset::Init>();
    });

    MatchmakingCallbacks callbacks;
    // This callback and the next share one error screen; the flag tells them apart, false for a
    // fatal error and true for a network one.
    callbacks.onFatalError = [this](const std::string& error) {
        showErrorScreenForUnhandledErrorAndRestartGame(error, false);
    };
    callbacks.onNetworkError = [this](const std::string& error) {
        showErrorScreenForUnhandledErrorAndRestartGame(error, true);
    };
    callbacks.showPopup = [this](const std::string& message, const std::string& info) {
        showMessagePopup(message, info);
    };
    callbacks.restartGame = [](PendingActionPtr action) {
        restartGame(GlobalSession::maybeSession().get(), some(std::move(action)));
    };
    // Held weakly, so that the callbacks alone do not keep the session alive. Each use locks it
    // first, and a local match is simply not started once the session is gone.
    const std::weak_ptr<LoggedInSession> weakSession = session;
    callbacks.localMatchInit = [weakSession](const LocalMatchArgs& args) {
        if (const auto held = weakSession.lock()) MainEntryPoint::localMatchInit(held, args);
    };
    callbacks.runServerMatchFinished = [weakSession](const ServerMatchFinishedArgs& args) -> RunServerMatchFinished {
        const auto held = weakSession.lock();
        // Without a session the report is an already completed future, so whoever waits for the
        // match to be reported can carry on instead of waiting for good.
        return held ? MainEntryPoint::runServerMatchFinished(held, args)
                    : RunServerMatchFinished([](const MatchResults&) { return Future<Unit>::successful(Unit()); });
    };
    callbacks.gameFinished = [](RunServerMatchFinished report) { return MainEntryPoint::gameFinished(report); };
    callbacks.getSelectedCharacter = [selected = selectedCharacter] {
        const auto& character = selected.value();
        // An unknown stored character gives an empty handle, so the receiver has to expect one.
        return character ? character.get().asset : Handle<CharacterDataAsset>();
    };
    callbacks.getSelectedGameModes = [this] {
        // The manager is created before the screens, so a question that comes this early gets the
        // default modes rather than a null access.
        return screens ? screens->gameModesPopup().selectedTeamGameModes() : defaultGameModes();
    };
    callbacks.getIconForRank = rankIcons(*session);
    // The process's relay, current again after an engine reset cleared the slot.
    if (!game::CorvexClient::current()) game::CorvexClient::setCurrent(&SessionMatchmaking::processRelay());
    matchmakingManager = SessionMatchmaking::create(session, std::move(callbacks));
    tracker.track([manager = matchmakingManager] { manager->Dispose(); });

    initConsole();
    (void)DConsole::instance().registrarOnShow(
        tracker, "MainEntryPoint", [this](DConsole&, DConsoleRegistrar& registrar) {
            (void)registrar.register_("Restart game", [] { restartGame(GlobalSession::maybeSession().get(), None); });
            (void)registrar.register_("Sign out and restart", [] {
                if (auto& global = GlobalSession::maybeSession()) global->forget();
                restartGame(GlobalSession::maybeSession().get(), None);
            });
            (void)registrar.register_("Show error screen",
                                      [this] { showErrorScreenForUnhandledErrorAndRestartGame("Test error", false); });
        });
    // Hidden until the player is known to have a nickname: normalInitNicknameSet() is what calls
    // initTopBar().
    if (backing->screens.get() && backing->screens->topBar.get()) backing->screens->topBar->node().setActive(false);

    setUpVolumes();

    // Follows activeScreen_ and stays None until setUpActiveScreen() has passed on a first screen,
    // so the screens built next must cope with no active type.
    const auto activeType = activeScreen_.map([](const Option<std::shared_ptr<IUsableGameScreen>>& screen) {
        return screen ? some(screen.get()->screenType()) : Option<GameScreenType>();
    });
    // The screens get the tracker's address and a callback that captures this, so the controller
    // must not move in memory after this point.
    screens = std::make_unique<Screens::Init>(Screens::Init::Args{
        .tracker = &tracker,
        .backing = backing->screens,
        .events = screenEvents,
        .cfg = cfg,
        .session = session,
        .selectedCharacter = selectedCharacter,
        .screensData = backing->screensData,
        .isPopupActive = isPopupActive,
        .matchmakingProgress = matchmakingManager->matchmakingProgress(),
        .matchmakingState = matchmakingManager->matchmakingState(),
        .showMessagePopup = [this](const MessagePopup::Settings& settings) { showMessagePopup(settings); },
        .dropDownMenuExtended = dropDownMenuExtended,
        .joinDiscordDisplayed = joinDiscordDisplayed,
        .activeScreen = activeType,
        .spinCountLastVisit = spinCountLastVisit,
    });
    // The last argument tells the screen controller whether it is busy. It reads both counters at
    // the time of asking, so it is true while a server reply is awaited or events are blocked, and
    // false again once both have ended.
    sc = std::make_unique<GameScreenController>(
        screens->mainScreen(), backing->screenTransitions, [this] { return handleBack(); },
        [this] { return waitingForServer.activated().value() || eventBlock_.activated().value(); });
    // Needs sc, and fills activeScreen_, from which activeType above and the sidebar and
    // matchmaking display below derive their values.
    setUpActiveScreen();
    // In every build; only the debug builds' panel shows its button.
    MainScreenRewardsTest::setup(*sc, *screens, *session, alive_);

    const auto& screensBacking = backing->screens;
    if (screensBacking->sideBar.get()) {
        // The sidebar needs a plain type, so the time before any screen is active counts as Main.
        const auto sidebarType = activeScreen_.map([](const Option<std::shared_ptr<IUsableGameScreen>>& screen) {
            return screen ? screen.get()->screenType() : GameScreenType::Main;
        });
        // The chest-key flight's parts are the scene's shared screen assets; without them no key flies.
        const auto& screensData = backing->screensData;
        sidebarInit = std::make_shared<Sidebar::Init>(
            screensBacking->sideBar, tracker, sidebarType, screenEvents, SidebarSession::from(*session),
            screensData.get() ? screensData->addChestKeysAnimation() : Sidebar::AddKeysAnimation(),
            screens->spinWheelAnimationIsPlaying());
        tracker.track([sidebar = sidebarInit] { sidebar->Dispose(); });
        // A pending chest-key animation plays once the main screen shows, and only then.
        RxValOps::zip(sc->maybePendingKeysToChestAnimation(), activeType,
                      [](const Option<PendingKeysToChestAnimation>& pending, const Option<GameScreenType>& type) {
                          return pending.isSome() && type == some(GameScreenType::Main);
                      })
            .subscribe(tracker, [this, activeType](bool play) {
                // A change to false needs no action here. If an animation is pending while another
                // screen shows, the zipped value is false; returning to Main turns it true and
                // starts the flight.
                if (play)
                    sidebarInit->playPendingAddKeysAnimation(*sc, activeType, matchmakingManager->matchmakingState());
            });
    }
    if (screensBacking->matchmakingStateDisplay.get()) {
        matchmakingStateDisplayInit =
            std::make_shared<MatchmakingStateDisplay::Init>(screensBacking->matchmakingStateDisplay, tracker);
        const auto progress = matchmakingManager->matchmakingProgress();
        const auto onMain = activeScreen_.map([](const Option<std::shared_ptr<IUsableGameScreen>>& screen) {
            return screen && screen.get()->screenType() == GameScreenType::Main;
        });
        // The separate display is blanked on the main screen. With a search 12 seconds old, Main
        // gives None, while another screen gives the 12 seconds and the estimate.
        const auto shown =
            RxValOps::zip(progress, onMain, [](const Option<MatchmakingManager::ProgressTime>& p, bool main) {
                return main ? Option<MatchmakingManager::ProgressTime>() : p;
            });
        shown.subscribe(
            tracker, [display = matchmakingStateDisplayInit](const Option<MatchmakingManager::ProgressTime>& p) {
                display->updateState(p ? some(MatchmakingStateDisplay::ProgressTime{p.get().secondsPassed, p.get().eta})
                                       : None);
            });
        // Going back to the root is not enough by itself, because the root need not be the main
        // screen. The type is therefore checked after the return, and another root is replaced.
        UIExts::uiClick(screensBacking->matchmakingStateDisplay).subscribe(tracker, [this](Unit) {
            sc->backToRoot();
            const auto& active = activeScreen_.value();
            if (!active || active.get()->screenType() != GameScreenType::Main)
                sc->replaceCurrentScreen(screens->mainScreen());
        });
    }
    setUpSpinner();

    const auto backingHandle = backing;
    // The backing component drives update() through this listener, so the listener has to go
    // before the controller does, or the event would call into a destroyed object.
    updateListener_ = backing->updateEvent.add([this] { update(); });
    tracker.track([backingHandle, id = updateListener_] {
        // On a scene change the component may be destroyed before the controller is disposed; the
        // handle then yields null and there is no listener left to remove.
        if (auto* component = backingHandle.get()) component->updateEvent.remove(id);
    });
    reportMenu(*this);
    Debug::log(format("{0} Init End, Time = {1}", "MainEntryPoint", elapsedSeconds(startedAt)));
}

MainEntryPoint::Init::~Init() { Dispose(); }

// Can be called by hand and again by the destructor: disposed_ lets only the first call through.
// The shared alive_ flag is lowered before anything is torn down, so that code holding it can
// already see the end.
void MainEntryPoint::Init::Dispose() {
    if (std::exchange(disposed_, true)) return;
    *alive_ = false;
    // Closing the popup first, outside the tracker's pass: its close may still hand the tracker something.
    (void)closePopup();
    tracker.Dispose();
}

// Subscribes the mixers to the two stored levels. The sound settings are copied into each handler,
// and groups and mixers are checked at every change, so a scene without them just stays
// unaffected.
void MainEntryPoint::Init::setUpVolumes() {
    auto& settings = GameSettings::instance();
    const SoundSettings& sound = backing->soundSettings;
    settings.musicLevel.subscribe(tracker, [this, sound](float level) {
        const float decibels = volumeInDecibels(level);
        if (log.isDebug()) log.debug(format("setting music level to {0}db", decibels));
        if (sound.musicMixerGroup.get() && sound.musicMixerGroup->audioMixer.get())
            sound.musicMixerGroup->audioMixer->setFloat(sound.exposedMusicVolumeName, decibels);
    });
    settings.soundLevel.subscribe(tracker, [this, sound](float level) {
        const float decibels = volumeInDecibels(level);
        if (log.isDebug()) log.debug(format("setting sounds level to {0}db", decibels));
        // Both groups are driven through the same exposed parameter name. They may belong to
        // different mixers, so each group's own mixer is set.
        for (const auto& group : {sound.soundsMixerGroup, sound.soundsMixerGroup2}) {
            if (group.get() && group->audioMixer.get())
                group->audioMixer->setFloat(sound.exposedSoundsVolumeName, decibels);
        }
    });
}

void MainEntryPoint::Init::setUpActiveScreen() {
    sc->active().subscribe(tracker, [this](const std::shared_ptr<IUsableGameScreen>& screen) {
        // Pushed before activeScreen_ is updated, so a listener that reads activeScreen_ during
        // this event still sees the screen being left.
        onScreenChanged.push(Unit());
        if (backing->background.get()) backing->background->setActive(screen->useBackground());
        session->analytics().logEvent(GameEvent(GameEvent::ScreenOpened{IScreenExts::analyticsScreenName(*screen)}));
        activeScreen_.setValue(some(screen));
    });
}

// Shows the overlay spinner only when the server keeps the player waiting, so quick replies cause
// no flicker. A per-frame check turns the wait into spinnerShouldShow_, and changes of that flag
// play one timeline forwards to show the spinner or backwards to hide it.
void MainEntryPoint::Init::setUpSpinner() {
    const float minSeconds = backing->minResponseTimeForSpinner.seconds();
    waitingForServer.activated().subscribe(tracker, [this](bool active) {
        // Unscaled time keeps the wait true to the clock even while the game's time scale is
        // slowed down.
        if (active) waitStartedAt_ = Time::unscaledTime();
    });
    const auto flag = spinnerShouldShow_;
    const auto waiting = waitingForServer.activated();
    // Read through a function because the start time changes with each wait; a copy taken here
    // would stay at its initial value.
    const auto startedAt = [this] { return waitStartedAt_; };
    tracker.track(ASync::EveryFrame(backing, [flag, waiting, startedAt, minSeconds] {
        // With a minimum of 1 second and a wait begun at 10.0, the flag is false at 10.9 and true
        // at 11.1. It falls on the first check after the wait ends.
        flag.setValue(waiting.value() && Time::unscaledTime() > startedAt() + minSeconds);
        return true;
    }));
    const Handle<SceneNode> spinner = backing->spinnerOnEverything;
    const Handle<CanvasGroup> group = backing->spinnerCanvasGroup;
    // The timeline has not run yet, so the hidden, transparent state that it starts from must be
    // set by hand.
    if (spinner.get()) spinner->setActive(false);
    if (group.get()) group->setAlpha(0);
    const auto showHide = Tween<>::callback([spinner](TweenCallback::Event event) {
        if (spinner.get()) spinner->setActive(event.playingForwards);
    });
    const auto fade = Tweener<>::tweenFloat(0, 1, Eases::linear, 0.5f, [group](float alpha) {
        if (group.get()) group->setAlpha(alpha);
    });
    auto builder = TweenTimeline::builder();
    // The callback and the fade sit at the same position. Played forwards, the node is active
    // while it fades in; played backwards, the fade out comes first and the node is switched off
    // at its end.
    builder.insert(minSeconds, showHide);
    builder.insert(minSeconds, fade);
    const auto manager = TweenManagerExts::managed(builder.build());
    tracker.track(manager);
    spinnerShouldShow_.subscribe(tracker, [manager, first = std::make_shared<bool>(true)](bool show) {
        // Not on subscription: only changes move the spinner.
        if (std::exchange(*first, false)) return;
        if (show) {
            manager->timescale = 1;
            manager->play(true);
        } else {
            // Hiding runs five times as fast: the half-second fade takes a tenth of a second, so
            // the spinner hardly lingers after the reply.
            manager->timescale = 5;
            manager->resume(false);
        }
    });
}

void MainEntryPoint::Init::initConsole() {
    // The page goes with the tracker, so its commands never outlive this controller.
    game::DConsoleGame::registerRunVsBots(tracker, [this](int bots) { startBotMatch(bots); });
}

// Starts a match against bots on the testing map and mode from the backing component, bypassing
// matchmaking. The player's own character and starting weapon are used, and the result is not
// reported to the server.
void MainEntryPoint::Init::startBotMatch(int bots) {
    const auto state = session->gameState();
    const auto& characterGuid = state->user()->characterGuid;
    const auto weapon = state->getStartingWeapon(characterGuid);
    // The left side carries the reason why no starting weapon was found. No match can be described
    // without one, so this throws before anything has been started.
    if (weapon.isLeft()) throw InvalidOperationException(weapon.unsafeGetLeft());
    const auto& character = selectedCharacter.value();
    // Stays None when the stored character is not among the configured ones, or has no asset; the
    // match is still created.
    const Option<CharacterDataLink> yourCharacter =
        character && character.get().asset ? some(character.get().asset->link()) : Option<CharacterDataLink>();
    const auto descriptor =
        Local::createRandomLocal(session->userId().id, backing->mapForTesting, backing->gameModeForTesting, bots,
                                 yourCharacter, some(weapon.unsafeGetRight()->link()), None, Rng::now(), true, false);
    const MatchmakingSession values = matchmakingSessionOf(session);
    // Stands in for the server report with a future that is already complete, so the end of the
    // match has nothing to wait for.
    const RunServerMatchFinished reportNothing = [](const MatchResults&) { return Future<Unit>::successful(Unit()); };
    MainEntryPoint::localSessionInit(LocalSession{
        .descriptor = descriptor,
        .gameFinished = gameFinished(reportNothing),
        .analytics = values.analytics,
        .onMapLoaded = MatchSettings::mapLoaded([] {}),
        .dailyQuests = qel::replays::daily_quests::DailyQuestsProgress::createEmpty(),
        .setFriendStatus = {},
        // The two enumerations number their cases alike.
        .showInGameStats = static_cast<game::ShowInGameStats>(values.showInGameStats),
        .getIconForRank = rankIcons(*session),
        .showPlayerLevels = values.showPlayerLevels,
        .showBotIcons = values.showBotIcons,
        .localInputArgs = values.localInputArgs,
    });
}

void MainEntryPoint::Init::playMusic() const {
    // The scene's own source when it has one; else the menu theme, which outlasts the reloads of a restart.
    const auto& source = backing->soundSettings.musicSource;
    if (source.get()) {
        source->play();
    } else {
        (void)BackgroundMusic::play("menu");
    }
}

// Decides the first view, in this order: a requested new session, a connection error that is
// already there, then the pending action. Only a start without a pending action, or with rewards
// once they are done, goes on to normalInit().
void MainEntryPoint::Init::start() {
    started_ = true;
    // At INFO, so that a release build's log tells when the menu starts.
    log.info("start");
    // Reads and clears the flag in one step, so the request causes a single restart. The scene is
    // about to be reloaded, hence the return before anything else is set up.
    if (std::exchange(MainEntryPoint::shouldStartNewSession(), false)) {
        restartGame(&session->globalSession(), None);
        return;
    }
    // A failure of a queued action that nobody heard reaches this subscriber once; the error screen it shows must stay
    // on top, so the start ends here.
    const auto errorShown = std::make_shared<bool>(false);
    // Subscribing can call the handler at once, which is what the check after it relies on. The
    // flag is shared rather than a local variable because the handler stays subscribed after
    // start() has returned.
    session->connectionError().subscribe(tracker, [this, errorShown](const ServerAPI::RequestError& error) {
        *errorShown = true;
        handleRequestError(error);
    });
    if (*errorShown) return;
    // Reached only when no error is showing. On an error the slot is left as it was, whereas the
    // restart branch above overwrites it with None.
    auto pending = PendingActionSlot::take();
    if (log.isDebug())
        log.debug(format("{0}={1}", "maybePendingAction", pending ? pending.get()->ToString() : std::string("None")));
    if (!pending) {
        playMusic();
        normalInit();
        return;
    }
    const PendingActionPtr action = pending.get();
    // The branches are tried in order, so an action that fitted several kinds would be handled as
    // the first. An error does not lead to normalInit(), because its screen takes the place of the
    // menu.
    if (const auto* error = dynamic_cast<const IPendingError*>(action.get())) {
        playMusic();
        processPendingError(*error);
        // The error screen shows at once; the shade that the match left lifts off it.
        if (backing) backing->liftMatchShade();
    } else if (const auto* rewards = dynamic_cast<const IPendingRewards*>(action.get())) {
        // The usual menu start waits until the rewards have been processed; starting it at once
        // would bring up its popups and screens in the middle of them.
        playMusic();
        processPendingRewards(*rewards).onComplete([this, alive = std::weak_ptr<bool>(alive_)](const Unit&) {
            if (alive.expired()) return;
            if (backing) backing->liftMatchShade();
            normalInit();
        });
    } else if (const auto* tutorial = dynamic_cast<const PendingAction::RunTutorial*>(action.get())) {
        // Neither the menu music nor normalInit() is started on this path.
        playTutorial(*tutorial);
    } else {
        failNoPendingActionCase();
    }
}

// A missing nickname and an empty one are treated alike: the player is sent to choose one, and the
// steps of normalInitNicknameSet() are not run from here.
void MainEntryPoint::Init::normalInit() {
    const auto& nickname = session->gameState()->user()->nickname;
    if (nickname && !nickname.get().empty()) {
        normalInitNicknameSet();
        return;
    }
    log.debug("Username not set");
    // The suggested name comes from Steam when its data is present, otherwise from Google; with
    // neither, the screen opens without a suggestion.
    Option<std::string> initial;
    if (initializer.maybeSteamData) {
        initial = some(initializer.maybeSteamData.get().username);
    } else if (initializer.maybeGoogleData) {
        initial = initializer.maybeGoogleData.get().username;
    }
    sc->goToNextScreen(screens->createSelectUsernameScreen(initial));
}

// Expects a nickname to be set, and should run once per controller: its subscriptions last until
// the tracker is disposed, so a second run would double the popups and the counting of server
// waits.
void MainEntryPoint::Init::normalInitNicknameSet() {
    initTopBar();
    setupPushHandling();
    const auto friends = session->friendService();
    // Only a found match counts as starting. Searching, and no matchmaking at all, both show
    // friends the plain online status, so a cancelled match resets it too.
    matchmakingManager->matchmakingState().subscribe(tracker, [friends](const Option<MatchmakingState>& state) {
        if (state && state.get().isMatched()) {
            friends->status.setValue(IFriendStatusOnline(FriendStatus::MatchStarting{}));
        } else {
            friends->status.setValue(IFriendStatusOnline(FriendStatus::Online{}));
        }
    });
    friends->onVersionMismatch.subscribe(tracker, [this](const InMsg::VersionMismatch&) {
        handleExpectedRequestError(ServerAPI::ExpectedError{ServerAPI::ExpectedErrorType::ClientVersionMismatch});
    });
    // The manager tries again by itself, every half minute.
    friends->onServiceFull.subscribe(tracker, [this](const Unit&) {
        showMessagePopup("The friend service is full right now.",
                         "Friends, parties and chat will connect once there is room.");
    });
    // Its screen changed with no word: the party's panel went and PLAY came back.
    friends->onPartyLost.subscribe(tracker, [this](const Unit&) {
        showMessagePopup("Your party has ended.",
                         "The connection to the server was lost. Invite your friends again once it is back.");
    });
    // Joining a party acts like a press of the Battle button. Important screens are not
    // interrupted, and the event goes through the ordinary push, so an active event block refuses
    // it.
    friends->inPartyRx.subscribe(tracker, [this](bool inParty) {
        if (!inParty) return;
        const auto& active = activeScreen_.value();
        if (active && GameScreenType_::isImportant(active.get()->screenType())) return;
        (void)screenEvents.push(toEvent(ScreenEvents::SimpleButton::Type::Battle));
    });
    // A found match being started counts as waiting for the server.
    const auto startingMatch = matchmakingManager->matchmakingState().map(
        [](const Option<MatchmakingState>& state) { return state.isSome() && !state.get().isMatchmakingBool(); });
    // The value delivered on subscribing is skipped, because a false at that point would call
    // decrease() with no increase() before it. Afterwards a match that starts adds one wait, and
    // leaving that state takes it away again.
    startingMatch.subscribe(tracker, [this, first = std::make_shared<bool>(true)](bool starting) {
        if (std::exchange(*first, false)) return;
        if (starting) {
            waitingForServer.increase();
        } else {
            waitingForServer.decrease();
        }
    });
    // The flag is set only if the popup really came up; when showDiscordPopup() returns false, a
    // later start tries again.
    if (!joinDiscordDisplayed.value() && showDiscordPopup(false)) joinDiscordDisplayed.setValue(true);
    events().watchMatchReports();
    events().watchServerBusy();
}

// Matchmaking and screens advance on every call, whatever the state of the friend service. The
// rest only deals with party invitations, so it can return early.
void MainEntryPoint::Init::update() {
    matchmakingManager->update();
    sc->update();
    const auto friends = session->friendService();
    FriendServiceManager::ConnectedPtr connected;
    Option<FriendServiceManager::State> state;
    // Both variables are outputs, and connected may be used only after this call has returned
    // true.
    if (!friends->connectedAndLoggedIn_out(connected, state)) return;
    const auto& active = activeScreen_.value();
    // The checks come before the dequeue on purpose: an invitation that cannot be shown now stays
    // in the queue for a later frame instead of being lost. At most one is taken per call.
    if (active && GameScreenType_::isImportant(active.get()->screenType())) return;
    if (backing->screens.get() && backing->screens->partyNotificationShowing()) return;
    FriendServiceManager::PendingPartyInvitation invitation;
    if (connected->tryDequeuePendingInvitation(invitation)) handlePartyInvitation(invitation);
}

// Returns whether there was a popup to close. The slot is emptied before close() runs, so a close
// that leads back here finds nothing and cannot close the same popup twice; the local copy keeps
// the popup alive meanwhile.
bool MainEntryPoint::Init::closePopup() {
    const auto popup = maybeActivePopup_.value();
    if (!popup) return false;
    maybeActivePopup_.setValue(None);
    popup.get()->close();
    return true;
}

// Closes the previous popup first, so two are not active together. Passing None just closes the
// current one.
void MainEntryPoint::Init::setMaybeActivePopup(Option<std::shared_ptr<IPopup>> popup) {
    (void)closePopup();
    maybeActivePopup_.setValue(std::move(popup));
}

// A null session is accepted and skips the sign-out. The steps that may fail are inside the try
// block, so an exception from them is logged and the scene is reloaded all the same.
void MainEntryPoint::Init::restartGame(Session* session, Option<PendingActionPtr> pendingAction) {
    try {
        if (session) session->signOut();
        cleanUpAfterMatch();
    } catch (...) {
        Log::d().error(std::current_exception());
    }
    // A match's end slows its time down to a stop, and only its finish screen's close sets it going again: the menu
    // that a restart from there brings runs at the usual pace.
    Time::setTimeScale(1);
    // Written after the clean-up and before the load, so that the next controller's start() finds
    // exactly this action; None also removes an older one.
    PendingActionSlot::maybePendingAction() = std::move(pendingAction);
    MainEntryPoint::shouldStartNewSession() = false;
    // Both flags outlive the scene, so they are reset here. Left true, this one would make
    // relayFailed() ignore real connection failures in the new menu, and the one above would make
    // start() restart again.
    MainEntryPoint::matchResultHandedOver() = false;
    SceneManager::loadScene(MainEntryPoint::SCENE_NAME.name);
}

} // namespace flow
