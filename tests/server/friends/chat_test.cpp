#include <filesystem>
#include <thread>

#include <gtest/gtest.h>

#include "core/json/json.h"
#include "friend_players.h"
#include "server/friends/friend_store.h"

namespace server::testing {
namespace {

TEST(FriendService, OnePlayersGlobalChatFloodIsCutToItsRate) {
    ServerFixture fixture(friendOptions());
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
    std::this_thread::sleep_for(1100ms);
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

    // Many more lines in one burst than the queue and the sockets hold; Charlie never reads.
    constexpr int burst = 40'000;
    std::string lines;
    for (int i = 0; i < burst; ++i)
        lines += Json::Serialize(JsonObject{
                     {"type", "chat-msg"},
                     {"data", JsonObject{{"text", std::to_string(i) + std::string(110, '.')}, {"chat", 1}}}}) +
                 "\n";
    // Each reader gets every line in order; other messages may come between them. It pings as the game's client
    // does, so that a slow run never outlasts the service's idle limit.
    const auto readBurst = [&](Player& player, std::vector<JsonNode>& others) {
        auto lastPing = std::chrono::steady_clock::now();
        for (int i = 0; i < burst;) {
            if (std::chrono::steady_clock::now() - lastPing >= 1s) {
                player.line->sendLine("");
                lastPing = std::chrono::steady_clock::now();
            }
            const JsonNode message = player.next();
            if (typeOf(message) != "chat-msg") {
                if (message.isNull())
                    return ADD_FAILURE() << "only " << i << " lines came to " << player.name << ": "
                                         << (player.line->ended() ? "the service ended the stream" : "a time-out");
                others.push_back(message);
                continue;
            }
            const JsonNode* text = at(message, "data").asObject()->find("text");
            if (!text || !text->asText() || !text->asText()->starts_with(std::to_string(i) + "."))
                return ADD_FAILURE() << "line " << i << " came as " << Json::Serialize(message).substr(0, 100);
            ++i;
        }
    };
    std::vector<JsonNode> toAlpha, toBravo;
    std::thread reader([&] { readBurst(bravo, toBravo); });
    ASSERT_TRUE(alpha.line->sendRaw(lines));
    readBurst(alpha, toAlpha);
    reader.join();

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
