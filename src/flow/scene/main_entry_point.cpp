#include "flow/scene/main_entry_point.h"

#include "flow/scene/menu_controller.h"
#include "flow/startup/main_scene_load.h"
#include "flow/startup/main_scene_name.h"
#include "flow/startup/test_mode.h"
#include "game/match/loading/map_loading_controller.h"
#include "game/match/session/corvex_client.h"
#include "game/sounds/gameplay_sound.h"
#include "online/session/match_reports.h"
#include "online/session/session_matchmaking.h"
#include "platform/engine/input/input.h"
#include "platform/engine/loop/time.h"
#include "platform/engine/render/assets/sprite.h"
#include "platform/engine/scene/scene.h"
#include "platform/engine/system/application.h"
#include "platform/engine/system/debug.h"
#include "platform/engine/ui/graphics/image.h"
#include "progression/data/database/kestrum_db.h"
#include "progression/metagame/client_identity.h"
#include "reactive/futures/future_combinators.h"
#include "reactive/log/default_scoped_log.h"
#include "reactive/log/loggers.h"
#include "toolkit/async/async.h"
#include "toolkit/console/dconsole.h"
#include "toolkit/loading/scene_pictures.h"
#include "toolkit/loading/scene_steps.h"
#include "toolkit/nodes/ui_exts.h"

namespace flow {
namespace {

ILog& sceneLog() {
    static auto* const log = new DefaultScopedLog("MainEntryPoint");
    return *log;
}

/// Holds the pause subscription from one load of the scene to the next.
std::unique_ptr<DisposableTracker>& staticTracker() {
    static auto* const tracker = new std::unique_ptr<DisposableTracker>();
    return *tracker;
}

/// The live component, for the pause watcher, which outlives it.
Handle<MainEntryPoint>& current() {
    static auto* const handle = new Handle<MainEntryPoint>();
    return *handle;
}

bool& replayInvokeStarted() {
    static bool started = false;
    return started;
}

/// The developer labels show in debug builds and wherever the stored override asks for them.
bool developerFlag() {
    const auto& stored = online::Initializer::devModeOverride().value();
    return stored ? stored.get() : Application::isDebugBuild();
}

void setText(const Handle<Text>& label, const std::string& text) {
    if (label.get()) label->setText(text);
}

double elapsedSeconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

/// Loads the main scene in steps, while the match still shows under its finish screen's shade, and then it replaces
/// the match in the next frame, which also starts it and draws its first picture. In one frame the build and the
/// activation took the main thread for over 50 ms while the menu's first requests travelled, and the pictures made as
/// the first picture drew them some 50 ms more.
void loadMainSceneInSteps() {
    const auto loading = loadMainSceneHeld();
    (void)AsyncOperation::run([loading](AsyncOperation&) {
        // The build holds at 0.9 until it may wake.
        if (!loading->isDone() && loading->progress() < 0.9f) return false;
        loading->allowSceneActivation = true;
        return true;
    });
}

/// Frames after the scene's start by which the pictures that the scene before left alone have been let go. The
/// scene's hidden ones (the main screen under a match's rewards or behind the login) are made ahead from then on:
/// made all in the frame that shows them first, they took the main thread for up to 60 ms as the rewards gave way to
/// the menu, and 60 to 110 ms as the login's answer showed the main screen.
constexpr int framesToRelease = 3;

} // namespace

const SceneName MainEntryPoint::SCENE_NAME{std::string(mainSceneName)};

bool& MainEntryPoint::shouldStartNewSession() {
    static bool value = false;
    return value;
}

bool& MainEntryPoint::entersFromMatch() {
    static bool value = false;
    return value;
}

bool& MainEntryPoint::matchResultHandedOver() {
    static bool value = false;
    return value;
}

MainEntryPoint::MainEntryPoint() = default;
MainEntryPoint::~MainEntryPoint() = default;

DisposableTracker& MainEntryPoint::tracker() {
    if (!tracker_) tracker_ = std::make_unique<DisposableTracker>();
    return *tracker_;
}

void MainEntryPoint::onDestroy() {
    *alive_ = false;
    if (controller_) controller_->Dispose();
    controller_.reset();
    if (tracker_) tracker_->Dispose();
    if (current() == Handle<MainEntryPoint>(this)) current() = nullptr;
}

void MainEntryPoint::start() {
    startedAt_ = std::chrono::steady_clock::now();
    Debug::log(format("{0} Start", "MainEntryPoint"));
    // From its first frame, so that no frame shows the scene bare between the match's shade and its own.
    startedUnderShade_ = std::exchange(entersFromMatch(), false) && screenTransitions.get();
    if (startedUnderShade_) screenTransitions->setAlpha(1);
    auto& initializer = online::Initializer::instance();
    current() = Handle<MainEntryPoint>(this);
    startReplayShortcutWatcher();

    const bool developer = developerFlag();
    for (const auto& label : {devServerUrlLabel, devErrorLabel}) {
        if (label.get()) label->node().setActive(developer);
    }
    GameplaySound::fallbackAudioMixerGroup = soundSettings.soundsMixerGroup;
    if (auto& previous = staticTracker()) previous->Dispose();
    staticTracker() = std::make_unique<DisposableTracker>();

    if (developer) {
        const auto& override_ = online::Initializer::serverOverride().value();
        setText(devServerUrlLabel,
                override_ ? format("{0}\n{1}", format("{0} (overriden)", override_.get().name), override_.get().url())
                          : format("{0}\n{1}", "localhost", online::Initializer::LOCAL_URL));
    }
    game::MainEntryPoint::initInput();

    const std::string testMap = initializer.data()->testModeMap();
    (void)DConsole::instance().registrarOnShow(tracker(), "Game tests",
                                               [testMap](DConsole& console, DConsoleRegistrar& registrar) {
                                                   (void)registrar.register_("Run test mode", [&console, testMap] {
                                                       console.destroy();
                                                       TestMode::run(testMap);
                                                   });
                                               });
    KestrumDB::Init();

    startPauseWatcher();
    (void)ASync::AfterXFrames(framesToRelease,
                              [scene = Handle<Scene>(&node().scene())] { ScenePictures::prepare(scene); });
    if (connectButton.get()) {
        UIExts::uiClick(connectButton).subscribe(tracker(), [this](Unit) { connectingStep(true); });
    }
    connectingStep(false);
}

void MainEntryPoint::resetViews() {
    for (const auto* view : {&connectionFailed, &certificateUntrusted, &certificateNameMismatch, &versionMismatch,
                             &versionMismatchSteam, &connecting, &connected})
        view->invertedApply();
}

void MainEntryPoint::connectingStep(bool forceReconnect) {
    ScopedLog log("MainEntryPoint.connecting", Log::d());
    setText(devErrorLabel, "");
    resetViews();
    connecting.apply();
    const std::weak_ptr<bool> alive = alive_;
    online::Initializer::instance().connect(forceReconnect).onComplete([this, alive](const LoginOutcome& outcome) {
        if (alive.expired()) return;
        ScopedLog log("MainEntryPoint.connecting", Log::d());
        outcome.voidFold(
            [&](const ServerAPI::RequestError& error) {
                resetViews();
                liftMatchShade();
                // A server that answered is told apart: what the player must change is then not the line.
                switch (error.certificateRefusal()) {
                    case net::CertificateRefusal::Untrusted: certificateUntrusted.apply(); break;
                    case net::CertificateRefusal::NameMismatch: certificateNameMismatch.apply(); break;
                    case net::CertificateRefusal::None: connectionFailed.apply(); break;
                }
                const std::string text = toText(error);
                setText(devErrorLabel, text);
                log.error(text);
                forgetRelayErrorTold();
            },
            [&](const VersionMismatch& mismatch) {
                resetViews();
                liftMatchShade();
                (game::ClientPlatform::current().isSteam() ? versionMismatchSteam : versionMismatch).apply();
                setText(devErrorLabel, format("link={0}\n", mismatch.updateLink) +
                                           format("required={0}\n", mismatch.requiredVersion) +
                                           format("current={0}", Session::gameVersion().asString()));
                if (updateButton.get()) {
                    const std::string link = mismatch.updateLink.url();
                    UIExts::uiClick(updateButton).subscribe(tracker(), [link](Unit) { Application::openURL(link); });
                }
                if (exitButton.get())
                    UIExts::uiClick(exitButton).subscribe(tracker(), [](Unit) { Application::quit(); });
            },
            [&](const LoggedInSessionPtr& session) { afterLogin(session); });
    });
}

void MainEntryPoint::forgetRelayErrorTold() {
    auto& pending = PendingActionSlot::maybePendingAction();
    if (!pending || !dynamic_cast<const PendingAction::CorvexConnectionError*>(pending.get().get())) return;
    // The failed login's view has told the player that the connection is gone, relay and server alike: its retry,
    // once the server is back, leads to the menu rather than to a second telling of it.
    sceneLog().info(format("The failed login tells of the lost connection: {0} is dropped", pending.get()->ToString()));
    pending = None;
}

void MainEntryPoint::afterLogin(const LoggedInSessionPtr& session) {
    sceneLog().info(format("Total {0} Start time = {1}", "MainEntryPoint", elapsedSeconds(startedAt_)));
    auto& pending = PendingActionSlot::maybePendingAction();
    if (!pending && !TutorialsPassed_::introPassed(session->gameState()->user()->tutorialsPassed)) {
        pending = some<PendingActionPtr>(std::make_shared<PendingAction::RunTutorial>(
            std::make_shared<const TutorialDefinition>(session->serverGameConfig().gameProgress.intro),
            TutorialsPassed::Intro));
    }
    if (pending) {
        if (sceneLog().isDebug()) sceneLog().debug(format("pending action: {0}", pending.get()->ToString()));
        buildController(session);
        resetViews();
        connected.apply();
        controller_->start();
        return;
    }
    sceneLog().debug("no pending action");
    buildController(session);
    const std::weak_ptr<bool> alive = alive_;
    ASync::AfterXFrames(2, [this, alive] {
        if (alive.expired()) return;
        sceneLog().debug("starting first run transition");
        const auto started = [this, alive] {
            if (!alive.expired() && controller_) controller_->start();
        };
        const auto shade = [this, alive] {
            if (alive.expired()) return;
            resetViews();
            connected.apply();
        };
        if (!screenTransitions.get() || startedUnderShade_) {
            // Under a match's shade already, the menu starts under it, so that the main screen comes out of it with
            // its bars; only the fade out is left, unless the menu's start began one of its own.
            shade();
            started();
            liftMatchShade();
            return;
        }
        const auto routine = screenTransitions->doTransition(shade, ScreenTransitions::TransitionType::ShadeInOut);
        if (routine->finished()) {
            started();
        } else {
            (void)routine->onFinish(started);
        }
    });
}

void MainEntryPoint::liftMatchShade() {
    if (!std::exchange(startedUnderShade_, false) || !screenTransitions.get()) return;
    // Only where nothing has faded it out meanwhile, as the reward screens do.
    const auto* image = screenTransitions->transitionImage.get();
    if (screenTransitions->inTransition() || !image || image->color().a <= 0) return;
    (void)screenTransitions->doTransition({}, ScreenTransitions::TransitionType::ShadeOut);
}

Future<Unit> MainEntryPoint::playIntroSlideshow() {
    if (!introSlideshow) return Future<Unit>::successful(Unit());
    const Handle<Slideshow> slides = introSlideshow.instantiate();
    const Handle<Scene> scene(&node().scene());
    std::vector<Handle<Sprite>> pictures;
    for (const auto& image : slides->getComponentsInChildren<Image>(true)) {
        if (const auto sprite = image->sprite()) pictures.push_back(sprite);
    }
    const auto glyphs = SceneSteps::glyphs(ScenePictures::stepBudget);
    const Handle<MainEntryPoint> host(this);
    return Future<Unit>::async([host, slides, scene, pictures, glyphs](const Promise<Unit>& done) {
        auto frames = std::make_shared<int>(0);
        (void)ASync::EveryFrame(host, [slides, scene, pictures, glyphs, frames, done] {
            if (!slides || !scene) return false;
            // Nothing in the frame that asks for them, which may be the login's and has enough to do.
            if (++*frames == 1) return true;
            if (*frames == 2) ScenePictures::prepare(scene);
            const auto waiting = [](const Handle<Sprite>& sprite) { return sprite.get() && sprite->isWaiting(); };
            if (std::ranges::any_of(pictures, waiting)) Sprite::makeWaitingLevels(ScenePictures::stepBudget);
            if (!glyphs(*scene) || std::ranges::any_of(pictures, waiting)) return true;
            slides->play().onComplete([node = Handle<SceneNode>(&slides->node()), done](const TweenCallback::Event&) {
                destroy(node);
                done.tryComplete(Unit());
            });
            return false;
        });
    });
}

void MainEntryPoint::buildController(const LoggedInSessionPtr& session) {
    controller_ = std::make_unique<Init>(Handle<MainEntryPoint>(this), session, RxVal<bool>(appPaused_),
                                         online::Initializer::instance());
    online::Initializer::setAupRunningSettings();
}

void MainEntryPoint::startPauseWatcher() {
    const auto appPaused = appPaused_;
    auto pausedAt = std::make_shared<double>(0);
    ASync::onAppPause().subscribe(*staticTracker(), [appPaused, pausedAt](bool paused) {
        if (paused) {
            appPaused.setValue(true);
            *pausedAt = Time::realtimeAsDouble();
            return;
        }
        const double minutes = (Time::realtimeAsDouble() - *pausedAt) / 60;
        if (!isLongPause(minutes)) {
            appPaused.setValue(false);
        } else if (current().get()) {
            Init::restartGame(GlobalSession::maybeSession().get(), None);
        } else {
            shouldStartNewSession() = true;
        }
    });
}

void MainEntryPoint::startReplayShortcutWatcher() {
    if (std::exchange(replayInvokeStarted(), true)) return;
    // Copies: the watcher outlives this scene.
    const KeyCodeWithModifiers shortcut = replayRunnerShortcut;
    const std::string scene = replayRunnerScene._scenePath;
    if (shortcut.keyCode() == KeyCode::None || scene.empty()) return;
    struct Keys {
        bool getKey(KeyCode key) const { return Input::getKey(key); }
        bool getKeyDown(KeyCode key) const { return Input::getKeyDown(key); }
        bool getKeyUp(KeyCode key) const { return Input::getKeyUp(key); }
    };
    (void)ASync::EveryFrame([shortcut, scene] {
        if (shortcut.getKeyDown(Keys())) {
            if (auto& session = GlobalSession::maybeSession()) session->signOut();
            SceneManager::loadScene(scene);
        }
        return true;
    });
}

RunServerMatchFinished MainEntryPoint::runServerMatchFinished(const LoggedInSessionPtr& session,
                                                              const ServerMatchFinishedArgs& args) {
    const std::weak_ptr<LoggedInSession> weak = session;
    return [weak, args](const MatchResults& results) -> Future<Unit> {
        const auto session = weak.lock();
        if (!session) return Future<Unit>::successful(Unit());
        online::MatchFinished::Request request;
        request.results = results;
        request.questProgress = args.dailyQuestsProgress
                                    ? args.dailyQuestsProgress
                                    : qel::replays::daily_quests::DailyQuestsProgress::createEmpty();
        request.map = MapGuid{args.mapGuid};
        request.inputs = args.recorder ? args.recorder->localRecorder().base64String() : std::string();
        auto resultsCopy = std::make_shared<const MatchResults>(results);
        // Kept on the device until the server has it: a hung server or a restart loses no match.
        auto report = KeptMatchReport::of(session->userId(), request, args.gameMode, args.online, args.campaignStage);
        return session->matchReports()
            .keepAndSend(std::move(report))
            .map([args, resultsCopy](const MatchReportOutcome& outcome) {
                using Kind = MatchReportOutcome::Kind;
                if (outcome.kind == Kind::Refused) {
                    PendingActionSlot::maybePendingAction() =
                        some<PendingActionPtr>(std::make_shared<PendingAction::FatalError>(
                            PendingAction::FatalError::matchFinishedFailed(outcome.error.get())));
                } else if (outcome.kind == Kind::Acknowledged) {
                    PendingActionSlot::maybePendingAction() =
                        some<PendingActionPtr>(std::make_shared<PendingAction::NormalMatchRewards>(
                            outcome.reply.get(), resultsCopy, MapGuid{args.mapGuid}, args.gameMode, args.online,
                            args.dailyQuestsProgress, args.campaignStage));
                }
                // Waiting: the menu tells the player, and shows the rewards once the server has them.
                return Unit();
            });
    };
}

MatchSettings::GameFinished MainEntryPoint::gameFinished(RunServerMatchFinished report) {
    return MatchSettings::gameFinished([report](const MatchResults& results, const Future<Unit>& finishScreenClosed) {
        matchResultHandedOver() = true;
        const Future<Unit> reported = report ? report(results) : Future<Unit>::successful(Unit());
        Futures::sequence(std::vector<Future<Unit>>{reported, finishScreenClosed}).onComplete([](const auto&) {
            sceneLog().debug("game finished future completed");
            if (corvex::RelayClient* relay = game::CorvexClient::current(); relay && relay->isConnected())
                relay->disconnect();
            matchResultHandedOver() = false;
            entersFromMatch() = true;
            loadMainSceneInSteps();
        });
        // The finish screen shows its loading view until the report has settled, and only then its shade.
        return reported;
    });
}

void MainEntryPoint::localMatchInit(const LoggedInSessionPtr& session, const LocalMatchArgs& args) {
    // The session's values as matchmaking reads them: quests, stats, flags and input.
    const MatchmakingSession values = matchmakingSessionOf(session);
    const auto quests = values.dailyQuestsProgress();
    const auto descriptor =
        std::make_shared<Local>(Application::isDebugBuild(), args.map, RuntimePlayer{session->userId(), args.nonce},
                                args.serverGameData, args.rngSeed, ReplayType(args.recorder));
    const ServerMatchFinishedArgs report{
        args.map->guid.asString(), args.serverGameData->gameMode(), false, quests, args.recorder, args.campaignStage};
    const auto friends = std::make_shared<SessionFriendService>(session->friendService());
    localSessionInit(LocalSession{
        .descriptor = descriptor,
        .gameFinished = gameFinished(runServerMatchFinished(session, report)),
        .analytics = values.analytics,
        .onMapLoaded = args.onMapLoaded,
        .dailyQuests = quests,
        .setFriendStatus = [friends](const IFriendStatus& status) { friends->setOwnStatus(status); },
        // The two enumerations number their cases alike.
        .showInGameStats = static_cast<game::ShowInGameStats>(values.showInGameStats),
        .getIconForRank = args.getIconForRank,
        .showPlayerLevels = values.showPlayerLevels,
        .showBotIcons = args.campaignStage.isSome() || values.showBotIcons,
        .localInputArgs = values.localInputArgs,
    });
}

void MainEntryPoint::localSessionInit(LocalSession args) {
    const auto setStatus = args.setFriendStatus;
    if (setStatus) setStatus(FriendStatus::MatchStarting{});
    MatchSettings settings;
    settings.onGameStarted = gameStartedChangeFriendStatus([setStatus](const IFriendStatus& status) {
        if (setStatus) setStatus(status);
    });
    const auto finished = args.gameFinished;
    settings.onGameFinished =
        MatchSettings::gameFinished([setStatus, finished](const MatchResults& results, const Future<Unit>& closed) {
            if (setStatus) setStatus(FriendStatus::MatchEnding{});
            return finished ? (*finished)(results, closed) : Future<Unit>::successful(Unit());
        });
    settings.onMapLoaded = args.onMapLoaded ? args.onMapLoaded : MatchSettings::mapLoaded([] {});
    // A match that cannot be built ends in the menu's error screen, as a room that cannot be joined does.
    settings.onLoadFailed = MatchSettings::loadFailed([](const std::string& why) {
        Init::restartGame(GlobalSession::maybeSession().get(),
                          some<PendingActionPtr>(std::make_shared<const PendingAction::FatalError>(
                              PendingAction::FatalError::matchLoadFailed(why))));
    });
    settings.analytics = args.analytics;
    settings.isTestMode = false;
    settings.dailyQuests = args.dailyQuests;
    settings.showInGameStats = args.showInGameStats;
    settings.getIconForRank = args.getIconForRank;
    settings.showLevels = args.showPlayerLevels;
    settings.showBotIcons = args.showBotIcons;
    settings.localInputArgs = args.localInputArgs;
    MapLoadingController::loadMapAndLaunchGameAndLog(args.descriptor, std::move(settings));
}

} // namespace flow
