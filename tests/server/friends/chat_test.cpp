#include <atomic>
#include <filesystem>
#include <thread>

#include <gtest/gtest.h>

#include "core/json/json.h"
#include "friend_players.h"
#include "server/friends/friend_store.h"
#include "server/support/held_clock.h"
#include "support/eventually.h"

namespace server::testing {
namespace {

TEST(FriendService, OnePlayersGlobalChatFloodIsCutToItsRate) {
    LocalServerOptions options = friendOptions();
    // Its time passes only as the test moves it, however long the burst takes.
    HeldClock clock;
    options.chatClock = clock.reader();
    ServerFixture fixture(options);
    Player alpha(fixture, "Alpha"), bravo(fixture, "Bravo");
    alpha.connect();
    bravo.connect();
    std::string lines;
    for (int i = 0; i < 30; ++i)
        lines += Json::Serialize(JsonObject{
                     {"type", "chat-msg"}, {"data", JsonObject{{"text", "flood " + std::to_string(i)}, {"chat", 0}}}}) +
                 "\n";
    ASSERT_TRUE(alpha.line->sendRaw(lines));
    // The burst of ten goes to everyone, in order; the rest is dropped, and the connection stays.
    for (int i = 0; i < 10; ++i) EXPECT_EQ(textAt(bravo.expect("chat-msg"), "text"), "flood " + std::to_string(i));
    bravo.expectQuiet();
    // A second later one more may go.
    clock.passedMs = 1000;
    alpha.send("chat-msg", {{"text", "later"}, {"chat", 0}});
    EXPECT_EQ(textAt(bravo.expect("chat-msg"), "text"), "later");
    // The stored history kept only what went out.
    Player charlie(fixture, "Charlie");
    charlie.connect();
    EXPECT_EQ(listAt(charlie.expect("global-chat-history"), "msgs").size(), 11u);
}

TEST(FriendService, ChatKeepsToTheChatInputsLimitAndNoHistoryStopsALogin) {
    LocalServerOptions options = friendOptions();
    // Fifty lines below come at once.
    options.chatLinesPerSecond = 0;
    ServerFixture fixture(options);
    Player alpha(fixture, "Alpha"), bravo(fixture, "Bravo"), charlie(fixture, "Charlie");
    alpha.connect();
    bravo.connect();
    // The game's chat input takes 120 characters; each of these is two bytes.
    std::string longest;
    for (int i = 0; i < 120; ++i) longest += "\u00e9";
    alpha.send("chat-msg", {{"text", longest}, {"chat", 0}});
    EXPECT_EQ(textAt(alpha.expect("chat-msg"), "text"), longest);
    EXPECT_EQ(textAt(bravo.expect("chat-msg"), "text"), longest);
    for (const int channel : {0, 1}) {
        SCOPED_TRACE(channel);
        bravo.send("chat-msg", {{"text", longest + "!"}, {"chat", channel}});
        EXPECT_EQ(typeOf(bravo.next()), "error");
        EXPECT_FALSE(bravo.line->readLine(patience));
        alpha.expectQuiet();
        bravo.connect();
        bravo.expect("global-chat-history");
    }

    // Lines that a server without the limit stored, newest of all: they are never sent, and the logins go on.
    alpha.line.reset();
    bravo.line.reset();
    const std::filesystem::path file = fixture.server->databaseFile();
    fixture.restart([&] {
        Database database(file);
        FriendStore store(database);
        for (int i = 0; i < 17; ++i) store.addChatLine({1, alpha.id, "Alpha", std::string(260'000, 'x')}, 1000);
    });
    for (Player* player : {&alpha, &bravo, &charlie}) {
        SCOPED_TRACE(player->name);
        player->connect();
        const JsonNode message = player->expect("global-chat-history");
        const JsonList& history = listAt(message, "msgs");
        ASSERT_EQ(history.size(), 1u);
        EXPECT_EQ(textAt(history[0], "text"), longest);
    }

    // Fifty of the longest lines in characters that escape to twelve bytes each outgrow the history's bytes: the
    // newest that fit are sent, in order.
    std::string wide;
    for (int i = 0; i < 117; ++i) wide += "\U0001F600";
    const auto numbered = [](std::size_t i) { return (i < 10 ? "0" : "") + std::to_string(i) + " "; };
    for (std::size_t i = 0; i < 50; ++i) {
        alpha.send("chat-msg", {{"text", numbered(i) + wide}, {"chat", 0}});
        alpha.expect("chat-msg");
    }
    const auto historyLine = [&] {
        charlie.connect();
        for (;;) {
            const Option<std::string> text = charlie.line->readLine(patience);
            if (!text || text.unsafeGet().find("global-chat-history") != std::string::npos) return text;
        }
    }();
    ASSERT_TRUE(historyLine);
    EXPECT_LE(historyLine.unsafeGet().size(), 64u << 10);
    const JsonNode message = Json::Deserialize(historyLine.unsafeGet());
    const JsonList& history = listAt(at(message, "data"), "msgs");
    ASSERT_GT(history.size(), 30u);
    ASSERT_LT(history.size(), 50u);
    for (std::size_t i = 0; i < history.size(); ++i)
        EXPECT_TRUE(textAt(history[i], "text").starts_with(numbered(50 - history.size() + i)));
}

TEST(FriendService, FloodReachesEveryReaderAndCutsOffOneThatDoesNotRead) {
    LocalServerOptions options = friendOptions();
    options.friendQueueBytes = 512 << 10;
    ServerFixture fixture(options);
    Player alpha(fixture, "Alpha"), bravo(fixture, "Bravo"), charlie(fixture, "Charlie");
    alpha.connect();
    bravo.connect();
    charlie.connect();
    befriend(alpha, bravo);
    befriend(alpha, charlie);
    for (Player* member : {&bravo, &charlie}) joinParty(alpha, *member, member == &bravo);
    bravo.expect("user-joined-party");

    // Many more lines than the queue and the sockets hold, sent in rounds of a third of the queue, each once both
    // readers have read the last: a reader keeps within its queue however slowly the machine runs it, while that of
    // Charlie, who never reads, fills.
    constexpr int burst = 40'000;
    constexpr int round = 1'000;
    std::vector<std::string> rounds(burst / round);
    for (int i = 0; i < burst; ++i)
        rounds[std::size_t(i / round)] +=
            Json::Serialize(
                JsonObject{{"type", "chat-msg"},
                           {"data", JsonObject{{"text", std::to_string(i) + std::string(110, '.')}, {"chat", 1}}}}) +
            "\n";
    // Each reader gets every line in order, up to `until`; other messages may come between them.
    const auto readUntil = [&](Player& player, std::atomic<int>& read, int until, std::vector<JsonNode>& others) {
        while (read < until) {
            const JsonNode message = player.next();
            if (typeOf(message) != "chat-msg") {
                if (message.isNull()) {
                    ADD_FAILURE() << "only " << read << " lines came to " << player.name << ": "
                                  << (player.line->ended() ? "the service ended the stream" : "a time-out");
                    return false;
                }
                others.push_back(message);
                continue;
            }
            const JsonNode* text = at(message, "data").asObject()->find("text");
            if (!text || !text->asText() || !text->asText()->starts_with(std::to_string(read) + ".")) {
                ADD_FAILURE() << "line " << read << " came as " << Json::Serialize(message).substr(0, 100);
                return false;
            }
            ++read;
        }
        return true;
    };
    std::vector<JsonNode> toAlpha, toBravo;
    std::atomic<int> readByAlpha = 0, readByBravo = 0;
    std::atomic<bool> bravoStopped = false;
    std::thread reader([&] {
        readUntil(bravo, readByBravo, burst, toBravo);
        bravoStopped = true;
    });
    for (int sent = 0; sent < burst;) {
        if (!alpha.line->sendRaw(rounds[std::size_t(sent / round)])) {
            ADD_FAILURE() << "the service ended Alpha's stream after " << sent << " lines";
            break;
        }
        sent += round;
        if (!readUntil(alpha, readByAlpha, sent, toAlpha)) break;
        if (!support::eventually([&] { return readByBravo >= sent || bravoStopped; }) || readByBravo < sent) break;
    }
    reader.join();
    ASSERT_EQ(readByAlpha, burst);
    ASSERT_EQ(readByBravo, burst);

    // Charlie's queue overflowed: it was disconnected, left the party, and its friend saw it go. That may have
    // happened at any point of the burst, so each reader waits for what it is still missing.
    const std::string left = "user-left-party {\"name\":\"Charlie\"";
    const std::string offline =
        "status-update " + Json::Serialize(JsonObject{{"userId", charlie.id}, {"status", "offline"}});
    const auto seen = [](const std::vector<JsonNode>& messages, const std::string& start) {
        return std::ranges::any_of(messages, [&](const JsonNode& message) {
            return (typeOf(message) + " " + Json::Serialize(at(message, "data"))).starts_with(start);
        });
    };
    const auto awaitSeen = [&](Player& player, std::vector<JsonNode>& messages, const std::string& start) {
        while (!seen(messages, start)) {
            JsonNode message = player.next();
            if (message.isNull()) return ADD_FAILURE() << player.name << " never got " << start;
            messages.push_back(std::move(message));
        }
    };
    awaitSeen(alpha, toAlpha, left);
    awaitSeen(alpha, toAlpha, offline);
    awaitSeen(bravo, toBravo, "user-left-party");
    ASSERT_EQ(toBravo.size(), 1u);
    EXPECT_TRUE(seen(toBravo, left));
}

} // namespace
} // namespace server::testing
