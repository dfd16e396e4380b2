#include <algorithm>
#include <atomic>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>

#include <benchmark/benchmark.h>

#include "platform/relay/server/relay_server.h"
#include "platform/relay/server/status_file.h"
#include "platform/relay/support/issued_seats.h"
#include "platform/relay/support/test_player.h"
#include "slow_disk/slow_disk.h"

namespace corvex::test {
namespace {

using lockstep::realSeconds;

constexpr int playersPerRoom = 8;
constexpr double measuredSeconds = 10;
constexpr double frameSeconds = 1.0 / 60;
constexpr int ipAndUdpHeaderBytes = 28;

double threadCpuSeconds() {
    timespec time{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &time);
    return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_nsec) / 1e9;
}

/// A relay polled on a thread of its own, with the processor time that the thread has used.
struct ServedRelay {
    RelayServer server;
    const Endpoint endpoint{"127.0.0.1", server.port()};
    std::atomic<double> cpuSeconds = 0;
    const std::jthread serving{[this](const std::stop_token& stop) {
        while (!stop.stop_requested()) {
            server.poll();
            cpuSeconds = threadCpuSeconds();
        }
    }};

    explicit ServedRelay(ServerSettings settings) : server(std::move(settings)) {}
};

/// Each player's seat is proven by the ticket that the game server gives it, as the relay of its process asks.
void fillRooms(Crowd& crowd, const Endpoint& relay, int rooms, const SeatTickets& tickets) {
    auto args = lockstep::test::argsFor(lockstep::DeterministicGameMode::Multiplayer, playersPerRoom);
    args.config.checksumInterval = lockstep::DeterministicSessionConfig{}.checksumInterval;
    for (int room = 0; room < rooms; ++room) {
        std::vector<TestPlayer*> members;
        for (int number = 0; number < playersPerRoom; ++number) {
            members.push_back(&crowd.players.emplace_back(ClientSettings{relay}));
            members.back()->client.connectToRegion(CloudRegionCode::eu, "1.0", std::to_string(number));
        }
        for (auto* member : members) crowd.runUntil([&] { return member->client.isConnected(); });
        for (auto* member : members) {
            const std::string name = std::to_string(room);
            member->client.joinOrCreateRoom(
                name, {}, tickets.issue(seatFor(name, member->client.localPlayer().nickname, playersPerRoom)));
        }
        for (auto* member : members) crowd.runUntil([&] { return member->client.inRoom(); });
        for (auto* member : members) member->play(args);
    }
    crowd.runUntil([&] { return crowd.players.back().match->verifiedTick() > 0; });
}

/// Gives each player 60 frames a second, spread evenly as those of separate machines would be.
void playFor(Crowd& crowd, double seconds) {
    const double began = realSeconds();
    const double spacing = frameSeconds / static_cast<double>(crowd.players.size());
    for (std::size_t turn = 0; realSeconds() - began < seconds; ++turn) {
        const double early = began + static_cast<double>(turn) * spacing - realSeconds();
        if (early > 0) std::this_thread::sleep_for(std::chrono::duration<double>(early));
        crowd.players[turn % crowd.players.size()].update();
    }
}

/// The sorted seconds that events took through the relay and back to their sender.
std::vector<double> probeDelays(const Endpoint& relay, double seconds, const SeatTickets& tickets) {
    Crowd crowd;
    auto& probe =
        crowd.enter(crowd.connect({relay}, "probe"), "probe", {}, tickets.issue(seatFor("probe", "probe", 1)));
    std::vector<double> delays;
    for (const double end = realSeconds() + seconds; realSeconds() < end;) {
        const double sent = realSeconds();
        probe.client.raiseEvent(0, None, true, SendOptions::toMasterClient());
        while (probe.events.size() == delays.size() && probe.client.inRoom()) {
            probe.client.service();
            // The system tends to wake the server on the sender's core, where spinning would hold it up.
            std::this_thread::yield();
        }
        delays.push_back(realSeconds() - sent);
        std::this_thread::sleep_for(std::chrono::milliseconds(3));
    }
    std::ranges::sort(delays);
    return delays;
}

double kilobytesPerSecond(const TrafficStats& traffic) {
    return static_cast<double>(traffic.totalPacketBytes + traffic.packets * ipAndUdpHeaderBytes) / measuredSeconds /
           1e3;
}

/// The records that the relay hands over, the latest of each room, kept as the game server keeps them.
struct Witnessed {
    std::mutex mutex;
    std::map<std::string, WitnessedMatch> byRoom;

    std::size_t bytes() {
        const std::lock_guard lock(mutex);
        std::size_t total = 0;
        for (const auto& [room, match] : byRoom) total += match.encode().size();
        return total;
    }
};

/// The process's resident memory, in megabytes.
double residentMegabytes() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with("VmRSS:")) return std::stod(line.substr(6)) / 1024;
    }
    return 0;
}

/// The aims for 100 rooms: less than one core, 2 ms at the 99th percentile, and 10 KB/s each way for a player.
/// The first player has 150 ms of simulated lag, since what is repeated until acknowledged grows with the ping.
/// The relay records each match and hands the records over, and checks each seat's ticket, as it does in the game
/// server's process.
void fullRooms(benchmark::State& state) {
    Witnessed witnessed;
    const auto tickets = std::make_shared<const SeatTickets>(SeatTickets::random());
    // Every player from one address, faster than one address may come, in more rooms than it may open and in more
    // places than it may hold.
    ServedRelay served({.bind = {"127.0.0.1", 0},
                        .maxRoomsPerAddress = ServerSettings{}.maxRooms,
                        .maxClientsPerNetwork = ServerSettings{}.maxClients,
                        .connectionsPerAddress = {},
                        .joinsPerAddress = {},
                        .seatTickets = tickets,
                        .witness = [&witnessed](const WitnessedMatch& match) {
                            const std::lock_guard lock(witnessed.mutex);
                            witnessed.byRoom[match.room] = match;
                        }});
    const Endpoint& relay = served.endpoint;

    Crowd crowd;
    fillRooms(crowd, relay, static_cast<int>(state.range(0)), *tickets);
    auto& lagging = crowd.players.front().client;
    lagging.networkSimulation() = {.enabled = true, .incomingLagMs = 75, .outgoingLagMs = 75};
    playFor(crowd, 2);

    for (auto _ : state) {
        lagging.setTrafficStatsEnabled(true);
        const double cpuBefore = served.cpuSeconds;
        const auto tickBefore = crowd.players.back().match->verifiedTick();
        std::vector<double> delays;
        std::jthread probing([&] { delays = probeDelays(relay, measuredSeconds, *tickets); });
        playFor(crowd, measuredSeconds);
        probing.join();

        state.counters["cores"] = (served.cpuSeconds - cpuBefore) / measuredSeconds;
        state.counters["ticks/s"] = (crowd.players.back().match->verifiedTick() - tickBefore) / measuredSeconds;
        state.counters["median_ms"] = delays[delays.size() / 2] * 1e3;
        state.counters["p99_ms"] = delays[delays.size() * 99 / 100] * 1e3;
        state.counters["down_KB/s"] = kilobytesPerSecond(lagging.trafficStatsIncoming());
        state.counters["up_KB/s"] = kilobytesPerSecond(lagging.trafficStatsOutgoing());
        state.counters["rss_MB"] = residentMegabytes();
        state.counters["records_KB"] = double(witnessed.bytes()) / 1e3;
    }
}
BENCHMARK(fullRooms)->Arg(1)->Arg(100)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

/// A relay polled on a thread of its own as the relay program polls it, which writes its status to `statusFile` unless
/// that is empty, and times each of its turns, and the status file's part of it, while `timing`. Its status changes
/// with every turn, so that a file is due each second.
struct TimedRelay {
    RelayServer server;
    const Endpoint endpoint{"127.0.0.1", server.port()};
    std::uint64_t turns = 0;
    std::unique_ptr<StatusFile> status;
    std::atomic<bool> timing = false;
    std::mutex mutex;
    std::vector<double> turnSeconds;
    double longestUpdate = 0;
    std::jthread serving;

    TimedRelay(ServerSettings settings, const std::filesystem::path& statusFile) : server(std::move(settings)) {
        if (!statusFile.empty())
            status = std::make_unique<StatusFile>(statusFile,
                                                  [this] { return server.status() + format("turns={0}\n", turns); });
        serving = std::jthread([this](const std::stop_token& stop) {
            while (!stop.stop_requested()) {
                const double began = realSeconds();
                server.poll();
                const double polled = realSeconds();
                if (status) status->update(StatusFile::Clock::now());
                ++turns;
                if (timing) {
                    const double now = realSeconds();
                    const std::lock_guard lock(mutex);
                    turnSeconds.push_back(now - began);
                    longestUpdate = std::max(longestUpdate, now - polled);
                }
            }
        });
    }
    ~TimedRelay() { serving = {}; }

    /// The sorted lengths of the turns timed.
    std::vector<double> timed() {
        const std::lock_guard lock(mutex);
        auto sorted = turnSeconds;
        std::ranges::sort(sorted);
        return sorted;
    }
};

/// The relay's turns with a status file whose every write and rename takes 2 s, as on a busy or network disk, against
/// those of the same relay without a status file, in one run: full rooms played as in `fullRooms`, four relays one
/// after the other, without, with, with and without the slow file, so that a drift of the machine's load weighs on
/// both alike. Turns a second and the longest turn are of both of each kind, the 99th percentile their mean. The goal:
/// the slow file's turns within 10% of the others'.
void slowStatusFile(benchmark::State& state) {
    const auto statusFile = std::filesystem::temp_directory_path() / format("relay-bench-status-{0}", ::getpid());
    for (auto _ : state) {
        std::map<std::string, double> figures;
        for (const bool slow : {false, true, true, false}) {
            const auto tickets = std::make_shared<const SeatTickets>(SeatTickets::random());
            TimedRelay relay({.bind = {"127.0.0.1", 0},
                              .maxRoomsPerAddress = ServerSettings{}.maxRooms,
                              .maxClientsPerNetwork = ServerSettings{}.maxClients,
                              .connectionsPerAddress = {},
                              .joinsPerAddress = {},
                              .logEvents = false,
                              .seatTickets = tickets},
                             slow ? statusFile : std::filesystem::path());
            Crowd crowd;
            fillRooms(crowd, relay.endpoint, static_cast<int>(state.range(0)), *tickets);
            // The disk turns slow once the rooms are full, as one that another program keeps busy.
            std::optional<support::SlowDisk> disk;
            if (slow) disk.emplace(statusFile, std::chrono::milliseconds(2000));
            playFor(crowd, 2);
            const int writesBefore = disk ? disk->passed() : 0;
            relay.timing = true;
            playFor(crowd, measuredSeconds);
            relay.timing = false;
            const auto turns = relay.timed();
            const std::string name = slow ? "slow_" : "none_";
            figures[name + "turns/s"] += static_cast<double>(turns.size()) / measuredSeconds / 2;
            figures[name + "p99_ms"] += turns[turns.size() * 99 / 100] * 1e3 / 2;
            figures[name + "max_ms"] = std::max(figures[name + "max_ms"], turns.back() * 1e3);
            figures[name + "update_max_ms"] = std::max(figures[name + "update_max_ms"], relay.longestUpdate * 1e3);
            // Each a write and a rename.
            if (disk) figures["slow_writes"] += (disk->passed() - writesBefore) / 2.0;
            crowd.players.clear();
        }
        for (const auto& [name, value] : figures) state.counters[name] = value;
        state.counters["turns/s_slow/none"] = figures["slow_turns/s"] / figures["none_turns/s"];
        state.counters["p99_slow/none"] = figures["slow_p99_ms"] / figures["none_p99_ms"];
    }
    std::error_code ignored;
    std::filesystem::remove(statusFile, ignored);
}
BENCHMARK(slowStatusFile)->Arg(100)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

/// One address connects, says hello and joins a room as fast as it can, with sixteen connections under way at once,
/// each given up after half a second: with no limit (0) and with the relay's own limits (1). Counts the joins that the
/// relay let in and its share of a core.
void oneAddressFlood(benchmark::State& state) {
    ServerSettings settings{.bind = {"127.0.0.1", 0}, .logEvents = false};
    if (state.range(0) == 0) settings.connectionsPerAddress = settings.joinsPerAddress = {};
    ServedRelay served(settings);
    const Endpoint& relay = served.endpoint;
    struct Attempt {
        std::unique_ptr<wire::Host> host;
        double began = 0;
    };
    const auto hello = wire::encode(wire::Hello{"", "1.0", "flood"});
    const auto join = wire::encode(wire::JoinRoom{"flood", {}, {}});

    for (auto _ : state) {
        const double cpuBefore = served.cpuSeconds;
        int joined = 0;
        std::vector<Attempt> attempts;
        for (const double end = realSeconds() + measuredSeconds / 2; realSeconds() < end;) {
            while (attempts.size() < 16) attempts.push_back({wire::Host::connect(relay, 10'000), realSeconds()});
            for (auto& attempt : attempts) {
                attempt.host->exchange();
                for (wire::HostEvent event; attempt.host->nextEvent(event);) {
                    if (event.kind == wire::HostEvent::Kind::Connected) {
                        attempt.host->send(0, wire::Channel::Reliable, hello);
                        attempt.host->send(0, wire::Channel::Reliable, join);
                    } else if (event.kind == wire::HostEvent::Kind::Message &&
                               static_cast<wire::Type>(event.message.at(0)) == wire::Type::RoomJoined) {
                        ++joined;
                        attempt.began = 0;
                    }
                }
                attempt.host->flush();
            }
            std::erase_if(attempts, [](const Attempt& attempt) { return realSeconds() - attempt.began > 0.5; });
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        state.counters["joins/s"] = joined / (measuredSeconds / 2);
        state.counters["cores"] = (served.cpuSeconds - cpuBefore) / (measuredSeconds / 2);
    }
}
BENCHMARK(oneAddressFlood)->Arg(0)->Arg(1)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

/// The table of handshakes by address, full: what a flood of new addresses costs each, each taking the place of the
/// least recently seen, against one address that keeps coming.
void addressTableFlood(benchmark::State& state) {
    AddressRates rates(ServerSettings{}.connectionsPerAddress);
    constexpr std::uint32_t table = 1 << 16;
    for (std::uint32_t ip = 0; ip < table; ++ip) rates.take(ip, 0);
    constexpr int takes = 1 << 20;
    for (auto _ : state) {
        const auto timed = [](auto&& each) {
            const double began = realSeconds();
            for (int take = 0; take < takes; ++take) each(take);
            return (realSeconds() - began) / takes * 1e9;
        };
        const double known = timed([&](int) { benchmark::DoNotOptimize(rates.take(7, 1)); });
        const double fresh =
            timed([&](int take) { benchmark::DoNotOptimize(rates.take(table + static_cast<std::uint32_t>(take), 1)); });
        state.counters["known_ns"] = known;
        state.counters["new_ns"] = fresh;
        state.counters["new/known"] = fresh / known;
        state.counters["addresses"] = static_cast<double>(rates.size());
    }
}
BENCHMARK(addressTableFlood)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace
} // namespace corvex::test
