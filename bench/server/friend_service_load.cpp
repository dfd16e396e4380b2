/*
 * Loads a server process with many chat clients and reports its processor use along with how
 * completely and in what order the lines arrived. All clients log in before the clock starts; then
 * a fixed set of threads sends, polls and reads for them. Each client belongs to one thread alone,
 * so its tallies need no lock, and they are summed only after the threads are joined.
 */
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include <benchmark/benchmark.h>
#include <poll.h>

#include "server/friends/line_client.h"
#include "server_process.h"

namespace server {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr int clientThreads = 8;
/// What the service may cost for this load, in percent of one core.
constexpr double cpuGoalPercent = 20;

/// One client: what it sent, and of each sender the next line it expects.
struct Member {
    std::unique_ptr<LineClient> line;
    int number = 0;
    int sent = 0;
    // Indexed by the sender's number; the values are that sender's line numbers, which start at 0.
    std::vector<int> expected;
    std::int64_t received = 0;
    std::int64_t outOfOrder = 0;
};

/// 200 clients on loopback, each sending one global chat line a second, for a minute: the service's processor time
/// beside its goal, and whether every line reached every client. STRAVELLE_LOAD_CLIENTS and STRAVELLE_LOAD_SECONDS
/// shorten a trial run.
void chatLoad(benchmark::State& state) {
    const int clients = ::bench::settingFromEnvironment("STRAVELLE_LOAD_CLIENTS", 200);
    const int seconds = ::bench::settingFromEnvironment("STRAVELLE_LOAD_SECONDS", 60);
    const std::filesystem::path dataDir =
        std::filesystem::temp_directory_path() / ("stravelle-load-" + std::to_string(::getpid()));
    // Process ids are reused, so a run that ended early may have left a directory of this name.
    std::filesystem::remove_all(dataDir);
    for (auto _ : state) {
        loaded::ServerProcess server(dataDir);
        // Sized once, since the threads keep pointers to its elements; declared after the server,
        // so the clients are destroyed first.
        std::vector<Member> members(static_cast<std::size_t>(clients));
        for (int i = 0; i < clients; ++i) {
            Member& member = members[std::size_t(i)];
            member.number = i;
            member.expected.assign(std::size_t(clients), 0);
            member.line = std::make_unique<LineClient>("localhost", server.ports.friends, server.caFile);
            member.line->send("auth", JsonObject{{"sessionToken", loaded::login(server.ports.game, server.caFile)},
                                                 {"status", "online"},
                                                 {"gameVersion", "1.0"},
                                                 {"clientPlatform", "devel"}});
            // Waiting for each login keeps its cost out of the measured time and has every client
            // in before the first line is sent.
            if (member.line->waitFor("login", 10s).isNull()) throw InvalidOperationException("No login");
        }

        const double cpuBefore = server.cpuSeconds();
        const Clock::time_point start = Clock::now();
        const Clock::time_point end = start + std::chrono::seconds(seconds);
        // After the last line, the stragglers have this long to arrive.
        const Clock::time_point drained = end + 5s;
        std::vector<std::thread> threads;
        for (int t = 0; t < clientThreads; ++t) {
            threads.emplace_back([&, t] {
                std::vector<Member*> mine;
                // Deals the clients out in strides: of 200 clients, thread 3 takes 3, 11, 19 and
                // so on up to 195, which makes 25.
                for (int i = t; i < clients; i += clientThreads) mine.push_back(&members[std::size_t(i)]);
                // A client gets its own lines back too, so 200 clients over 60 seconds mean 12,000
                // lines for each.
                const auto total = std::int64_t(clients) * seconds;
                for (;;) {
                    const Clock::time_point now = Clock::now();
                    for (Member* member : mine) {
                        // Each client sends in its own slot of every second.
                        const auto due =
                            start + std::chrono::milliseconds(member->sent * 1000 + member->number * 1000 / clients);
                        if (member->sent < seconds && now >= due) {
                            member->line->send(
                                "chat-msg",
                                JsonObject{{"text", format("{0} {1}", member->number, member->sent)}, {"chat", 0}});
                            ++member->sent;
                        }
                    }
                    std::vector<pollfd> waiting;
                    bool buffered = false;
                    for (Member* member : mine) {
                        waiting.push_back({member->line->descriptor(), POLLIN, 0});
                        buffered = buffered || member->line->hasBuffered();
                    }
                    // Input already buffered in a client does not make its descriptor readable, so
                    // polling then could wait for nothing. The 5 ms limit brings the thread back
                    // in time for its next send.
                    if (!buffered) ::poll(waiting.data(), waiting.size(), 5);
                    bool allIn = true;
                    for (Member* member : mine) {
                        // The zero timeout takes what has arrived and moves on, so one quiet
                        // client does not hold up the thread's others.
                        while (const auto text = member->line->readLine(0ms)) {
                            const std::string& line = text.unsafeGet();
                            const auto at = line.find(R"("text":")");
                            if (line.find(R"("type":"chat-msg")") == std::string::npos || at == std::string::npos)
                                continue;
                            int sender = 0, number = 0;
                            // The 8 skips the characters of `"text":"`, leaving the sender's
                            // number and its line number as they were sent.
                            std::sscanf(line.c_str() + at + 8, "%d %d", &sender, &number);
                            if (sender < 0 || sender >= clients) continue;
                            // Expectation restarts from the line that came, so a gap counts once:
                            // if 6 comes where 4 was expected, one is added and 7 is expected
                            // next.
                            if (member->expected[std::size_t(sender)] != number) ++member->outOfOrder;
                            member->expected[std::size_t(sender)] = number + 1;
                            ++member->received;
                        }
                        allIn = allIn && member->received >= total;
                    }
                    // Ends once this thread's clients have everything and the sending time is
                    // over; a lost line delays that only until `drained`.
                    if ((allIn && Clock::now() >= end) || Clock::now() >= drained) break;
                }
            });
        }
        for (std::thread& thread : threads) thread.join();
        const double busy = server.cpuSeconds() - cpuBefore;
        // Taken right after the processor time, so both cover the wait for stragglers: 12 busy
        // seconds in 60 give 20 percent.
        const double wall = std::chrono::duration<double>(Clock::now() - start).count();

        std::int64_t sent = 0, received = 0, outOfOrder = 0, complete = 0;
        for (const Member& member : members) {
            sent += member.sent;
            received += member.received;
            outOfOrder += member.outOfOrder;
            complete += member.received == std::int64_t(clients) * seconds ? 1 : 0;
        }
        state.counters["clients"] = clients;
        state.counters["seconds"] = seconds;
        state.counters["lines_sent"] = double(sent);
        state.counters["deliveries"] = double(received);
        // Based on the lines really sent, so a sender that fell short does not appear as lost
        // deliveries.
        state.counters["deliveries_expected"] = double(sent * clients);
        state.counters["clients_with_every_line"] = double(complete);
        state.counters["out_of_order"] = double(outOfOrder);
        state.counters["service_cpu_percent"] = 100 * busy / wall;
        state.counters["goal_cpu_percent_under"] = cpuGoalPercent;
    }
    std::filesystem::remove_all(dataDir);
}

// One iteration is already a full timed run, and real time is used because this thread mostly
// waits for the others.
BENCHMARK(chatLoad)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

} // namespace
} // namespace server
