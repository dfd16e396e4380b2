/*
 * Logs in to an HTTPS server on the loopback address and checks which of three outcomes the reply
 * gives: a request error (A), a version mismatch (B) or a session (C). Most tests take one
 * complete fixture reply and change a small piece of its text, so a failure points at that piece.
 * Others check the body that the login sends. Tokens must stay out of the text forms of requests,
 * results and errors.
 */
#include "online/api/login.h"

#include "core/json/json.h"
#include "online/records/login_reply.h"
#include "online/support/online_test.h"
#include "platform/net/loopback_certificate.h"
#include "platform/net/loopback_server.h"

namespace online {
namespace {

using testing::HasSubstr;
using testing::Not;

/// A login server that answers every request with `reply`.
struct LoginTest : OnlineTest {
    // Sets the reply, then logs in with the fixture's current request. The inner block gives up
    // the lock before the wait: the handler needs the same lock to answer, so holding it here
    // would leave the login without a reply.
    LoginResponse loginWith(std::string text) {
        {
            const std::scoped_lock hold(lock);
            reply = std::move(text);
        }
        return await(login(api, request));
    }

    // Returns a copy made under the lock. A login must have been sent before, since back() needs a
    // list that is not empty.
    std::string lastBody() {
        const std::scoped_lock hold(lock);
        return bodies.back();
    }

    static ServerAPI::Options trusting(std::string caFile) {
        ServerAPI::Options options;
        options.caFile = std::move(caFile);
        return options;
    }

    // The server's handler uses the lock, the reply and the list of bodies, so these stand before
    // it and outlive it. The client comes after the server because it needs the port.
    net::LoopbackCertificate certificate;
    std::mutex lock;
    std::string reply;
    std::vector<std::string> bodies;
    net::LoopbackServer server{[this](const net::LoopbackServer::Request& r) {
                                   const std::scoped_lock hold(lock);
                                   bodies.push_back(r.body);
                                   return net::LoopbackServer::Reply{.body = reply, .contentType = "application/json"};
                               },
                               {.certificateFile = certificate.file(), .privateKeyFile = certificate.file()}};
    // The server's own certificate file is also the client's CA file, which is what lets the
    // client accept the connection.
    ServerAPI api{{{{"127.0.0.1"}, {static_cast<std::uint16_t>(server.port())}}, false}, trusting(certificate.file())};
    // Starts without any credential. A test that needs one sets it here before calling loginWith.
    LoginRequest request{{"1.2.3"}, ClientPlatform::devel, None, None, None};
};

/// The reply with `from` replaced once by `to`.
std::string replaced(std::string text, std::string_view from, std::string_view to) {
    // Only the first match is replaced. A missing piece throws, because otherwise a changed
    // fixture would send the reply unaltered and a test could pass without testing its case.
    const auto at = text.find(from);
    if (at == std::string::npos) throw std::logic_error("no " + std::string(from));
    return text.replace(at, from.size(), to);
}

TEST_F(LoginTest, AWholeReplyGivesTheSession) {
    const auto response = loginWith(fixtures::loginReply());
    // An ASSERT, as the lines below read the session and have nothing to read in the other two
    // outcomes.
    ASSERT_TRUE(response.isC()) << toText(response);
    const LoginResult result = response.cValue().get();
    EXPECT_EQ(result.userId.asString(), "0f8e2b7c-1111-4a2b-9c3d-000000000001");
    EXPECT_EQ(result.sessionToken.ToString(), "5e4f3a2b-3333-4c5d-9e6f-000000000003");
    EXPECT_EQ(result.loginToken.ToString(), "7d6a1f0e-2222-4b3c-8d4e-000000000002");

    // The rating is the reply's, not the one inside the user record.
    const UserState& user = *result.newState->user();
    EXPECT_EQ(user.mmr, MMR{1300});
    // The balance is signed, and a value below zero is kept as sent.
    EXPECT_EQ(user.hardCurrency, -3);
    EXPECT_TRUE(user.nickname.isNone());
    // Compared as a set, so the order in the reply does not matter.
    EXPECT_TRUE(user.claimedRewards.setEquals(std::vector<std::int16_t>{3, 7}));
    EXPECT_EQ(user.chestKeys.lastChange, UnixTime(1700000000));
    EXPECT_EQ(result.newState->upgradables().size(), 2u);
    EXPECT_EQ(result.newState->getSkinParts(UpgradableGuid::fromString(fixtures::characterId))->all.size(), 2u);
    EXPECT_EQ(result.inboxMessages.size(), 1u);
    // The inbox of the state starts empty: the sign-in adds the reply's messages.
    EXPECT_EQ(result.newState->inboxMessages().list().size(), 0u);
    EXPECT_EQ(result.serverStoredData.intMap.size(), 1u);
    EXPECT_TRUE(result.creditedMatchReports.empty()) << "an older server names none";

    const ServerGameConfig& config = result.serverGameConfig;
    EXPECT_EQ(config.shopOffers.offers.size(), 3u);
    EXPECT_TRUE(config.shopOffers.offers[0].isNone());
    EXPECT_EQ(config.shopOffers.offers[1].get().discount().percentage, 44);
    // The cast makes the value compare and print as a number.
    EXPECT_EQ(static_cast<int>(config.showInGameStats), 7);
    EXPECT_EQ(config.replaySenderConfig.get().port.port, 8082);
    EXPECT_EQ(config.vipState.vipLevel, VipLevel::_1);
    EXPECT_EQ(config.dailyQuestReward(VipLevel::_1), 9u);
    EXPECT_EQ(config.discordUrl, "https://chat.example.com/stravelle");
    EXPECT_TRUE(config.techsCanBeAdditive.b);
    EXPECT_FALSE(config.techsCanBeAdditiveCampaign.b);
    // The rewards are counted from zero, so _7 is the eighth and last. Finding its amount shows
    // that the list was read to its end.
    EXPECT_EQ(config.chests.wheelOfFortuneRewards._7.amount, 6u);
    EXPECT_TRUE(config.specialOffer.isNone());

    // Neither token is in the text form.
    const auto text = toText(result);
    // Only the first eight characters are looked for, so a shortened token in the text would fail
    // too.
    EXPECT_THAT(text, Not(HasSubstr("5e4f3a2b")));
    EXPECT_THAT(text, Not(HasSubstr("7d6a1f0e")));
}

TEST_F(LoginTest, TheReplyNamesTheMatchReportsItsStateHoldsAlready) {
    const std::string id = "5e000000-0000-4000-8000-000000000001";
    // Puts the rating back as it was and adds the new key right behind it, so the list lands in
    // the same object as "mmr".
    const auto response = loginWith(replaced(fixtures::loginReply(), R"("mmr": 1300,)",
                                             format(R"("mmr": 1300, "creditedMatchReports": ["{0}"],)", id)));
    ASSERT_TRUE(response.isC()) << toText(response);
    EXPECT_EQ(response.cValue().get().creditedMatchReports, std::vector<Guid>{Guid::parseOrThrow(id)});
    // A well-formed list must not be logged, in contrast to the malformed ones in the next test.
    EXPECT_THAT(takeWarnings(), testing::IsEmpty());
}

TEST_F(LoginTest, AMalformedListOfCreditedReportsIsLoggedAndReadAsNone) {
    // In turn a bare id without a list, a text that is no id, a number, an object and null. The
    // list is optional, so a bad one costs a warning and not the login.
    for (const std::string_view list :
         {R"("5e000000-0000-4000-8000-000000000001")", R"(["not an id"])", "[1]", "{}", "null"}) {
        const auto response = loginWith(replaced(fixtures::loginReply(), R"("mmr": 1300,)",
                                                 format(R"("mmr": 1300, "creditedMatchReports": {0},)", list)));
        ASSERT_TRUE(response.isC()) << list << ": " << toText(response);
        EXPECT_TRUE(response.cValue().get().creditedMatchReports.empty()) << list;
        // Exactly one warning is expected each time round, which also relies on takeWarnings
        // handing over only those since its last call.
        EXPECT_THAT(takeWarnings(), testing::ElementsAre(HasSubstr("malformed creditedMatchReports"))) << list;
    }
}

TEST_F(LoginTest, TheRequestCarriesEveryKeyAndNoSessionFields) {
    EXPECT_TRUE(loginWith(fixtures::loginReply()).isC());
    // Credentials that are absent are sent as null and not left out, so the body has the same five
    // keys in the same order with or without them.
    EXPECT_EQ(lastBody(), R"({"gameVersion":"1.2.3","clientPlatform":"devel","steamSignInTicket":null,)"
                          R"("googleSignInIdToken":null,"serverLoginToken":null})");

    // The id is given in capitals and must be sent in small letters, as the body below shows.
    request.serverLoginToken = some(Guid::parseOrThrow("7D6A1F0E-2222-4B3C-8D4E-000000000002"));
    // The ticket's bytes are sent as base64: 1, 2, 3 becomes "AQID".
    request.steamSignIn = some(SteamSignInTicket{std::make_shared<const Bytes>(Bytes{1, 2, 3})});
    request.googleSignIn = some(GoogleIdToken{"id-token"});
    EXPECT_TRUE(loginWith(fixtures::loginReply()).isC());
    EXPECT_EQ(lastBody(),
              R"({"gameVersion":"1.2.3","clientPlatform":"devel","steamSignInTicket":"AQID",)"
              R"("googleSignInIdToken":"id-token","serverLoginToken":"7d6a1f0e-2222-4b3c-8d4e-000000000002"})");

    // The text forms say only whether each credential is there.
    const auto text = toText(request);
    EXPECT_THAT(text, Not(HasSubstr("id-token")));
    EXPECT_THAT(text, Not(HasSubstr("7d6a1f0e")));
    EXPECT_THAT(text, Not(HasSubstr("AQID")));
    EXPECT_EQ(toText(request.googleSignIn.get()), "GoogleIdToken");
    EXPECT_EQ(toText(request.steamSignIn.get()), "SteamSignInTicket(#####)");
}

TEST_F(LoginTest, ANamedErrorComesBeforeAVersionMismatch) {
    // The keys come without braces so that they can be sent alone, behind an error or at the front
    // of a whole reply.
    const std::string mismatch = R"("requiredVersion": "2.0", "updateLink": "market://details?id=x")";
    // The error's name speaks of a version mismatch and the mismatch keys are there too, yet the
    // outcome is A, because a named error is looked for first.
    const auto named = loginWith("{\"error\": \"client-version-mismatch\", " + mismatch + "}");
    ASSERT_TRUE(named.isA());
    EXPECT_EQ(toText(named.aValue().get()), "RequestError(ExpectedError(value: ClientVersionMismatch))");

    // The same two keys without the error give B.
    const auto tooOld = loginWith("{" + mismatch + "}");
    ASSERT_TRUE(tooOld.isB());
    // The link is kept as sent; the opener decides what it may open.
    EXPECT_EQ(tooOld.bValue().get(), (VersionMismatch{"2.0", Url("market://details?id=x")}));

    // A mismatch wins over a whole login; an unknown error does not stop one.
    EXPECT_TRUE(loginWith(replaced(fixtures::loginReply(), "{", "{" + mismatch + ",")).isB());
    // The first brace in the reply is the outer one, so the added key becomes the first of the
    // whole object.
    EXPECT_TRUE(loginWith(replaced(fixtures::loginReply(), "{", R"({"error": "maintenance",)")).isC());
}

// One damaged reply and what its error must show. The name is printed when a check fails, to tell
// which row it was.
struct Mutation {
    const char* name;
    std::string reply;
    /// Part of the error's text.
    const char* shows;
};

TEST_F(LoginTest, AMutatedReplyIsARequestErrorAndNeverACrash) {
    const std::string whole = fixtures::loginReply();
    // A 1 followed by 400 zeros fits no built-in integer type and is beyond the range of a double
    // as well.
    const std::string huge = "1" + std::string(400, '0');
    // Text that is no longer JSON gives ParsingError, and so does the state opened as a list,
    // since its bracket is not closed. A key that is gone or renamed gives KEY_NOT_FOUND, even
    // where its value was null: null and absent are not the same. Numbers are refused when they do
    // not fit, not cut down: 4294967296 is 2 to the power of 32, 256 is one more than a byte
    // holds, and 1e400 is too large for a double. Repeated ids are refused and do not overwrite
    // the earlier entry.
    const Mutation mutations[] = {
        {"cut inside the state", whole.substr(0, whole.find("\"upgradables\"")), "ParsingError"},
        {"cut after the last key", whole.substr(0, whole.size() - 2), "ParsingError"},
        {"only a brace", "{", "ParsingError"},
        {"empty", "", "ParsingError"},
        {"a list", "[" + whole + "]", "ParsingError"},
        {"no rating", replaced(whole, R"("mmr": 1300,)", ""), "KEY_NOT_FOUND"},
        {"no inbox", replaced(whole, R"("inbox")", R"("inbox2")"), "KEY_NOT_FOUND"},
        {"no nickname", replaced(whole, R"("nickname": null, )", ""), "KEY_NOT_FOUND"},
        {"no special offer", replaced(whole, R"("specialOffer": null,)", ""), "KEY_NOT_FOUND"},
        {"no last key", replaced(whole, R"(, "tokensNeededToLaunchCampaign": 3)", ""), "KEY_NOT_FOUND"},
        {"rating as text", replaced(whole, R"("mmr": 1300)", R"("mmr": "1300")"), "WRONG_TYPE"},
        {"state as list", replaced(whole, R"("state": {)", R"("state": [{)"), "ParsingError"},
        {"user as null", replaced(whole, R"("user": {"nickname": null)", R"("user": null, "x": {"nickname": null)"),
         "WRONG_TYPE"},
        {"balance beyond 32 bits", replaced(whole, R"("softCurrency": 100)", R"("softCurrency": 4294967296)"),
         "WRONG_TYPE"},
        {"huge integer", replaced(whole, R"("softCurrency": 100)", "\"softCurrency\": " + huge), "WRONG_TYPE"},
        {"huge real", replaced(whole, R"("xp": 250)", R"("xp": 1e400)"), "WRONG_TYPE"},
        {"negative key count", replaced(whole, R"("keysToSpin": 3)", R"("keysToSpin": -3)"), "WRONG_TYPE"},
        {"stats beyond a byte", replaced(whole, R"("showInGameStats": 7)", R"("showInGameStats": 256)"), "WRONG_TYPE"},
        {"VIP level 3", replaced(whole, R"("vipLevel": 1)", R"("vipLevel": 3)"), "WRONG_TYPE"},
        {"invalid UTF-8 in an id", replaced(whole, "0f8e2b7c-1111", "0f8e\xff\xfe-1111"), "EXCEPTION"},
        {"invalid UTF-8 as a value", replaced(whole, R"("discordUrl": ")", "\"discordUrl\": \xff\""), "ParsingError"},
        {"repeated technology",
         replaced(whole, "3a000000-0000-4000-8000-000000000002", "3a000000-0000-4000-8000-000000000001"),
         "duplicate key"},
        {"repeated upgradable",
         replaced(whole, R"("guid": "2b000000-0000-4000-8000-000000000001")",
                  R"("guid": "1c000000-0000-4000-8000-000000000001")"),
         "EXCEPTION"},
        {"seven wheel rewards", replaced(whole, R"({"type": "skin-token", "amount": 6})", ""), "EXCEPTION"},
        {"rank pair of three", replaced(whole, "[1500, 1999]", "[1500, 1999, 1]"), "expected list of 2"},
        {"unknown offer type", replaced(whole, R"("type": "weapon")", R"("type": "Weapon")"),
         "Could not recognize ConcreteShopOffer type 'Weapon'"},
        {"short inbox id", replaced(whole, "AAAAAAAAAAAAAAAAAAAAAQ", "AAAA"), "EXCEPTION"},
    };
    for (const Mutation& mutation : mutations) {
        const auto response = loginWith(mutation.reply);
        // The reply's text is cut to 200 characters to keep the message of a failed check short.
        ASSERT_TRUE(response.isA()) << mutation.name << ": " << toText(response).substr(0, 200);
        // Checking that the login failed is not enough: the text shows that it failed for the
        // reason the row is about.
        EXPECT_THAT(toText(response.aValue().get()), HasSubstr(mutation.shows)) << mutation.name;
        // The error texts quote the reply, but never a token of it.
        EXPECT_THAT(toText(response.aValue().get()), Not(HasSubstr("5e4f3a2b-3333"))) << mutation.name;
    }
}

TEST_F(LoginTest, InvalidUTF8InsideATextIsReplacedNotRefused) {
    // The literal is split before the b because b is a hex digit and would otherwise be read as
    // part of the \xfe escape.
    const auto response = loginWith(replaced(fixtures::loginReply(), R"("nickname": null)",
                                             "\"nickname\": \"a\xff\xfe"
                                             "b\""));
    ASSERT_TRUE(response.isC());
    // Two bad bytes give two replacement characters, one for each, and the letters around them
    // stay. An id with such bytes is refused instead, as the table above shows.
    EXPECT_EQ(response.cValue().get().newState->user()->nickname.get(), "a\uFFFD\uFFFDb");
}

} // namespace
} // namespace online
