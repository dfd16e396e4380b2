/*
 * Checks how the server of a session is chosen and how its login is kept or renewed, from the
 * build flag, the overrides and a typed host down to the final URL. The fixture's tests work
 * through process-wide state (application flags, override values, the global session), so they
 * rely on its teardown to empty what they set. The address parser is tested without a fixture, on
 * a fresh settings object per case. The last test runs on an engine without the game's assets to
 * see the start-up data fail to load.
 */
#include "online/session/initializer.h"

#include <gmock/gmock.h>

#include "online/session/dconsole_utils.h"
#include "online/session/registration.h"
#include "online/session/session_fixture.h"
#include "platform/engine/system/application.h"
#include "toolkit/console/dconsole.h"

namespace online {
namespace {

class InitializerTest : public SessionFixture {
protected:
    // Runs before SetUp and the test body, so the registration is in place for whatever they load.
    InitializerTest() { registerOnlineTypes(); }
    // Before the engine goes: the session's subscriptions end in it.
    void TearDown() override {
        GlobalSession::maybeSession().reset();
        // The overrides are reached through static accessors and outlive the fixture, so a
        // leftover one would choose the server in the next test. The build flag is not reset here;
        // a test that depends on it sets it first.
        Initializer::serverOverride().setValue(None);
        Initializer::devModeOverride().setValue(None);
        SessionFixture::TearDown();
    }
};

TEST_F(InitializerTest, ChoosesTheServerFromTheOverridesAndTheBuild) {
    // The reserved .invalid domain never resolves, so a stray request reaches no machine.
    const ServerOverride other{"other", {ServerHost{"dev-server.invalid"}, ServerPort{9000}}};
    struct Case {
        bool debugBuild;
        Option<bool> devMode;
        Option<ServerOverride> override;
        ServerUrl expected;
    };
    // Without a server override the development mode decides, and the build counts only when that
    // mode is None: a release build with some(true) gets LOCAL_URL, a debug build with some(false)
    // gets PROD_URL.
    const Case cases[] = {
        {true, None, None, Initializer::LOCAL_URL},
        {false, None, None, Initializer::PROD_URL()},
        {false, some(true), None, Initializer::LOCAL_URL},
        {true, some(false), None, Initializer::PROD_URL()},
        // The override wins over the build and over the development mode either way.
        {false, None, some(other), other.url()},
        {true, None, some(other), other.url()},
        {false, some(true), some(other), other.url()},
        {true, some(false), some(other), other.url()},
    };
    // Each case assigns the flag and both overrides, None included, so it inherits nothing from
    // the case before it.
    for (const Case& c : cases) {
        Application::flags().isDebugBuild = c.debugBuild;
        Initializer::devModeOverride().setValue(c.devMode);
        Initializer::serverOverride().setValue(c.override);
        EXPECT_EQ(Initializer::initSession(true).serverApi()->serverUrl(), c.expected) << toText(c.override);
    }
    EXPECT_TRUE(Initializer::PROD_URL().isProduction);
    // Login tokens are stored under these strings, so changing one would leave tokens already
    // saved under it unfound. Production uses a fixed word, not its host and port.
    EXPECT_EQ(Initializer::PROD_URL().tokenKey(), "PRODUCTION-SERVER");
    EXPECT_EQ(Initializer::LOCAL_URL.tokenKey(), "localhost:8080");
    EXPECT_FALSE(other.url().isProduction);
    EXPECT_THAT(Initializer::PROD_URL().hostAndPort.host.host, testing::EndsWith(".invalid"))
        << "no real host built in";

    // Round trip through the binary form, read back from offset 0; rightOrThrow fails the test if
    // the bytes cannot be read.
    const auto bytes = ServerOverride::rw().toBytes(other);
    EXPECT_EQ(ServerOverride::rw().deserialize(bytes, 0).rightOrThrow().value, other);
}

TEST_F(InitializerTest, TheServersPageKeepsTheChosenServerAndClearGoesBackToTheBuildsOwn) {
    // Makes "Clear" end at PROD_URL; by the rules of the previous test a debug build would fall
    // back to LOCAL_URL.
    Application::flags().isDebugBuild = false;
    // The page gets this same Ref, so the test can read what a button writes into it.
    const auto chosen = Ref<>::a(Option<ServerOverride>());
    DConsoleUtils::registerServersPage(tracker, chosen);
    auto& console = DConsole::instance();
    console.show();
    // Runs a button's command by its name. ASSERT_* returns from this lambda only, so after a
    // missing button the checks that follow the call still run.
    const auto press = [&](std::string_view name) {
        const auto* commands = console.commands().find("Servers");
        ASSERT_NE(commands, nullptr);
        const auto command = std::ranges::find(*commands, name, &DConsole::Command::name);
        ASSERT_NE(command, commands->end()) << name;
        (*command->run)();
    };
    const ServerOverride localhost{"localhost", {ServerHost{"localhost"}, ServerPort{8080}}};
    press("localhost");
    EXPECT_EQ(chosen.value(), some(localhost));
    // Stops the test before the dereference below if the button left no global session.
    ASSERT_TRUE(GlobalSession::maybeSession());
    EXPECT_EQ(GlobalSession::maybeSession()->serverApi()->serverUrl(), localhost.url());

    press("Clear");
    EXPECT_EQ(chosen.value(), None);
    ASSERT_TRUE(GlobalSession::maybeSession());
    EXPECT_EQ(GlobalSession::maybeSession()->serverApi()->serverUrl(), Initializer::PROD_URL());
    // The console instance outlives the test body, so it is taken down here and not left showing
    // for a later test.
    console.destroy();
}

TEST(ServerSettings, TakeTheServerOfTheCommandLineWithItsPortOrTheDefaultOne) {
    struct Case {
        std::string_view text;
        Option<ServerHostAndPort> expected;
    };
    // A missing port means 8080, but a colon with nothing after it is an error, not the default.
    // Ports run from 1 to 65535, so 0 and 65536 fail just outside the range.
    const Case cases[] = {
        {"10.81.0.1", some(ServerHostAndPort{ServerHost{"10.81.0.1"}, ServerPort{8080}})},
        {"10.81.0.1:9080", some(ServerHostAndPort{ServerHost{"10.81.0.1"}, ServerPort{9080}})},
        {"game.example:65535", some(ServerHostAndPort{ServerHost{"game.example"}, ServerPort{65535}})},
        {"", None},
        {":9080", None},
        {"10.81.0.1:", None},
        {"10.81.0.1:0", None},
        {"10.81.0.1:65536", None},
        {"10.81.0.1:90x", None},
        {"10.81.0.1:-1", None},
        // An IPv6 address is kept without its brackets; bare, it is a host alone, never split at a colon.
        {"[::1]", some(ServerHostAndPort{ServerHost{"::1"}, ServerPort{8080}})},
        {"[fd00::81:1]:9080", some(ServerHostAndPort{ServerHost{"fd00::81:1"}, ServerPort{9080}})},
        {"::1", some(ServerHostAndPort{ServerHost{"::1"}, ServerPort{8080}})},
        {"fd00::81:9080", some(ServerHostAndPort{ServerHost{"fd00::81:9080"}, ServerPort{8080}})},
        {"game_1.example.", some(ServerHostAndPort{ServerHost{"game_1.example."}, ServerPort{8080}})},
        {"[::1", None},
        {"[::1]9080", None},
        {"[::1]:", None},
        {"[::1]:65536", None},
        {"[]:9080", None},
        {"[10.81.0.1]", None},
        {"fd00::81::1", None},
        {"fe80::1%eth0", None},
        // Characters that no host name or address has: a URL is never built of them.
        {"game example", None},
        {"game.example/path", None},
        {"player@game.example", None},
        {"game.example?x=1", None},
        {"game.example#x", None},
        {"https://game.example", None},
        {"game..example", None},
        {".", None},
        {"game\nexample", None},
        // Escapes and bytes outside ASCII, which a URL would decode or the resolver read otherwise.
        {"game.ex%61mple", None},
        {"[::1%25lo]", None},
        {"b\xc3\xbc"
         "cher.example",
         None},
        {"game.example:\xd9\xa1", None},
    };
    // Three labels of 63, one of 61 and three dots make 189 + 61 + 3 = 253, the longest name
    // accepted.
    const std::string longestName =
        std::string(63, 'a') + '.' + std::string(63, 'b') + '.' + std::string(63, 'c') + '.' + std::string(61, 'd');
    ASSERT_EQ(longestName.size(), 253u);
    EXPECT_TRUE(ServerSettings::parseServer(longestName).isRight());
    EXPECT_TRUE(ServerSettings::parseServer(longestName + ".").isRight()) << "the root's dot counts for nothing";
    // The last label grows to 62, still within its own limit of 63, so it is the total of 254 that
    // is refused.
    EXPECT_TRUE(ServerSettings::parseServer(longestName + "d").isLeft());
    // The reverse case: 72 characters in total are fine, but a label of 64 is one too long.
    EXPECT_TRUE(ServerSettings::parseServer(std::string(64, 'a') + ".example").isLeft());
    for (const Case& c : cases) {
        ServerSettings settings;
        // The defaults before the call. Text that is refused must leave both host and port as they
        // were, so a bad port never goes with a changed host.
        const ServerHostAndPort before{ServerHost{settings.productionHost}, settings.productionPort};
        EXPECT_EQ(settings.setProductionServer(c.text), c.expected.isSome()) << c.text;
        EXPECT_EQ((ServerHostAndPort{ServerHost{settings.productionHost}, settings.productionPort}),
                  c.expected.getOrElse(before))
            << c.text;
    }
    // The URL of an IPv6 host brackets it.
    EXPECT_EQ(ServerSettings::parseServer("[::1]:9080").unsafeGetRight().httpUrl().url(), "https://[::1]:9080");
    EXPECT_EQ(ServerSettings::parseServer("10.81.0.1:9080").unsafeGetRight().httpUrl().url(), "https://10.81.0.1:9080");
}

TEST_F(InitializerTest, ConnectKeepsTheSessionAndAForcedReconnectMakesANewOne) {
    // InitializerData::load() reads this asset and throws when there is none, as the last test of
    // this file shows.
    Resources::addFile("InitializerData", "type: InitializerData\n_testModeMap: ''\n_gameConfig: db/config/game");
    Initializer initializer(InitializerData::load());
    EXPECT_EQ(initializer.data()->gameConfig(), GameConfigAsset::instance());
    // Set before connecting, since connect takes no session argument.
    GlobalSession::maybeSession() = makeSession();

    const LoginOutcome first = await(initializer.connect(false));
    ASSERT_TRUE(first.isC()) << toText(first);
    // Not awaited: with a login in place the future must already be completed and hold the same
    // logged-in session.
    const auto again = initializer.connect(false);
    ASSERT_TRUE(again.isCompleted());
    EXPECT_EQ(again.value().get().unsafeGetC(), first.unsafeGetC());

    const LoginOutcome fresh = await(initializer.connect(true));
    ASSERT_TRUE(fresh.isC());
    EXPECT_NE(fresh.unsafeGetC(), first.unsafeGetC());
    // The outcome still holds the old login, so it can be asked after the reconnect has disposed
    // it.
    EXPECT_TRUE(first.unsafeGetC()->isDisposed());
    // The same user id shows that the forced reconnect logs in to the old account and does not
    // create a new one.
    EXPECT_EQ(fresh.unsafeGetC()->userId(), first.unsafeGetC()->userId()) << "the stored token";
}

TEST_F(InitializerTest, AReplayLinkNamesTheReplaysUrl) {
    EXPECT_EQ(Initializer::replayUrlOf("stravelle://replay#https://replays.invalid/r1"),
              some(Url("https://replays.invalid/r1")));
    EXPECT_EQ(Initializer::replayUrlOf("https://replays.invalid/r1"), None);
    EXPECT_EQ(Initializer::replayUrlOf("stravelle://replay#https://replays.invalid/stravelle://replay#r2"),
              some(Url("https://replays.invalid/r2")))
        << "every occurrence of the prefix goes";
    EXPECT_EQ(Initializer::isReplay(), None) << "the stand-in phone was launched without data";
}

/// An engine without the game's assets, which hold the start-up data.
class BareInitializerTest : public kestrum::EngineTest {
protected:
    // The types are registered here too, so that the missing asset is what makes the load throw.
    BareInitializerTest() { registerOnlineTypes(); }
};

TEST_F(BareInitializerTest, MissingStartUpDataThrows) {
    EXPECT_THROW((void)InitializerData::load(), InvalidOperationException);
}

} // namespace
} // namespace online
