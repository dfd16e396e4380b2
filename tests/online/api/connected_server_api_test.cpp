/*
 * Sends requests through the API to an HTTPS server on the loopback address, and checks the bodies
 * that arrive and how the replies are read. A test sets the reply text for a route, awaits a call
 * and then looks at the last request the server kept. The handler and the tests share the reply
 * table and the request list under one lock. The last two tests cover the set of tracked users and
 * the timing written to the test channel.
 */
#include "online/api/connected_server_api.h"

#include <filesystem>
#include <fstream>

#include "core/json/json.h"
#include "online/support/online_test.h"
#include "platform/net/loopback_certificate.h"
#include "platform/net/loopback_server.h"
#include "toolkit/diagnostics/test_channel.h"

namespace online {
namespace {

using testing::HasSubstr;
using testing::Not;

// The value is fixed so that whole bodies can be compared as text.
const Guid token = Guid::parseOrThrow("5e4f3a2b-3333-4c5d-9e6f-000000000003");

/// A game server that answers each route with the text set for it, and keeps what it was sent.
struct ConnectedServerAPITest : OnlineTest {
    // The route is given without its leading slash: "set-nickname" answers a request for
    // "/set-nickname". Setting a route again replaces its text.
    void answer(const std::string& route, std::string text) {
        const std::scoped_lock hold(lock);
        replies[route] = std::move(text);
    }

    // Returns a copy made under the lock, as a later request may move the list's elements. At
    // least one request must have arrived, since back() needs a list that is not empty.
    net::LoopbackServer::Request last() {
        const std::scoped_lock hold(lock);
        return seen.back();
    }

    Config lastBody() { return Config::parseJson(last().body).rightOrThrow(); }

    static ServerAPI::Options trusting(std::string caFile) {
        ServerAPI::Options options;
        options.caFile = std::move(caFile);
        return options;
    }

    // The order of these members matters. The server's handler uses the lock, the replies and the
    // request list, so they are built before it and destroyed after it, and the client below needs
    // the server's port.
    net::LoopbackCertificate certificate;
    std::mutex lock;
    std::map<std::string, std::string> replies;
    std::vector<net::LoopbackServer::Request> seen;
    net::LoopbackServer server{[this](const net::LoopbackServer::Request& r) {
                                   const std::scoped_lock hold(lock);
                                   seen.push_back(r);
                                   // The path comes with a slash that the table's keys lack. A
                                   // route with no text set gets the quoted OK, so a test that
                                   // only looks at the request need not call answer.
                                   const auto reply = replies.find(r.path.substr(1));
                                   return net::LoopbackServer::Reply{
                                       .body = reply == replies.end() ? R"("OK")" : reply->second,
                                       .contentType = "application/json"};
                               },
                               {.certificateFile = certificate.file(), .privateKeyFile = certificate.file()}};
    std::shared_ptr<ServerAPI> serverApi = std::make_shared<ServerAPI>(
        ServerUrl{{{"127.0.0.1"}, {static_cast<std::uint16_t>(server.port())}}, false}, trusting(certificate.file()));
    ConnectedServerAPI api{serverApi, {token}, {"1.2.3"}};
};

TEST_F(ConnectedServerAPITest, EveryBodyCarriesTheSessionFieldsInPlaceOfItsOwn) {
    JsonObject body;
    // The body brings its own "ver" and "cp" on purpose. Their values are replaced but their
    // places are kept, so "ver" stays first and "cp" third, while the new "sessionToken" goes to
    // the end.
    body.set("ver", "mine");
    body.set("a", 1);
    body.set("cp", "mine");
    EXPECT_TRUE(await(api.post("any", body)).isRight());
    EXPECT_EQ(last().path, "/any");
    const auto platform = ClientPlatform::current().asString();
    EXPECT_EQ(last().body, R"({"ver":"1.2.3","a":1,"cp":")" + platform +
                               R"(","sessionToken":"5e4f3a2b-3333-4c5d-9e6f-000000000003"})");
    // The body keeps them.
    EXPECT_EQ(body.find("sessionToken")->ToString(), "5e4f3a2b-3333-4c5d-9e6f-000000000003");

    // The shared empty body holds exactly the three after its first use, and sends the same each time.
    EXPECT_TRUE(await(api.expandChestStorage()).isRight());
    const auto first = last().body;
    EXPECT_TRUE(await(api.refreshDailyOffers()).isRight());
    EXPECT_EQ(last().body, first);
    EXPECT_EQ(api.noParamsJsonDict().size(), 3u);
    // In a body that starts empty the fields stand in the order they are added, token first,
    // unlike the body above, which had two of the keys already.
    EXPECT_EQ(first,
              R"({"sessionToken":"5e4f3a2b-3333-4c5d-9e6f-000000000003","ver":"1.2.3","cp":")" + platform + "\"}");

    // The text form masks the token, while asString gives the real value that the bodies carry.
    EXPECT_EQ(toText(api.sessionToken()), "SessionToken(token: #####)");
    EXPECT_EQ(api.sessionToken().asString(), "5e4f3a2b-3333-4c5d-9e6f-000000000003");
}

TEST_F(ConnectedServerAPITest, AnAcknowledgementIsExactlyTheFourCharacters) {
    struct Case {
        std::string reply;
        const char* result;
    };
    // The reply is compared as raw text: OK without its quotes, or with a line break after them,
    // is refused and quoted in the failure. A known error name becomes a named error, while an
    // unknown one is treated like any other unexpected text.
    const Case cases[] = {
        {R"("OK")", "Right(Success())"},
        {"OK", R"(Expected "OK" but got 'OK')"},
        {"\"OK\"\n", "Expected \"OK\" but got '\"OK\"\n'"},
        {R"({"error": "bad-session-token"})", "ExpectedError(value: BadSessionToken)"},
        {R"({"error": "who-knows"})", R"(Expected "OK" but got '{"error": "who-knows"}')"},
        // A quoted reply never shows a credential.
        {R"({"sessionToken": "s3cret", "loginToken": "l0gin"})",
         R"(Expected "OK" but got '{"sessionToken": "#####", "loginToken": "#####"}')"},
    };
    for (const Case& c : cases) {
        answer("set-nickname", c.reply);
        const auto result = await(api.setNickname("Floe"));
        EXPECT_THAT(toText(result), HasSubstr(c.result)) << c.reply;
        EXPECT_THAT(toText(result), Not(HasSubstr("s3cret")));
    }
    // The loop's last request is still the latest one kept, so its body and path can be checked
    // here.
    EXPECT_EQ(lastBody().getString("nickname"), "Floe");
    EXPECT_EQ(last().path, "/set-nickname");
}

TEST_F(ConnectedServerAPITest, ASessionActionIsAcknowledgedOrAnsweredWithAnObjectWhoseShopRowIsRead) {
    // A null stands for an empty slot and still counts, so this row has two slots and one offer.
    const std::string row = R"([null, {"type": "soft-currency", "discount": 300, "currency": 500, "cost": 50}])";
    struct Case {
        std::string reply;
        /// The reply as read, or a part of the failure's text.
        const char* result;
    };
    // An object without "shopOffers" is as good as an acknowledgement, but a "shopOffers" of the
    // wrong type is a failure and is not read as no row. A named error wins even with a good row
    // beside it. The last reply is cut off and cannot be parsed, yet its token must still be
    // masked in the quote.
    const Case cases[] = {
        {R"("OK")", "no row"},
        {R"({})", "no row"},
        {R"({"other": 1})", "no row"},
        {R"({"shopOffers": )" + row + "}", "2 slots, the first empty"},
        {R"({"shopOffers": 5})", "ConfigLookupError"},
        {R"({"error": "bad-session-token", "shopOffers": )" + row + "}", "ExpectedError(value: BadSessionToken)"},
        {"OK", R"(Expected "OK" or an object but got 'OK')"},
        {R"({"sessionToken": "s3cret", )", R"(Expected "OK" or an object but got '{"sessionToken": "#####", ')"},
    };
    // Turns a failure, a reply without a row and a reply with one into a single text, so that one
    // column of the table covers all three.
    const auto read = [](const Either<ServerAPI::RequestError, ConnectedServerAPI::ActionReply>& result) {
        if (result.isLeft()) return toText(result.unsafeGetLeft());
        const auto& offers = result.unsafeGetRight().shopOffers;
        if (!offers) return std::string("no row");
        return format("{0} slots, the first {1}", offers.get().offers.size(),
                      offers.get().offers[0].isNone() ? "empty" : "full");
    };
    for (const Case& c : cases) {
        answer("unlock-starting-weapon", c.reply);
        JsonObject body;
        body.set("id", "2b000000-0000-4000-8000-000000000002");
        const std::string result = read(await(api.postAction("unlock-starting-weapon", body)));
        EXPECT_THAT(result, HasSubstr(c.result)) << c.reply;
        EXPECT_THAT(result, Not(HasSubstr("s3cret")));
        EXPECT_EQ(lastBody().getString("id"), "2b000000-0000-4000-8000-000000000002");
        EXPECT_EQ(lastBody().getString("sessionToken"), "5e4f3a2b-3333-4c5d-9e6f-000000000003");
    }
}

TEST_F(ConnectedServerAPITest, ATypedReplyIsANamedErrorFirstThenItsRecord) {
    // The fields come without braces so that they can be sent alone or behind an error key.
    const std::string spin = R"("index": 7, "doublingAllowed": true)";
    answer("spin-wheel-of-fortune", "{" + spin + "}");
    // The flag picks the route: false posts to the plain one and true to the one ending in
    // "-from-ad".
    const auto won = await(api.spinWheelOfFortune(false));
    EXPECT_EQ(last().path, "/spin-wheel-of-fortune");
    EXPECT_EQ(won.rightOrThrow(), (SpinWheelOfFortune::Response{Same8<>::Index::_7, true}));

    // The reply also holds a complete record, so only the order of the checks decides that the
    // error is what comes back.
    answer("spin-wheel-of-fortune-from-ad", R"({"error": "server-shutting-down", )" + spin + "}");
    const auto named = await(api.spinWheelOfFortune(true));
    EXPECT_EQ(last().path, "/spin-wheel-of-fortune-from-ad");
    EXPECT_EQ(toText(named.leftOrThrow()), "RequestError(ExpectedError(value: ServerShuttingDown))");

    // Index 7 was accepted above and 8 is out of range. The JSON itself is well formed but the
    // record cannot be read, which gives alternative B, not the A of a reply with the wrong form.
    answer("spin-wheel-of-fortune", R"({"index": 8, "doublingAllowed": true})");
    EXPECT_TRUE(await(api.spinWheelOfFortune(false)).leftOrThrow().value.isB());

    // An acknowledgement where an object is expected is a failure of the reply's form.
    answer("spin-wheel-of-fortune", R"("OK")");
    EXPECT_TRUE(await(api.spinWheelOfFortune(false)).leftOrThrow().value.isA());
}

TEST_F(ConnectedServerAPITest, RoutesPostTheirRecordsBodies) {
    answer(
        "purchase-lootbox-for-hard-currency",
        R"({"rewards": {"softCurrency": 100, "hardCurrency": 0, "skinTokens": 0, "doublers": 1, "researchTokens": 0}})");
    const auto bought = await(api.purchaseLootBoxForHardCurrency({"box", 2})).rightOrThrow();
    // Fields not named here take their defaults, which must equal the zeros in the reply.
    EXPECT_EQ(bought.rewards, (Rewards{.softCurrency = 100, .doublers = 1}));
    EXPECT_EQ(lastBody().getString("id"), "box");
    EXPECT_EQ(lastBody().getUInt("amount"), 2u);

    answer("unlock-random-technology", R"({"id": "3a000000-0000-4000-8000-000000000001"})");
    const auto upgradable = UpgradableGuid::fromString("1c000000-0000-4000-8000-000000000001");
    const auto unlocked = await(api.unlockRandomTechnology({upgradable})).rightOrThrow();
    EXPECT_EQ(unlocked.technologyId.asString(), "3a000000-0000-4000-8000-000000000001");
    EXPECT_EQ(lastBody().getString("upgradable"), "1c000000-0000-4000-8000-000000000001");

    answer("tutorial-passed", R"({"rewards": {"softCurrency": 0, "hardCurrency": 5, "skinTokens": 0, "doublers": 0,
                                              "researchTokens": 0}})");
    EXPECT_EQ(await(api.tutorialPassed({TutorialsPassed::Payload})).rightOrThrow().rewards.hardCurrency, 5u);
    EXPECT_EQ(lastBody().getString("type"), "payload");

    // A null offer is a valid answer and is read as none, not as a missing key.
    answer("use-shop-offer", R"({"newOffer": null})");
    EXPECT_TRUE(await(api.useShopOffer({1, RangedWeaponDataLink{"2b000000-0000-4000-8000-000000000001"}}))
                    .rightOrThrow()
                    .newOffer.isNone());
    EXPECT_EQ(lastBody().getUInt("index"), 1u);
    EXPECT_EQ(lastBody().getString("startingWeapon"), "2b000000-0000-4000-8000-000000000001");

    answer("get-chest-keys-for-ad-watched", R"({"keys": {"poolKeys": 1, "spinKeys": 2, "lastChestKeysChange": 3}})");
    EXPECT_EQ(await(api.getChestKeysForAdWatched()).rightOrThrow().keys.spinKeys, ChestKeys{2});

    // No text was set for this route, so the handler's quoted OK serves as the acknowledgement.
    EXPECT_TRUE(await(api.doubleWheelOfFortuneReward()).isRight());
    EXPECT_EQ(last().path, "/double-wheel-of-fortune-reward");

    ServerPrefValBackend::ServerUpdates updates;
    updates.stringMap["name"] = "x";
    updates.addDeleted("gone");
    EXPECT_TRUE(await(api.storeServerPrefs(updates)).isRight());
    // Deleted names go into the list "r" and the string into "s" under "a". The maps "i" and "f"
    // are sent even when empty. Only the start is compared, because the session fields follow.
    EXPECT_THAT(last().body, testing::StartsWith(R"({"data":{"r":["gone"],"a":{"s":{"name":"x"},"i":{},"f":{}}},)"));

    // The leaderboards post a new body of only the session fields.
    answer("leaderboard-casual", R"({"error": "bad-session-token"})");
    EXPECT_TRUE(await(api.fetchLeaderboardCasual()).leftOrThrow().value.isE());
    EXPECT_EQ(lastBody().root().asObject()->size(), 3u);

    answer("launch-campaign", R"({"sessionMode": {"type": "offline"}})");
    // The matched message's own keys are missing, so the reply is refused as a whole.
    EXPECT_TRUE(await(api.launchCampaign({CampaignStage{0}})).leftOrThrow().value.isB());
    // The ten characters run from the opening brace to the zero, so the stage is the body's first
    // key and is sent as a plain number.
    EXPECT_EQ(last().body.substr(0, 10), R"({"stage":0)");
}

TEST_F(ConnectedServerAPITest, ATrackedUserStaysInTheSetUntilItsRequestCompletes) {
    RequestTracker tracker;
    const UserId user{QGuid::random()};
    // The promise is still open when the user is tracked, which keeps the user in the set.
    // Completing it takes the user out at once, with no frame in between.
    Promise<int> promise;
    const auto pending = Future<int>::async(promise);
    tracker.track(user, pending);
    EXPECT_TRUE(tracker.rx().value().contains(user));
    promise.complete(1);
    EXPECT_FALSE(tracker.rx().value().contains(user));

    // A future that is complete before it is tracked must not leave its user behind, as no later
    // completion would remove it.
    tracker.track(user, Future<int>::successful(2));
    EXPECT_FALSE(tracker.rx().value().contains(user));
}

// The channel tells a request whose answer the frames went on through from one that the main thread waited for, as a
// wait for the store-server-prefs answer once held the frame between the reward screen and the menu.
TEST_F(ConnectedServerAPITest, TheChannelTellsARequestWaitedForOnTheMainThread) {
    // The process id in the name keeps test processes that run side by side from writing to the
    // same file.
    const std::string file = testing::TempDir() + format("answers-{0}.jsonl", getpid());
    TestChannel::open(file);
    // The game's clock: a wait takes real time within one frame.
    Time::setRealClock(
        [] { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); });
    // Reads one JSON object per line and keeps only the answers, as the channel may hold other
    // events too.
    const auto answers = [&file] {
        std::vector<Config> read;
        std::ifstream in(file);
        for (std::string line; std::getline(in, line);) {
            if (line.find(R"("event":"answer")") != std::string::npos)
                read.push_back(Config::parseJson(line).rightOrThrow());
        }
        return read;
    };

    JsonObject body;
    EXPECT_TRUE(await(api.post("store-server-prefs", body)).isRight());
    // Moves on a frame, so that the second request is measured apart from the first.
    step();
    const auto waitedFor = api.post("store-server-prefs", body);
    // What a blocking wait does: it looks for the answers again and again within the frame.
    while (!waitedFor.isCompleted()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // Emitting the input hooks by hand lets the answer be picked up without the frame count
        // moving, so this request ends with 0 frames.
        FrameLoop::hooks(Phase::Input).emit();
    }
    TestChannel::close();
    // The clock is put back and the file removed before the first ASSERT, which would leave the
    // test early and skip them.
    Time::setRealClock(nullptr);
    const auto read = answers();
    std::filesystem::remove(file);
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[0].getString("route"), "/store-server-prefs");
    EXPECT_EQ(read[0].getFloat("held"), 0);
    EXPECT_GE(read[0].getInt("frames"), 1);
    EXPECT_EQ(read[1].getInt("frames"), 0);
    EXPECT_GT(read[1].getFloat("held"), 0);
    // The second request began and ended within one frame, so the time it was held is all the time
    // it took. The first was answered across frames and was held for none.
    EXPECT_EQ(read[1].getFloat("held"), read[1].getFloat("seconds"));
}

} // namespace
} // namespace online
