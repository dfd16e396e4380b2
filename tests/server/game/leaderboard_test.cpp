#include <algorithm>

#include <gtest/gtest.h>

#include "core/json/json.h"
#include "server/content/game_content.h"
#include "server/game/account_limit.h"
#include "server/game/rules.h"
#include "server/store/accounts.h"
#include "server/support/server_fixture.h"

namespace server::testing {
namespace {

const GameContent& content() {
    static const auto loaded = GameContent::load(defaultContentDir(), defaultContentDir().parent_path());
    return *loaded;
}

struct Expected {
    std::string userId;
    JsonNode row;
};

/// The boards as they are meant to be: every account read whole, sorted stably by the board's keys in the order the
/// accounts were made; each row [place, id, nickname, character, level, rating] without its place.
std::vector<Expected> expectedBoard(Database& database, bool ranked) {
    Accounts accounts(database);
    std::vector<Standing> rows;
    for (const std::string& id : accounts.all()) rows.push_back(standingOf(content(), id, accounts.load(id)));
    std::ranges::stable_sort(rows, [&](const Standing& a, const Standing& b) {
        return ranked ? std::tie(a.mmr, a.level) > std::tie(b.mmr, b.level)
                      : std::tie(a.level, a.mmr) > std::tie(b.level, b.mmr);
    });
    std::vector<Expected> board;
    for (const Standing& row : rows) {
        board.push_back(
            {row.userId, JsonList{row.userId, row.nickname ? JsonNode(row.nickname.unsafeGet()) : JsonNode(),
                                  row.character, row.level, row.mmr}});
    }
    return board;
}

/// What a player of `board` should get: the top 20 with their places, then a gap and its own row when it is
/// further down.
std::string expectedReply(const std::vector<Expected>& board, const std::string& userId) {
    const auto withPlace = [&](std::size_t place) {
        JsonList row{std::uint64_t(place)};
        for (const JsonNode& field : *board[place].row.asList()) row.push_back(field);
        return JsonNode(std::move(row));
    };
    JsonList rows;
    for (std::size_t place = 0; place < std::min<std::size_t>(20, board.size()); ++place)
        rows.push_back(withPlace(place));
    const auto own = std::ranges::find(board, userId, &Expected::userId);
    if (own != board.end() && own - board.begin() >= 20) {
        rows.push_back(nullptr);
        rows.push_back(withPlace(std::size_t(own - board.begin())));
    }
    return Json::Serialize(rows);
}

TEST(Leaderboards, RankEveryAccountByTheBoardsKeysTiesByAgeAndShowAPlaceFurtherDown) {
    LocalServerOptions options = quiet();
    // More accounts from this one address than players make.
    options.newAccounts.burst = 0;
    ServerFixture fixture(options);
    /// Session and account of each player.
    std::vector<std::pair<std::string, std::string>> players;
    for (int i = 0; i < 27; ++i) {
        GameClient player = fixture.client();
        player.login();
        players.emplace_back(player.sessionToken, player.userId);
    }
    const auto file = fixture.server->databaseFile();
    const std::string rook = assetGuid("characters/rook");
    std::string unnamed;
    // Ratings and experience with many ties, written as a file of the release before the boards had a table: the
    // server ranks those accounts when it starts.
    fixture.restart([&] {
        Database database(file);
        Accounts accounts(database);
        Transaction transaction(database);
        // Ages that neither follow the ids nor all differ.
        database.execute("UPDATE accounts SET created_on = 1700000000 + (rowid * 7919) % 3");
        int i = 0;
        for (const std::string& id : accounts.all()) {
            PlayerState state = accounts.load(id);
            state.mmr = 1000 + i % 2 * 25;
            state.upgradable(rook).xp = std::uint32_t(i % 3 * 4000);
            if (i % 2 == 0) {
                state.nickname = some(format("Player {0}", i));
            } else {
                unnamed = id;
            }
            accounts.save(id, state);
            ++i;
        }
        database.execute("DROP TABLE standings; DELETE FROM schema_versions WHERE part = 'standings'");
        transaction.commit();
    });

    const auto check = [&] {
        Database database(file);
        // Some rows tie on every key but the account's id, which then orders them.
        Statement ties(database,
                       "SELECT COUNT(*) FROM (SELECT 1 FROM standings GROUP BY level, mmr, created_on "
                       "HAVING COUNT(*) > 1)");
        ASSERT_TRUE(ties.step());
        EXPECT_GT(ties.integer(0), 0);
        for (const bool ranked : {false, true}) {
            const auto board = expectedBoard(database, ranked);
            ASSERT_EQ(board.size(), players.size());
            // The board's first key must tell its best row from its last.
            const std::size_t key = ranked ? 4 : 3;
            EXPECT_NE(board.front().row.asList()->at(key), board.back().row.asList()->at(key));
            for (const auto& [session, userId] : players) {
                GameClient player = fixture.client();
                player.sessionToken = session;
                const Reply reply = player.action(ranked ? "leaderboard-ranked" : "leaderboard-casual", {});
                ASSERT_EQ(reply.status, 200) << reply.body;
                EXPECT_EQ(Json::Serialize(at(reply.json(), "rows")), expectedReply(board, userId))
                    << (ranked ? "ranked" : "casual");
            }
        }
    };
    check();

    // A request moves its player's row: an account without a name takes one, and the rows follow it.
    GameClient naming = fixture.client();
    naming.sessionToken = std::ranges::find(players, unnamed, &std::pair<std::string, std::string>::second)->first;
    EXPECT_EQ(naming.action("set-nickname", {{"nickname", "Zed"}}).body, "\"OK\"");
    check();
}

TEST(Leaderboards, AreReadApartFromTheRequestsThatChangeTheFile) {
    ServerFixture fixture;
    GameClient player = fixture.client();
    player.login();
    // Another connection holds the file's write lock, as a long change would, to the end: a read held up by it would
    // fail once the database's wait for the lock is out, however long the read takes otherwise.
    Database other(fixture.server->databaseFile());
    Transaction writing(other);
    for (const char* route : {"leaderboard-casual", "leaderboard-ranked"}) {
        const Reply board = player.action(route, {});
        ASSERT_EQ(board.status, 200) << route << ": " << board.body;
        // The only account, in the first row: [place, id, ...].
        EXPECT_EQ(at(board.json(), "rows").asList()->front().asList()->at(1), JsonNode(player.userId));
    }
}

TEST(AccountLimit, AnAddressMakesItsBurstThenOneEachInterval) {
    using namespace std::chrono_literals;
    AccountLimit limit({.burst = 3, .interval = 60s});
    const auto start = AccountLimit::Clock::now();
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(limit.take("203.0.113.7", start)) << i;
    EXPECT_FALSE(limit.take("203.0.113.7", start + 59s));
    EXPECT_TRUE(limit.take("203.0.113.7", start + 61s));
    EXPECT_FALSE(limit.take("203.0.113.7", start + 62s));
    // Another address has its own; an IPv6 host counts by its /64 network, a mapped IPv4 address as itself.
    EXPECT_TRUE(limit.take("203.0.113.8", start));
    for (const char* address : {"2001:db8:1:2::1", "2001:db8:1:2::2", "2001:db8:1:2:ffff::3"})
        EXPECT_TRUE(limit.take(address, start)) << address;
    EXPECT_FALSE(limit.take("2001:db8:1:2::4", start));
    EXPECT_TRUE(limit.take("2001:db8:1:3::1", start));
    EXPECT_FALSE(limit.take("::ffff:203.0.113.7", start + 62s));
    // A long quiet fills the bucket to its burst, no further.
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(limit.take("203.0.113.7", start + 24h)) << i;
    EXPECT_FALSE(limit.take("203.0.113.7", start + 24h));

    AccountLimit none({.burst = 0});
    for (int i = 0; i < 1000; ++i) ASSERT_TRUE(none.take("203.0.113.7", start));
}

TEST(AccountLimit, LoginsWithoutATokenMakeNoMoreAccountsThanTheLimitAndOthersStillLogIn) {
    LocalServerOptions options = quiet();
    options.newAccounts = {.burst = 3, .interval = std::chrono::hours(1)};
    ServerFixture fixture(options);
    const std::string tokenless = R"({"gameVersion":"1.0","clientPlatform":"devel","steamSignInTicket":null,)"
                                  R"("googleSignInIdToken":null,"serverLoginToken":null})";
    GameClient first = fixture.client();
    first.login();
    for (int i = 0; i < 2; ++i) EXPECT_EQ(fixture.client().post("login", tokenless).status, 200);
    for (int i = 0; i < 5; ++i) {
        const Reply refused = fixture.client().post("login", tokenless);
        EXPECT_EQ(refused.status, 429);
        EXPECT_EQ(refused.body, R"({"error":"too-many-accounts"})");
    }
    // A player with an account logs in as before, from the same address.
    GameClient again = fixture.client();
    again.loginToken = first.loginToken;
    EXPECT_EQ(textAt(again.login(), "userId"), first.userId);
    Database database(fixture.server->databaseFile());
    Statement count(database, "SELECT COUNT(*) FROM accounts");
    ASSERT_TRUE(count.step());
    EXPECT_EQ(count.integer(0), 3);
}

} // namespace
} // namespace server::testing
