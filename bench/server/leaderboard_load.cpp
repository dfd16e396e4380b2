#include <algorithm>
#include <atomic>
#include <filesystem>
#include <random>
#include <thread>

#include <benchmark/benchmark.h>
#include <unistd.h>

#define CPPHTTPLIB_OPENSSL_SUPPORT
#include <httplib.h>

#include "core/json/json.h"
#include "server/content/game_content.h"
#include "server/friends/line_client.h"
#include "server/game/rules.h"
#include "server/local_server.h"
#include "server/store/accounts.h"

namespace server {
namespace {

using Clock = std::chrono::steady_clock;

/// A leaderboard must be answered within this, in milliseconds.
constexpr double leaderboardGoalMs = 20;
constexpr int readers = 4;
constexpr int timedRequests = 200;
constexpr std::string_view tokenlessLogin = R"({"gameVersion":"1.0","clientPlatform":"devel","steamSignInTicket":null,)"
                                            R"("googleSignInIdToken":null,"serverLoginToken":null})";

double millisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double percentile(std::vector<double> values, double fraction) {
    std::ranges::sort(values);
    return values.empty() ? 0 : values[std::min(values.size() - 1, std::size_t(fraction * double(values.size())))];
}

/// Fills a new database with `count` accounts as players leave them: ratings and experience spread wide, each with a
/// name, made a second apart. Their leaderboard rows are left for the server to make, as after an upgrade.
void seed(const std::filesystem::path& file, int count) {
    Database database(file);
    Accounts accounts(database);
    const auto content = GameContent::load(defaultContentDir(), defaultContentDir().parent_path());
    const std::int64_t now =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    Random random(7);
    const PlayerState base = newPlayerState(*content, now, random);
    const std::string rook = assetGuid("characters/rook");
    for (int made = 0; made < count;) {
        Transaction transaction(database);
        for (int i = 0; i < 5000 && made < count; ++i, ++made) {
            PlayerState state = base;
            state.mmr = std::int32_t(800 + random() % 800);
            state.upgradable(rook).xp = std::uint32_t(random() % 60000);
            state.nickname = some(format("Player {0}", made));
            accounts.create(state, now - (count - made));
        }
        transaction.commit();
    }
}

/// A player's HTTPS client, kept alive between its requests.
struct Player {
    Player(int port, const std::filesystem::path& caFile) : client("localhost", port) {
        client.set_ca_cert_path(caFile.c_str());
        client.enable_server_certificate_verification(true);
        // One connection for all of a player's requests, as the game keeps; its head and body go out in two writes,
        // which would otherwise wait for an acknowledgement.
        client.set_keep_alive(true);
        client.set_tcp_nodelay(true);
        const auto reply = client.Post("/login", std::string(tokenlessLogin), "application/json");
        if (!reply || reply->status != 200) throw InvalidOperationException("Login failed");
        sessionToken = *Json::Deserialize(reply->body).asObject()->find("sessionToken")->asText();
    }

    /// Milliseconds the request took; throws when it fails.
    double timed(std::string_view route, JsonObject body = {}) {
        body.set("sessionToken", sessionToken);
        body.set("ver", "1.0");
        body.set("cp", "devel");
        const auto start = Clock::now();
        const auto reply = client.Post("/" + std::string(route), Json::Serialize(body), "application/json");
        if (!reply || reply->status != 200) fail<InvalidOperationException>("{0} failed", route);
        return millisecondsSince(start);
    }

    httplib::SSLClient client;
    std::string sessionToken;
};

/// An empty change of preferences: a request that reads the player's state, stores it and commits.
JsonObject emptyPreferences() {
    return {{"data", JsonObject{{"r", JsonList{}},
                                {"a", JsonObject{{"s", JsonObject{}}, {"i", JsonObject{}}, {"f", JsonObject{}}}}}}};
}

/// At a number of accounts (the argument): how long a leaderboard takes for the newest player, who stands last on
/// it, and how long another player's simple request takes while four clients read leaderboards without pause; how
/// long the first start takes to rank accounts stored before the leaderboards kept a table; and how many accounts
/// logins without a token make from one address in two seconds.
void leaderboards(benchmark::State& state) {
    const int accounts = int(state.range(0));
    const std::filesystem::path dataDir =
        std::filesystem::temp_directory_path() / ("stravelle-boards-" + std::to_string(::getpid()));
    for (auto _ : state) {
        std::filesystem::remove_all(dataDir);
        std::filesystem::create_directories(dataDir);
        LocalServerOptions options;
        options.dataDir = dataDir;
        options.logRequests = false;
        options.startRelay = false;
        seed(dataDir / "stravelle.sqlite", accounts);
        const auto starting = Clock::now();
        LocalServer local(options);
        const double startSeconds = millisecondsSince(starting) / 1000;
        const std::filesystem::path caFile = local.caFile();

        Player asking(local.gamePort(), caFile);
        std::vector<double> alone;
        for (int i = 0; i < timedRequests; ++i)
            alone.push_back(asking.timed(i % 2 == 0 ? "leaderboard-casual" : "leaderboard-ranked"));

        // A friend search for a name that one account has, which the oldest accounts do not.
        LineClient friends("localhost", local.friendPort(), caFile);
        friends.send("auth", JsonObject{{"sessionToken", asking.sessionToken},
                                        {"status", "online"},
                                        {"gameVersion", "1.0"},
                                        {"clientPlatform", "devel"}});
        if (friends.waitFor("login", std::chrono::seconds(10)).isNull()) throw InvalidOperationException("No login");
        std::vector<double> searches;
        for (int i = 0; i < 20; ++i) {
            const auto start = Clock::now();
            friends.send("find-friend", JsonObject{{"nameStartsWith", format("Player {0}", accounts - 1 - i)}});
            if (friends.waitFor("find-friend", std::chrono::seconds(60)).isNull())
                throw InvalidOperationException("No search");
            searches.push_back(millisecondsSince(start));
        }

        Player other(local.gamePort(), caFile);
        std::vector<double> quiet;
        for (int i = 0; i < timedRequests / 4; ++i)
            quiet.push_back(other.timed("store-server-prefs", emptyPreferences()));
        std::atomic<bool> done = false;
        std::atomic<int> read = 0;
        std::vector<std::thread> threads;
        for (int r = 0; r < readers; ++r) {
            threads.emplace_back([&, r] {
                Player reader(local.gamePort(), caFile);
                while (!done) {
                    reader.timed(r % 2 == 0 ? "leaderboard-casual" : "leaderboard-ranked");
                    ++read;
                }
            });
        }
        while (read < readers) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        std::vector<double> busy;
        for (int i = 0; i < timedRequests; ++i) busy.push_back(other.timed("store-server-prefs", emptyPreferences()));
        done = true;
        for (std::thread& thread : threads) thread.join();

        httplib::SSLClient creator("localhost", local.gamePort());
        creator.set_ca_cert_path(caFile.c_str());
        creator.enable_server_certificate_verification(true);
        creator.set_keep_alive(true);
        creator.set_tcp_nodelay(true);
        int made = 0, refused = 0;
        for (const auto until = Clock::now() + std::chrono::seconds(2); Clock::now() < until;) {
            const auto reply = creator.Post("/login", std::string(tokenlessLogin), "application/json");
            if (reply && reply->status == 200) ++made;
            if (reply && reply->status == 429) ++refused;
        }

        state.counters["accounts"] = accounts;
        state.counters["first_start_s"] = startSeconds;
        state.counters["leaderboard_ms_median"] = percentile(alone, 0.5);
        state.counters["leaderboard_ms_p99"] = percentile(alone, 0.99);
        state.counters["goal_leaderboard_ms_under"] = leaderboardGoalMs;
        state.counters["find_friend_ms_median"] = percentile(searches, 0.5);
        state.counters["other_request_ms_median_alone"] = percentile(quiet, 0.5);
        state.counters["other_request_ms_median_4_readers"] = percentile(busy, 0.5);
        state.counters["other_request_ms_p99_4_readers"] = percentile(busy, 0.99);
        state.counters["leaderboards_read_meanwhile"] = read.load();
        state.counters["accounts_made_in_2s_one_address"] = made;
        state.counters["logins_refused_in_2s"] = refused;
    }
    std::filesystem::remove_all(dataDir);
}

// Beside the goal, the same figures at 100 accounts: other players' requests at 100,000 should match them.
BENCHMARK(leaderboards)->Arg(100)->Arg(100'000)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

} // namespace
} // namespace server
