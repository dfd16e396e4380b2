// The friend service's figures from the client's side, against `stravelle-server` in a process of its own: what an
// idle connected client costs its process, what 200 chatting clients cost the service and each client's main thread,
// and how long two players take from Play to the relay room.
#include <csignal>
#include <filesystem>
#include <fstream>
#include <numeric>
#include <sstream>
#include <thread>

#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include "../support/process_stats.h"
#include "game/match/session/corvex_client.h"
#include "online/api/login.h"
#include "online/friends/friend_service_manager.h"
#include "online/session/session_matchmaking.h"
#include "platform/engine/loop/frame_loop.h"
#include "session_world.h"
#include "support/child_process.h"

namespace online {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Keeps the fraction: a span of 1500 ms gives 1.5.
double seconds(Clock::duration span) { return std::chrono::duration<double>(span).count(); }

/// The program `stravelle-server` beside this one, on free ports over a fresh folder, until it is destroyed.
struct ServerProcess {
    // Returns only once the server has printed the line that names its ports, so a constructed
    // object can be connected to at once. `extra` goes after the default arguments.
    explicit ServerProcess(std::vector<std::string> extra = {}) {
        // `mkdtemp` writes the real name over the six X's in place, so it needs a writable string,
        // and `pattern` holds the folder's path afterwards.
        std::string pattern = (std::filesystem::temp_directory_path() / "stravelle-bench-XXXXXX").string();
        if (!mkdtemp(pattern.data())) throw std::runtime_error("no temporary folder");
        dataDir = pattern;
        int out[2];
        if (::pipe(out) != 0) throw std::runtime_error("no pipe");
        std::vector<std::string> arguments{
            (std::filesystem::path(support::thisProgram()).parent_path() / "stravelle-server").string(), "--data-dir",
            dataDir.string(), "--game-port", "0", "--replay-port", "0", "--friend-port", "0", "--relay-port", "0",
            // Every client logs in from this one address, more than the accounts one address may make.
            "--accounts-per-address", "0", "--quiet"};
        arguments.insert(arguments.end(), extra.begin(), extra.end());
        // The child gets the write end of the pipe. This process closes its own copy straight
        // after, because a read reports the end of the output only when no write end is open; with
        // the copy kept, a server that died early would leave the loop below waiting.
        pid = support::startProcess(arguments, {}, out[1]);
        ::close(out[1]);
        output = ::fdopen(out[0], "r");
        char line[4096];
        while (std::fgets(line, sizeof line, output)) {
            char ca[2048];
            // `%*d` reads the replay port without storing or counting it, so a full match is 4,
            // not 5. The width 2047 leaves room in `ca` for the closing null. Other lines of
            // output are skipped.
            if (std::sscanf(line, "listening game=%d replay=%*d ca=%2047s friends=%d relay=%d", &gamePort, ca,
                            &friendPort, &relayPort) == 4) {
                caFile = ca;
                break;
            }
        }
        // Still 0 if the output ended without a line that gave the port.
        if (gamePort == 0) throw std::runtime_error("the server did not start");
    }
    // The order matters: the server may write to its folder and its output until it has ended. So
    // the wait comes first, then the pipe's read end is closed (a write to a pipe with no reader
    // raises SIGPIPE), and the folder goes last.
    ~ServerProcess() {
        ::kill(pid, SIGTERM);
        support::waitForProcess(pid, 30);
        std::fclose(output);
        // Takes the failure instead of an exception, which would end the program if it left a
        // destructor.
        std::error_code ignored;
        std::filesystem::remove_all(dataDir, ignored);
    }

    /// User and system time of the server so far.
    double cpuSeconds() const { return bench::processCpuSeconds(pid); }

    // A new client object at each call, which trusts the certificate file that the server named.
    // `connectClients` shares one among its logins; the matchmaking benchmark makes one for each
    // player.
    std::shared_ptr<ServerAPI> api() const {
        ServerAPI::Options options;
        options.caFile = caFile;
        return std::make_shared<ServerAPI>(
            ServerUrl{{ServerHost{"localhost"}, ServerPort{static_cast<std::uint16_t>(gamePort)}}, false}, options);
    }

    pid_t pid = -1;
    FILE* output = nullptr;
    std::filesystem::path dataDir;
    std::string caFile;
    // All three come from the server's "listening" line and are 0 before it is read.
    int gamePort = 0, friendPort = 0, relayPort = 0;
};

// Processor time of the calling thread, useful only as the difference of two readings on the same
// thread. 2 s and 500000 ns give 2000500.
double threadCpuMicros() {
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e6 + double(now.tv_nsec) / 1e3;
}

/// User and system time of this process so far.
double ownCpuSeconds() {
    // `RUSAGE_SELF` sums all threads of the process, so work that a client does off the main
    // thread counts too, unlike in `threadCpuMicros`.
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    const auto toSeconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return toSeconds(usage.ru_utime) + toSeconds(usage.ru_stime);
}

// Runs engine frames until `done` holds. It is asked before each frame, so a condition that
// already holds costs no frame, and it may do work of its own, as the connection wait in
// `connectClients` does.
void stepUntil(const std::function<bool()>& done) {
    const auto deadline = Clock::now() + 30s;
    while (!done()) {
        if (Clock::now() > deadline) throw std::runtime_error("not done within 30 s");
        kestrum::FrameLoop::stepFrames(1, 1 / 60.f);
        std::this_thread::sleep_for(1ms);
    }
}

/// `count` new accounts, each with a friend-service manager over a real client.
std::vector<std::shared_ptr<FriendServiceManager>> connectClients(const ServerProcess& server, int count) {
    const auto api = server.api();
    // A few at a time: the server gives each kept-alive connection a thread of its 32 while it idles.
    std::vector<Future<LoginResponse>> logins;
    // A count of 20 makes batches of 8, 8 and 4. Each batch must finish before the next starts and
    // has its own 30 s.
    for (int i = 0; i < count; i += 8) {
        // Where this batch begins in `logins`; the ones before it have already completed and need
        // no second look.
        const std::size_t first = logins.size();
        for (int j = i; j < std::min(count, i + 8); ++j)
            logins.push_back(login(*api, LoginRequest{{"1.0"}, ClientPlatform::devel, None, None, None}));
        stepUntil([&] {
            return std::all_of(logins.begin() + std::ptrdiff_t(first), logins.end(),
                               [](const auto& f) { return f.isCompleted(); });
        });
    }
    std::vector<std::shared_ptr<FriendServiceManager>> managers;
    // Every future has completed by now, so its value can be read directly. Only the `isC` case
    // holds a `LoginResult`; any other reply ends the benchmark.
    for (const auto& future : logins) {
        const auto reply = future.value().get();
        if (!reply.isC()) throw std::runtime_error("login failed: " + toText(reply));
        const LoginResult& result = reply.cValue().get();
        const auto& config = result.serverGameConfig.friendServiceConfig;
        FriendServiceManager::Args args;
        // The port and the ping period come from the login reply, not from `ServerProcess`, so the
        // client connects as the server's configuration tells it to. The session token ties the
        // connection to the account just made.
        args.client = {{"localhost", config.port.port,
                        some(net::NetTcpClient::PingSettings{FriendServiceClient::pingByte,
                                                             std::chrono::milliseconds(config.pingPeriod.millis())}),
                        server.caFile},
                       {result.sessionToken},
                       ClientVersion{"1.0"},
                       ClientPlatform::devel};
        args.yourId = result.userId;
        managers.push_back(FriendServiceManager::create(std::move(args)));
    }
    // The check itself updates each manager before it looks at the states. All clients share one
    // limit of 30 s here.
    stepUntil([&] {
        for (const auto& manager : managers) manager->update();
        return std::ranges::all_of(managers, [](const auto& m) { return m->connectedAndLoggedInBoolRx.value(); });
    });
    return managers;
}

/// One connected client that hears nothing, updated 60 times a second: its process's share of a core.
void BM_IdleConnectedClient(benchmark::State& state) {
    SessionWorld::startEngine();
    const int span = bench::settingFromEnvironment("STRAVELLE_IDLE_SECONDS", 20);
    ServerProcess server({"--no-relay"});
    const auto managers = connectClients(server, 1);
    for (auto _ : state) {
        // Read after the login and the connection, so neither counts towards the idle share.
        const double before = ownCpuSeconds();
        const auto start = Clock::now();
        // `next` advances by a fixed step from the start, not from the time of waking, so late
        // wake-ups do not add up. 20 s make about 1200 updates.
        for (auto next = start; Clock::now() < start + std::chrono::seconds(span);) {
            managers[0]->update();
            next += 16667us;
            std::this_thread::sleep_until(next);
        }
        // 0.1 s of processor time over 20 s is 0.005, reported as 0.5 percent.
        const double share = (ownCpuSeconds() - before) / seconds(Clock::now() - start);
        state.counters["core_share_pct"] = 100 * share;
        // Read at the end of the span: 0 means that the share is not that of a connected client.
        state.counters["connected"] = managers[0]->connectedAndLoggedInBoolRx.value() ? 1 : 0;
    }
    for (const auto& manager : managers) manager->Dispose();
}
BENCHMARK(BM_IdleConnectedClient)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

/// 200 clients, each sending a global chat line a second, their managers updated 60 times a second on this thread:
/// the service's share of a core, the lines each client heard, and each manager's update, a frame.
void BM_TwoHundredChattingClients(benchmark::State& state) {
    SessionWorld::startEngine();
    const int clients = bench::settingFromEnvironment("STRAVELLE_LOAD_CLIENTS", 200);
    const int span = bench::settingFromEnvironment("STRAVELLE_LOAD_SECONDS", 60);
    ServerProcess server({"--no-relay"});
    const auto managers = connectClients(server, clients);
    // Sized before the subscriptions and not resized after, since each handler writes to its own
    // element by index.
    std::vector<std::int64_t> heard(managers.size(), 0);
    DisposableTracker tracker;
    for (std::size_t i = 0; i < managers.size(); ++i)
        (void)managers[i]->onGlobalChatEvent.subscribe(tracker, [&, i](const ChatEvent::UserMessage&) { ++heard[i]; });
    // Wall time, which includes the thread's preemption among the clients' 400 threads, and the thread's own time.
    std::vector<double> drains, drainsCpu;
    // Room for 60 updates a second over the span and the 10 s of grace: 200 × 70 × 60 = 840000.
    // `drainsCpu` is appended to between two wall-clock readings, so growing it there would show
    // up as a slow update.
    drains.reserve(std::size_t(clients) * std::size_t(span + 10) * 60);
    drainsCpu.reserve(drains.capacity());

    for (auto _ : state) {
        std::vector<int> sent(managers.size(), 0);
        const double cpuBefore = server.cpuSeconds();
        const auto start = Clock::now();
        // A client must hear the lines of all clients, its own included: 200 × 60 = 12000.
        const auto expected = std::int64_t(clients) * span;
        const auto allHeard = [&] { return std::ranges::all_of(heard, [&](std::int64_t n) { return n >= expected; }); };
        auto next = start;
        // Ends as soon as every client has heard enough, and otherwise allows 10 s after the span
        // for late lines.
        while (Clock::now() < start + std::chrono::seconds(span) + 10s && !allHeard()) {
            const auto now = Clock::now();
            for (std::size_t i = 0; i < managers.size(); ++i) {
                // Each client sends in its own slot of every second.
                const auto due = start + std::chrono::milliseconds(sent[i] * 1000 + int(i) * 1000 / clients);
                // With 200 clients, client 50 is due its line number 3 at 3000 + 250 = 3250 ms. A
                // client sends at most one line a frame, so one that fell behind catches up over
                // several frames.
                if (sent[i] < span && now >= due) {
                    managers[i]->connectedAndLoggedInRx.value().get().connected->sendChatMsg(
                        format("{0} {1}", i, sent[i]), ChatType::Global);
                    ++sent[i];
                }
            }
            for (const auto& manager : managers) {
                const auto before = Clock::now();
                // Microseconds of this thread, unlike the outer `cpuBefore`, which is the server's
                // time in seconds. These readings lie inside the wall-clock pair, so the wall
                // figure includes their small cost.
                const double cpuBefore = threadCpuMicros();
                manager->update();
                drainsCpu.push_back(threadCpuMicros() - cpuBefore);
                drains.push_back(std::chrono::duration<double, std::micro>(Clock::now() - before).count());
            }
            next += 16667us;
            std::this_thread::sleep_until(next);
        }
        // Taken before the sorting, which would otherwise lengthen the measured time.
        const double wall = seconds(Clock::now() - start);
        // The percentiles below are read by index and need ascending order.
        std::ranges::sort(drains);
        std::ranges::sort(drainsCpu);
        std::int64_t complete = 0, total = 0;
        for (const std::int64_t n : heard) {
            // Exact equality: a client that heard more lines than were sent ends the wait above
            // but does not count as complete.
            complete += n == expected ? 1 : 0;
            total += n;
        }
        state.counters["service_core_share_pct"] = 100 * (server.cpuSeconds() - cpuBefore) / wall;
        state.counters["clients_with_every_line"] = double(complete);
        state.counters["lines_heard"] = double(total);
        state.counters["lines_expected"] = double(expected * clients);
        state.counters["drain_mean_us"] =
            std::accumulate(drains.begin(), drains.end(), 0.0) / double(std::max<std::size_t>(drains.size(), 1));
        // With 720000 samples, p99 is the element at 712800 and p999 the one at 719280.
        state.counters["drain_p99_us"] = drains[drains.size() * 99 / 100];
        state.counters["drain_p999_us"] = drains[drains.size() * 999 / 1000];
        state.counters["drain_max_us"] = drains.back();
        state.counters["drain_cpu_p999_us"] = drainsCpu[drainsCpu.size() * 999 / 1000];
        state.counters["drain_cpu_max_us"] = drainsCpu.back();
        // Each frame adds one sample for each client.
        state.counters["frames"] = double(drains.size()) / double(clients);
    }
    for (const auto& manager : managers) manager->Dispose();
}
// One iteration only: `heard` and the samples are not reset, so a second would find every line
// already heard.
BENCHMARK(BM_TwoHundredChattingClients)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

/// Two logged-in sessions press Play at once; the server matches them online at once. From Play to both in the relay
/// room, five times.
void BM_MatchmakingTwoIntoTheRelayRoom(benchmark::State& state) {
    SessionWorld world(false);
    ServerProcess server({"--online-match-players", "2"});
    const corvex::ClientSettings relaySettings{
        .nameServer = {"127.0.0.1", static_cast<std::uint16_t>(server.relayPort)}, .appId = "stravelle"};
    RegionPingsManager pings(relaySettings);
    // Members are destroyed in reverse order, so the matchmaking goes before the relay client
    // whose raw pointer it was given.
    struct Player {
        std::unique_ptr<Session> session;
        LoggedInSessionPtr logged;
        std::unique_ptr<corvex::RelayClient> relay;
        std::shared_ptr<SessionMatchmaking> mm;
    };
    std::vector<Player> players(2);
    for (Player& player : players) {
        player.session = world.makeSession(server.api());
        player.logged = world.logIn(*player.session);
        player.relay = std::make_unique<corvex::RelayClient>(relaySettings);
        // Errors, popups, a restart or a match against bots all throw, so a round that leaves the
        // expected path stops the benchmark instead of adding a figure.
        MatchmakingCallbacks callbacks;
        callbacks.onFatalError = [](const std::string& error) { throw std::runtime_error(error); };
        callbacks.onNetworkError = [](const std::string& error) { throw std::runtime_error(error); };
        callbacks.showPopup = [](const std::string& message, const std::string&) { throw std::runtime_error(message); };
        callbacks.restartGame = [](const PendingActionPtr& action) { throw std::runtime_error(action->ToString()); };
        callbacks.localMatchInit = [](const LocalMatchArgs&) { throw std::runtime_error("matched against bots"); };
        callbacks.runServerMatchFinished = [](const ServerMatchFinishedArgs&) -> RunServerMatchFinished {
            return [](const MatchResults&) { return Future<Unit>::successful(Unit()); };
        };
        callbacks.gameFinished = [](const RunServerMatchFinished&) {
            return MatchSettings::gameFinished([](const MatchResults&, const Future<Unit>&) {});
        };
        // Holds its own copy of the session pointer and picks the first character for which the
        // game state yields a starting weapon.
        callbacks.getSelectedCharacter = [logged = player.logged] {
            for (const auto& character : KestrumDB::AllOf<CharacterDataAsset>())
                if (logged->gameState()->getStartingWeapon(UpgradableGuid(character->guid)).isRight()) return character;
            throw std::runtime_error("no character has a starting weapon");
        };
        callbacks.getSelectedGameModes = [] { return NonEmpty<>::hashSet(TeamGameMode::TeamDeathmatch); };
        // Each made while its relay is the current one; the match itself is not started.
        game::CorvexClient::setCurrent(player.relay.get());
        player.mm = SessionMatchmaking::create(player.logged, std::move(callbacks),
                                               {player.relay.get(), &pings, [](const auto&, const auto&) {}});
    }
    game::CorvexClient::setCurrent(nullptr);
    // One turn for both players: the engine's frame, then each relay's traffic, then the
    // matchmaking that reacts to it. Nothing else drives the relay clients here.
    const auto frame = [&] {
        kestrum::FrameLoop::stepFrames(1, 1 / 60.f);
        for (Player& player : players) {
            player.relay->service();
            player.mm->update();
        }
        std::this_thread::sleep_for(1ms);
    };
    // Waits up to 10 s for each player's friend service, to keep connecting out of the first
    // round.
    for (Player& player : players) {
        const auto& friends = player.logged->friendService()->connectedAndLoggedInBoolRx;
        for (const auto deadline = Clock::now() + 10s; !friends.value() && Clock::now() < deadline;) frame();
    }
    std::vector<double> rounds;
    for (auto _ : state) {
        for (int round = 0; round < 5; ++round) {
            const auto start = Clock::now();
            // Both press Play before any frame runs, so neither gets a head start.
            for (Player& player : players) player.mm->startGameClicked();
            const auto bothIn = [&] {
                return std::ranges::all_of(players, [](const Player& p) { return p.relay->inRoom(); });
            };
            // The room is checked once a frame, so a round's time is rounded up to the end of a
            // frame.
            for (const auto deadline = start + 20s; !bothIn() && Clock::now() < deadline;) frame();
            if (!bothIn()) throw std::runtime_error("not both in the room within 20 s");
            rounds.push_back(1000 * seconds(Clock::now() - start));
            // Both leave the room, and ten frames pass outside the timing, before the next round
            // presses Play again.
            for (Player& player : players) {
                player.mm->setStateToNone();
                player.relay->disconnect();
            }
            for (int i = 0; i < 10; ++i) frame();
        }
    }
    state.counters["first_ms"] = rounds.front();
    state.counters["mean_ms"] = std::accumulate(rounds.begin(), rounds.end(), 0.0) / double(rounds.size());
    state.counters["max_ms"] = *std::ranges::max_element(rounds);
    for (Player& player : players) {
        player.mm->Dispose();
        player.session->signOut();
    }
}
// The time the library prints covers all five rounds and the pauses between them; the time of a
// single round is in the counters.
BENCHMARK(BM_MatchmakingTwoIntoTheRelayRoom)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

} // namespace
} // namespace online
