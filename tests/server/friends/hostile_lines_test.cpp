
#include <gtest/gtest.h>

#include "friend_players.h"
#include "support/log_capture.h"

namespace server::testing {
namespace {

TEST(FriendService, HostileLinesNeverStopTheService) {
    ServerFixture fixture(friendOptions());
    Player alpha(fixture, "Alpha");
    const std::string search = R"({"type":"find-friend","data":{"nameStartsWith":"A"}})";
    const auto padded = [&](std::size_t bytes) {
        // Spaces inside the object keep it valid JSON of the wanted length.
        return search.substr(0, search.size() - 1) + std::string(bytes - search.size(), ' ') + "}";
    };
    const struct {
        const char* name;
        std::string bytes;
        /// What answers: a find-friend result when the line was read or skipped, an error then the end when not.
        bool kept;
    } cases[] = {
        {"at the limit", padded(maxLine - 1) + "\n", true},
        {"one byte over", padded(maxLine) + "\n", false},
        {"invalid JSON", "{\"type\": nope\n", true},
        {"a list", "[1,2]\n", true},
        {"unknown type",
         R"({"type":"find-enemy","data":{}})"
         "\n",
         false},
        {"data not an object",
         R"({"type":"find-friend","data":[]})"
         "\n",
         false},
        {"data missing",
         R"({"type":"find-friend"})"
         "\n",
         false},
        {"a region named twice",
         R"({"type":"update-regions","data":{"regions":{"eu":20,"EU":30}}})"
         "\n",
         false},
        {"a mode without teams among the team modes",
         R"({"type":"set-game-modes","data":{"msgId":"AAAAAAAAAAAAAAAAAAAAAQ",)"
         R"("gameModes":{"type":"team","modes":["payload","deathmatch"]}}})"
         "\n",
         false},
        {"a mode by another name",
         R"({"type":"set-game-modes","data":{"msgId":"AAAAAAAAAAAAAAAAAAAAAQ",)"
         R"("gameModes":{"type":"team","modes":["Payload"]}}})"
         "\n",
         false},
        {"a user id that is none",
         R"({"type":"unfriend","data":{"msgId":"AAAAAAAAAAAAAAAAAAAAAA","id":"x"}})"
         "\n",
         false},
    };
    for (const auto& [name, bytes, kept] : cases) {
        SCOPED_TRACE(name);
        alpha.connect();
        ASSERT_TRUE(alpha.line->sendRaw(bytes));
        ASSERT_TRUE(alpha.line->sendLine(search) || !kept);
        if (kept) {
            if (bytes.starts_with("{\"type\":\"find-friend\"")) alpha.expect("find-friend");
            alpha.expect("find-friend");
        } else {
            EXPECT_EQ(typeOf(alpha.next()), "error");
            EXPECT_FALSE(alpha.line->readLine(patience));
            EXPECT_TRUE(alpha.line->ended());
        }
    }

    // Before the authentication, and with a session that is not one.
    for (const std::string& first :
         {search, std::string(R"({"type":"auth","data":{"sessionToken":"00000000-0000-4000-8000-000000000000",)"
                              R"("status":"online","gameVersion":"1.0","clientPlatform":"devel"}})")}) {
        LineClient stranger("localhost", fixture.server->friendPort(), fixture.server->caFile());
        stranger.sendLine(first);
        EXPECT_EQ(typeOf(stranger.readMessage(patience)), "error");
        EXPECT_FALSE(stranger.readLine(patience));
    }

    // Another version is told so.
    LineClient outdated("localhost", fixture.server->friendPort(), fixture.server->caFile());
    outdated.send("auth", JsonObject{{"sessionToken", alpha.game.sessionToken},
                                     {"status", "online"},
                                     {"gameVersion", "0.9"},
                                     {"clientPlatform", "devel"}});
    EXPECT_EQ(typeOf(outdated.readMessage(patience)), "version-mismatch");
    EXPECT_FALSE(outdated.readLine(patience));

    // A connection cut mid-line leaves the others served.
    Player bravo(fixture, "Bravo");
    bravo.connect();
    alpha.connect();
    ASSERT_TRUE(bravo.line->sendRaw(R"({"type":"chat-msg","data":{"te)"));
    bravo.line->cut();
    alpha.send("find-friend", {{"nameStartsWith", "Bravo"}});
    EXPECT_EQ(listAt(alpha.expect("find-friend"), "users").size(), 1u);
}

TEST(FriendService, LogsASkippedLineByItsLengthAndFaultNeverItsText) {
    ServerFixture fixture(friendOptions());
    Player alpha(fixture, "Alpha");
    alpha.connect();
    const std::string& secret = alpha.game.sessionToken;
    // Tokens where no quoted name marks them.
    const std::string lines[] = {
        "{sessionToken: " + secret,
        "token=" + secret,
        "[\"" + secret + "\"]",
    };
    support::LogCapture log;
    for (const std::string& bad : lines) ASSERT_TRUE(alpha.line->sendLine(bad));
    alpha.send("find-friend", {{"nameStartsWith", "A"}});
    alpha.expect("find-friend");

    std::vector<std::string> skipped;
    for (const LogSeverity severity : {LogSeverity::Info, LogSeverity::Warn, LogSeverity::Error}) {
        for (const std::string& line : log.lines(severity)) {
            EXPECT_EQ(line.find(secret), std::string::npos) << line;
            if (line.find("skipped a line") != std::string::npos) skipped.push_back(line);
        }
    }
    ASSERT_EQ(skipped.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_NE(skipped[i].find(format("of {0} bytes", lines[i].size())), std::string::npos) << skipped[i];
        EXPECT_NE(skipped[i].find(alpha.id), std::string::npos) << skipped[i];
    }
    EXPECT_NE(skipped[0].find("ends too early"), std::string::npos) << skipped[0];
    EXPECT_NE(skipped[1].find("no JSON value"), std::string::npos) << skipped[1];
    EXPECT_NE(skipped[2].find("a list"), std::string::npos) << skipped[2];
}

} // namespace
} // namespace server::testing
