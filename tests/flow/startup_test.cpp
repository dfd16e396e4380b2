/*
 * Drives the game's start through its parts: the consent, the screen mode, the benchmark, the load
 * into the main scene and the login at a server from the command line. Most tests spawn a
 * PrivacyPolicy or load a scene, step frames, then read the stored values, the log lines or which
 * objects are left. Flags, settings and the session are process-wide, so the fixtures that log in
 * drop the session when they end. The StartupRulesTest cases call static functions alone and need
 * no frames.
 */
#include <mutex>

#include "flow/registration.h"
#include "flow/startup/launch_arguments.h"
#include "flow/startup/main_scene_load.h"
#include "flow/startup/privacy_policy.h"
#include "flow/startup/test_mode.h"
#include "game/support/game_test.h"
#include "game/tester/bot_tests.h"
#include "online/matchmaking/corvex_room.h"
#include "online/session/initializer.h"
#include "online/session/session_fixture.h"
#include "platform/engine/system/application.h"
#include "platform/engine/text/glyph_atlas.h"
#include "platform/engine/text/text.h"
#include "platform/engine/ui/events/pointer_event.h"
#include "platform/engine/window/screen.h"
#include "platform/phone/stand_in_runtime.h"
#include "progression/metagame/game_settings.h"
#include "sim/data/map/map_extra_data.h"
#include "toolkit/components/pointer_forwarders.h"
#include "toolkit/loading/scene_steps.h"

namespace flow {
namespace {

class StartupTest : public game::DatabaseTest {
protected:
    // Spawned descriptions name components such as PrivacyPolicy by text, so the types are
    // registered before a test's body runs.
    StartupTest() { registerFlowTypes(); }
};

TEST_F(StartupTest, TheTestLoopMapIsAMapWithModes) {
    const auto data = online::InitializerData::load();
    (void)takeErrors();
    const auto map = online::CorvexRoom::findMapAsset(data->testModeMap());
    // The left side holds the error. It is streamed only when the assertion fails, so it is never
    // read from a map that was found.
    ASSERT_TRUE(map.isRight()) << map.unsafeGetLeft();
    EXPECT_FALSE(map.unsafeGetRight()->extrasAsset()->Settings().gameModes().supported().empty());
}

TEST_F(StartupTest, APhoneStartsWithoutTheSustainedPerformanceModeAndAsksForItsScreensModeThroughTheWindow) {
    auto& phone = phone::StandInRuntime::instance();
    // Switched on beforehand, so that finding it off later proves that the start turned it off.
    phone.device.sustainedPerformanceMode = true;
    // The phone's UI thread logs too, while this one does.
    std::mutex linesLock;
    std::vector<std::string> lines;
    const auto listener = Debug::addLogListener([&](std::string_view text, std::string_view, LogType) {
        const std::scoped_lock hold(linesLock);
        lines.emplace_back(text);
    });

    // The policy is not accepted yet, so the start stops at its screen.
    (void)spawn("{PrivacyPolicy: }");
    step();
    // The phone's threads run beside this one, so they are joined before the device's state is
    // read.
    phone.joinThreads();
    EXPECT_FALSE(phone.device.sustainedPerformanceMode);

    // The short side of 1440 comes down to 720, half, and the long side follows from 2560 to 1280.
    Screen::setWindowSize(2560, 1440);
    PrivacyPolicy::initAll();
    phone.joinThreads();
    // The listener refers to the locals above, so it has to go before they do. With it gone, the
    // lines can be read without the lock.
    Debug::removeLogListener(listener);
    EXPECT_EQ(Screen::size(), Vector2(1280, 720));
    EXPECT_THAT(lines, testing::Contains(
                           "The window keeps its own mode: ExclusiveFullScreen at 30 Hz is left to a phone's screen."));
    EXPECT_THAT(lines, testing::Contains(testing::HasSubstr("Set Resolution: 1280x720")));
    phone.reset();
}

/// The first start of the phone store build, past the consent: the benchmark's map set, no benchmark run yet.
class FirstRunTest : public StartupTest {
protected:
    FirstRunTest() {
        kestrum::Application::flags().platform = kestrum::RuntimePlatform::Android;
        // Equal to the _policyVersion that start() spawns with, so the policy screen is passed
        // over and the start goes on to the benchmark.
        PrivacyPolicy::acceptedPolicyVersion().setValue(1);
        listener_ = Debug::addLogListener([this](std::string_view text, std::string_view, LogType) {
            const std::scoped_lock hold(linesLock_);
            lines_.emplace_back(text);
        });
    }
    ~FirstRunTest() override {
        // Removed first, since the listener writes into members that end with this fixture.
        Debug::removeLogListener(listener_);
        // The login's session would outlive the engine's reset.
        online::GlobalSession::maybeSession().reset();
        // Joined before the reset, so that no thread of the phone still works on the state being
        // reset.
        phone::StandInRuntime::instance().joinThreads();
        phone::StandInRuntime::instance().reset();
    }

    void start() {
        (void)spawn(
            "{PrivacyPolicy: {_policyVersion: 1, _benchmarkMap: maps/foundry, _benchmarkGameMode: "
            "TeamDeathmatch}}");
    }

    // Tells the login's start from the log alone. Only the end of a line is compared, so whatever
    // stands before it does not matter.
    bool loginStarted() {
        const std::scoped_lock hold(linesLock_);
        return std::ranges::any_of(lines_,
                                   [](const std::string& line) { return line.ends_with("loginDefault start"); });
    }

private:
    // Guards lines_, which the listener may fill from another thread while a test reads it.
    std::mutex linesLock_;
    std::vector<std::string> lines_;
    std::uint64_t listener_ = 0;
};

TEST_F(FirstRunTest, TheBenchmarkPlaysWhileFramesGoOnAndTheLoginFollowsItsResult) {
    start();
    int frames = 0;
    const auto guard = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // How many frames the benchmark takes depends on the machine, so the wait is bounded by a
    // minute of real time. The assertion after the loop tells a timeout from a result.
    while (!PrivacyPolicy::benchmarkCompleted().value() && std::chrono::steady_clock::now() < guard) {
        // Asked before each step: a login begun in one frame while the result is still missing
        // shows on the next pass.
        EXPECT_FALSE(loginStarted()) << "the login waits for the benchmark's result";
        step();
        ++frames;
    }
    ASSERT_TRUE(PrivacyPolicy::benchmarkCompleted().value());
    EXPECT_GT(frames, 2) << "the two matches were played off the frames";
    const float value = PrivacyPolicy::benchmarkValue().value();
    EXPECT_GT(value, 1);
    // The comparison is strict: a value equal to the threshold leaves the HD particles off.
    EXPECT_EQ(GameSettings::instance().useHdParticles.value(), value > PrivacyPolicy::benchmarkThreshold);
    EXPECT_TRUE(loginStarted());
    (void)takeErrors();
}

TEST_F(FirstRunTest, ABenchmarkThatCannotBeMadeReadyIsLoggedAndTheLoginGoesOn) {
    // The function that picks the benchmark's match is swapped for one that fails, so the start
    // meets the error while it prepares.
    game::BotTests::randomLocalStart() =
        [](const game::BotTests::RandomLocalMatch&) -> game::BotTests::StartParameters { fail("no match today"); };
    start();
    step(3);
    // Put back as soon as the steps are done, because the replacement is static and would reach
    // later tests.
    game::BotTests::randomLocalStart() = game::BotTests::sessionRandomLocal;
    EXPECT_THAT(takeErrors(), testing::Contains(testing::HasSubstr("no match today")));
    EXPECT_TRUE(loginStarted());
    EXPECT_FALSE(PrivacyPolicy::benchmarkCompleted().value()) << "the next start measures again";
}

/// The first scene itself.
class FirstSceneTest : public StartupTest {
protected:
    ~FirstSceneTest() override {
        online::GlobalSession::maybeSession().reset();
        kestrum::Application::flags() = flags;
    }

    /// The first scene of a desktop build, a developer's or the game store's.
    Handle<PrivacyPolicy> start(bool developerBuild) {
        kestrum::Application::flags().platform = kestrum::RuntimePlatform::LinuxPlayer;
        kestrum::Application::flags().isDebugBuild = developerBuild;
        SceneManager::loadScene("FirstScene");
        step();
        const auto policies = findAllObjects<PrivacyPolicy>();
        // None or several policies give a null handle, which the tests' first assertion on it
        // turns into a failure.
        return policies.size() == 1 ? policies.front() : Handle<PrivacyPolicy>();
    }

    // Copied as the fixture is built, before start() changes the flags, for the destructor to put
    // back.
    const kestrum::ApplicationFlags flags = kestrum::Application::flags();
};

TEST_F(FirstSceneTest, AnAgreedPolicyIsStoredAndTheBarEndsInFourFramesBeforeTheMainScene) {
    PrivacyPolicy::acceptedPolicyVersion().setValue(0);
    const auto policy = start(true);
    ASSERT_TRUE(policy);
    step(3);
    EXPECT_TRUE(policy->policyScreen->activeSelf()) << "the policy waits for the agreement";
    EXPECT_EQ(PrivacyPolicy::acceptedPolicyVersion().value(), 0);

    PointerEventData click;
    // The click is handed straight to the button's forwarder, so the event needs no position on
    // the screen.
    policy->agreeButton->ensureComponent<UIClickForwarder>()->handlePointerClick(click);
    EXPECT_EQ(PrivacyPolicy::acceptedPolicyVersion().value(), policy->policyVersion);
    EXPECT_FALSE(policy->policyScreen->activeSelf());

    // The bar frame by frame from the end of the load until the main scene takes the first one's place.
    std::vector<float> finish;
    const auto guard = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // The handle turns null once the first scene is destroyed, which is how the loop sees that the
    // main scene has come.
    while (policy && std::chrono::steady_clock::now() < guard) {
        step();
        // The step itself may have destroyed the policy, so it is tested again before its bar is
        // read.
        if (!policy) break;
        const float fill = policy->loadingProgress->fill();
        // The load alone brings the bar to 0.35 at most, so the finish is recorded from there. The
        // small margin lets a 0.35 that was rounded down count.
        if (fill >= 0.35f - 1e-4f) finish.push_back(fill);
    }
    ASSERT_FALSE(policy) << "the main scene never came";
    // The bar rises by 0.25 twice, then by the 0.15 left to 1. The lengths must match too, so a
    // value held for a second frame fails.
    EXPECT_THAT(finish, testing::Pointwise(testing::FloatNear(1e-4f), std::vector{0.35f, 0.6f, 0.85f, 1.f}))
        << "activated on the frame after the fourth";
    (void)takeErrors();
}

TEST_F(FirstSceneTest, TheDesktopStoreBuildNeitherAsksForThePolicyNorStoresAConsent) {
    PrivacyPolicy::acceptedPolicyVersion().setValue(0);
    const auto policy = start(false);
    ASSERT_TRUE(policy);
    step(2);
    // The main scene may have replaced the first one by now, and a null handle counts as no policy
    // shown.
    EXPECT_FALSE(policy && policy->policyScreen->activeSelf());
    EXPECT_EQ(PrivacyPolicy::acceptedPolicyVersion().value(), 0);
    (void)takeErrors();
}

} // namespace
} // namespace flow

namespace flow {
namespace {

/// A release build started with -serverHost, over the test's server.
class ServerOnTheCommandLine : public online::SessionFixture {
protected:
    ServerOnTheCommandLine() { registerFlowTypes(); }
    void TearDown() override {
        // The session is dropped before the settings and flags it was made under are put back, and
        // before the base fixture tears down its own parts.
        online::GlobalSession::maybeSession().reset();
        online::GlobalSession::settings() = settings;
        kestrum::Application::flags() = flags;
        SessionFixture::TearDown();
    }

    // The settings and flags as they were before the test body, for TearDown to restore.
    const online::ServerSettings settings = online::GlobalSession::settings();
    const kestrum::ApplicationFlags flags = kestrum::Application::flags();
};

// The game logs in at the port that the command line gives with the host, not at the default one.
TEST_F(ServerOnTheCommandLine, TheGameDialsTheHostAndPortThatItGives) {
    using online::Initializer;
    ASSERT_NE(gamePort, Initializer::SERVER_PORT.port) << "the default port would hide a port left unread";
    auto& flags = kestrum::Application::flags();
    flags.isDebugBuild = false;
    // The login goes over https to the test's own server, so the game is given that server's CA
    // file.
    online::GlobalSession::settings().caFile = server->caFile().string();
    for (const char* host : {"localhost", "127.0.0.1"}) {
        const std::string given = format("{0}:{1}", host, gamePort);
        SCOPED_TRACE(given);
        // Laid out as a process receives it: the program's name first, then the argument and its
        // value as separate entries.
        flags.commandLine = {"stravelle", std::string(LaunchArguments::ARGUMENT_SERVER_HOST), given};
        LaunchArguments::apply();
        online::Session& session = Initializer::initSession(true);
        EXPECT_EQ(session.serverApi()->serverUrl().httpUrl().url(), "https://" + given);
        const online::LoginOutcome outcome = logIn(session);
        EXPECT_TRUE(outcome.isC()) << toText(outcome);
        // Signed out so that the next host starts with a login of its own.
        session.signOut();
    }
}

TEST(StartupRulesTest, APhoneScreenIsDrawnAtNoMoreThan720OnItsShortSide) {
    struct Case {
        int width, height, expectedWidth, expectedHeight;
    };
    // The long side scales with the short one and loses its fraction: 2963 * 720 / 1440 = 1481.5
    // gives 1481. The short side may be the width or the height, and a screen already at 720 or
    // below, such as 719, is left as it is.
    for (const auto& c : {Case{1080, 2160, 720, 1440}, Case{1440, 2960, 720, 1480}, Case{1440, 2963, 720, 1481},
                          Case{720, 1280, 720, 1280}, Case{2160, 1080, 1440, 720}, Case{1920, 1080, 1280, 720},
                          Case{719, 1280, 719, 1280}}) {
        EXPECT_EQ(PrivacyPolicy::phoneResolution(c.width, c.height), std::pair(c.expectedWidth, c.expectedHeight))
            << c.width << "x" << c.height;
    }
}

TEST(StartupRulesTest, SmallOrWeakDevicesGetHalfSizeTextures) {
    // Exactly 720 on the short side still keeps full textures. Each case below spoils one
    // condition, 719 for the side, 999 for the second argument, false for the first, and one is
    // enough to halve.
    EXPECT_FALSE(PrivacyPolicy::halveTextures(true, 4000, 720, 1280));
    EXPECT_TRUE(PrivacyPolicy::halveTextures(true, 4000, 719, 1280));
    EXPECT_TRUE(PrivacyPolicy::halveTextures(true, 999, 1080, 1920));
    EXPECT_TRUE(PrivacyPolicy::halveTextures(false, 4000, 1080, 1920));
}

/// Where the glyphs of the text are in the atlas, made now where they were not yet.
std::vector<float> glyphsAcross(Text& text) {
    std::vector<float> across;
    // Characters placed without a face have no glyph to look up and are left out.
    for (const auto& placed : text.layout().chars())
        if (placed.face) across.push_back(GlyphAtlas::find(*placed.face, placed.glyph).uv.x);
    return across;
}

// The main scene's load makes the glyphs of every text of the built scene, hidden ones too, before it is activated, and
// only then the programs that draw them, so that its first frame rasterises no glyph: with no time to spare, a text a
// step.
TEST_F(StartupTest, ASceneLoadedInTurnHasTheGlyphsOfAllItsTextsMadeBeforeItIsActivated) {
    Resources::addFile("scenes/lettered", R"(
children:
  Canvas:
    Canvas:
    children:
      Shown: {size: [200, 40], Text: {text: Ab}}
      Hidden: {active: false, children: {Under: {size: [200, 40], Text: {text: cd}}}}
)");
    // What the tests before left to start the atlas over first, and an empty atlas.
    step(3);
    // The test reads the order in which glyphs were made from their places, left to right, and
    // that order can only be trusted from an empty atlas.
    GlyphAtlas::clear();
    // A node of the scene that is active now. It dies when the new scene takes over, so its handle
    // shows whether that has happened.
    const auto old = SceneNode::create();
    const auto loading = SceneManager::loadSceneAsync(
        "lettered", SceneManager::Preparation(), SceneSteps::inTurn({SceneSteps::glyphs(0), SceneSteps::drawing()}));
    // While this is false the load stops at 0.9 and waits, which leaves time to look at the atlas
    // before the activation.
    loading->allowSceneActivation = false;
    // The build, a step for each text and one for each program.
    int frames = 0;
    for (; frames < 50 && loading->progress() < 0.9f; ++frames) step();
    ASSERT_FLOAT_EQ(loading->progress(), 0.9f);
    // One frame for the build, two for the texts Ab and cd, and at least one for the programs:
    // four or more.
    EXPECT_GE(frames, 1 + 2 + 1);
    EXPECT_TRUE(old) << "activated before it was asked to";

    // A glyph that no text of the scene has goes after all of theirs: they were made first.
    const auto later = spawn("{size: [200, 40], Text: {text: Z}}");
    // Looking up the Z makes its glyph here, after the load's own steps, so its place marks the
    // end of what they made.
    const float newcomer = glyphsAcross(*later->getComponent<Text>()).front();
    int texts = 0;
    for (const auto& text : findAllObjects<Text>()) {
        if (text->node().name() != "Shown" && text->node().name() != "Under") continue;
        ++texts;
        for (const float across : glyphsAcross(*text)) EXPECT_LT(across, newcomer) << text->node().name();
    }
    // Without this count the loop could pass with nothing compared. It also shows that the text
    // under the inactive node was found.
    EXPECT_EQ(texts, 2);
    loading->allowSceneActivation = true;
    step();
    EXPECT_TRUE(loading->isDone() && !old);
    EXPECT_THAT(takeErrors(), testing::IsEmpty());
}

TEST(StartupRulesTest, ThePolicyShowsForAnyOtherAcceptedVersion) {
    EXPECT_FALSE(PrivacyPolicy::policyShows(0, 0));
    EXPECT_FALSE(PrivacyPolicy::policyShows(3, 3));
    EXPECT_TRUE(PrivacyPolicy::policyShows(0, 3));
    // A higher number shows the policy just as a lower one does: the versions are compared for
    // being different, not for which is newer.
    EXPECT_TRUE(PrivacyPolicy::policyShows(4, 3));
}

TEST(StartupRulesTest, TheBarFillsFromAFifthToAThirdWhileTheSceneLoads) {
    EXPECT_FLOAT_EQ(PrivacyPolicy::loadingFill(0), 0.15f);
    // Progress is taken as a share of 0.9, where a load waits for its activation: 0.45 is half of
    // it, so 0.15 + 0.5 * 0.2 = 0.25.
    EXPECT_FLOAT_EQ(PrivacyPolicy::loadingFill(0.45f), 0.25f);
    EXPECT_NEAR(PrivacyPolicy::loadingFill(0.9f), 0.35f, 1e-6);
}

} // namespace
} // namespace flow
