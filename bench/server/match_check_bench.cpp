// The processor time that the game server spends to check one reported match: reading its inputs and playing it again
// from the start it recorded, by mode and by the players of the match (bots fill the seats to eight), for each mode
// that the matchmaker offers. The matches run their maps' own time limits and are recorded as the game records them,
// their players running about and shooting.
#include <ctime>

#include <benchmark/benchmark.h>

#include "server/content/game_content.h"
#include "server/game/match_check.h"
#include "server/game/rules.h"
#include "server/local_server.h"
#include "server/matchmaking/match_assembly.h"
#include "server/playback/slot_inputs.h"
#include "server/support/recorded_match.h"

namespace server {
namespace {

double threadCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

const GameContent& content() {
    static const auto loaded = GameContent::load(defaultContentDir(), defaultContentDir().parent_path());
    return *loaded;
}

/// `users` players of one match of `mode`, made as the matchmaker makes it, with teams of four seats.
std::vector<std::pair<std::string, JsonNode>> matchOf(const std::string& mode, std::size_t users) {
    Random random(users);
    PlannedMatch match{mode, users > 1, "eu", {}};
    std::map<std::string, PlayerState> players;
    for (std::size_t i = 0; i < users; ++i) {
        const std::string id = format("00000000-0000-4000-8000-{0:012}", i + 1);
        players[id] = newPlayerState(content(), 1'800'000'000, random);
        match.tickets.push_back({id, {id}, {mode}});
    }
    return assembleMatch(content(), match, players, MatchmakingOptions{.teamSize = 4}, random);
}

void matchCheck(benchmark::State& state, const std::string& mode) {
    const auto replies = matchOf(mode, std::size_t(state.range(0)));
    std::vector<testing::Joined> joined;
    for (const auto& [user, reply] : replies) joined.push_back({user, reply});
    const testing::RecordedMatch played = testing::recordMatch(joined);
    const auto& [user, reply] = replies.front();
    const JsonNode body = played.report(reply);
    const JsonFields fields(body, "");
    const StartedMatch start = startedMatch(user, reply, 0);
    const auto findStart = [&](const std::string&) { return some(start); };
    // An online match is held to what its relay saw; the same start without its room, as one played on the device,
    // is not, which gives what the comparison costs.
    std::vector<std::string> clients;
    for (const auto& [each, matched] : replies) clients.push_back(each);
    const JsonNode* session = reply.asObject()->find("sessionMode");
    const JsonNode* room = session && session->asObject() ? session->asObject()->find("roomId") : nullptr;
    const Option<WitnessedMatches::Found> witnessed =
        room ? some(WitnessedMatches::Found{testing::witnessOf(played, *room->asText(), clients), false})
             : Option<WitnessedMatches::Found>(None);
    const auto findWitnessed = [&](const std::string&) { return witnessed; };
    StartedMatch unwitnessed = start;
    JsonObject withoutRoom;
    for (const JsonMember& member : *start.matched.asObject()) {
        if (member.Key != relayRoomKey) withoutRoom.set(member.Key, member.Value);
    }
    unwitnessed.matched = withoutRoom;
    const auto findUnwitnessed = [&](const std::string&) { return some(unwitnessed); };
    double comparison = 0;
    for (auto _ : state) {
        const double before = threadCpuSeconds();
        const MatchCheck check =
            checkReportedMatch(fields, user, content().matchRules.limits, 0, 1'800'000'000, findStart, findWitnessed);
        const double checked = threadCpuSeconds();
        state.SetIterationTime(checked - before);
        if (!check.refusal.empty()) state.SkipWithError(check.reason.c_str());
        (void)checkReportedMatch(fields, user, content().matchRules.limits, 0, 1'800'000'000, findUnwitnessed,
                                 findWitnessed);
        comparison += (checked - before) - (threadCpuSeconds() - checked);
    }
    state.counters["witnessMs"] = comparison / double(state.iterations()) * 1e3;
    // The comparison's own work, apart from the noise of two checks: every slot's digests of the report.
    const ReportedInputs inputs = readReportedInputs(played.inputs, std::size_t(played.steps) + 1000);
    const double digestsFrom = threadCpuSeconds();
    benchmark::DoNotOptimize(everySlotInputsOf(inputs));
    state.counters["digestsMs"] = (threadCpuSeconds() - digestsFrom) * 1e3;
    state.counters["steps"] = played.steps;
    state.counters["matchSeconds"] = double(played.steps) / 30;
    state.counters["inputKB"] = double(played.inputs.size()) / 1024;
}

void byPlayers(benchmark::internal::Benchmark* bench) {
    bench->Arg(1)->Arg(2)->Arg(4)->Iterations(2)->UseManualTime()->Unit(benchmark::kMillisecond);
}

BENCHMARK_CAPTURE(matchCheck, payload, std::string("payload"))->Apply(byPlayers);
BENCHMARK_CAPTURE(matchCheck, bombingRun, std::string("bombing-run"))->Apply(byPlayers);
BENCHMARK_CAPTURE(matchCheck, captureTheFlag, std::string("capture-the-flag"))->Apply(byPlayers);
BENCHMARK_CAPTURE(matchCheck, teamDeathmatch, std::string("team-deathmatch"))->Apply(byPlayers);
BENCHMARK_CAPTURE(matchCheck, conquest, std::string("conquest"))->Apply(byPlayers);

} // namespace
} // namespace server
