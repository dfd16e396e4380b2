/*
 * Turns a planned match into one reply per player. The players are first seated in teams, then
 * their nonces are drawn and their MMR is averaged, then bots near that average take the seats
 * left. The teams, session mode, map and seed are built once and shared by the replies, so that
 * the players of a match receive the same description of it. The order matters: bots can be chosen
 * only when the average is known, and named only when the user entries exist.
 */
#include "server/matchmaking/match_assembly.h"

#include <algorithm>

#include "server/game/matched.h"
#include "server/game/rules.h"

namespace server {
namespace {

constexpr std::string_view nonTeamMode = "deathmatch";

/// Bots nearest in MMR to `mmr` first.
std::vector<const CampaignBot*> botsNear(const GameContent& content, std::int64_t mmr) {
    // The pointers refer into `content`, which must outlive the result. The sort is stable, so
    // bots equally far from `mmr` keep the order of the content.
    std::vector<const CampaignBot*> bots;
    for (const auto& [name, bot] : content.campaignBots) bots.push_back(&bot);
    std::ranges::stable_sort(bots, [mmr](const CampaignBot* a, const CampaignBot* b) {
        return std::abs(a->mmr - mmr) < std::abs(b->mmr - mmr);
    });
    // Callers may index the result without a check, because an empty list never leaves this
    // function.
    if (bots.empty()) fail<InvalidOperationException>("The content has no bots");
    return bots;
}

} // namespace

std::string mapForMode(const GameContent& content, std::string_view mode) {
    for (const CampaignStage& stage : content.campaign) {
        if (stage.mode == mode) return stage.map;
    }
    return "";
}

// Each mode is listed at its first stage, the same stage that `mapForMode` takes the map from.
std::vector<std::string> playableModes(const GameContent& content) {
    std::vector<std::string> modes;
    for (const CampaignStage& stage : content.campaign) {
        if (std::ranges::find(modes, stage.mode) == modes.end()) modes.push_back(stage.mode);
    }
    return modes;
}

std::vector<std::pair<std::string, JsonNode>> assembleMatch(const GameContent& content, const PlannedMatch& match,
                                                            const std::map<std::string, PlayerState>& players,
                                                            const MatchmakingOptions& options,
                                                            std::mt19937_64& random) {
    const std::size_t teamSize = options.teamSize;
    const bool teamBased = match.mode != nonTeamMode;
    const std::size_t teams = teamBased ? 2 : 1;
    // A mode without teams puts both sides' seats into one team: with a team size of 3 that is one
    // team of 6 instead of two of 3.
    const std::size_t seats = teamBased ? teamSize : 2 * teamSize;

    // Largest tickets first, each whole into the emptier team when it fits, else player by player.
    std::vector<const MatchTicket*> tickets;
    for (const MatchTicket& ticket : match.tickets) tickets.push_back(&ticket);
    std::ranges::stable_sort(
        tickets, [](const MatchTicket* a, const MatchTicket* b) { return a->users.size() > b->users.size(); });
    std::vector<std::vector<std::string>> members(teams);
    const auto emptier = [&] {
        // The test for a single team comes first, since `members[1]` does not exist then. A tie
        // goes to the first team.
        return teams == 1 || members[0].size() <= members[1].size() ? std::size_t(0) : std::size_t(1);
    };
    for (const MatchTicket* ticket : tickets) {
        const std::size_t team = emptier();
        if (members[team].size() + ticket->users.size() <= seats) {
            members[team].insert(members[team].end(), ticket->users.begin(), ticket->users.end());
        } else {
            // The emptier team is looked up again for each user. With 3 seats a team and three
            // tickets of 2, the first two fill the teams to 2 and 2; the third fits neither whole,
            // so its users go one to each team, giving 3 and 3.
            for (const std::string& user : ticket->users) members[emptier()].push_back(user);
        }
    }

    std::map<std::string, std::string> nonces;
    std::int64_t mmrSum = 0;
    for (const auto& team : members) {
        for (const std::string& user : team) {
            nonces[user] = randomNonce();
            // `at` throws when a user of the match has no entry in `players`, so the caller must
            // pass the state of everyone in the tickets.
            mmrSum += players.at(user).mmr;
        }
    }
    // The mean is an integer division, 1000 and 1101 giving 1050; a match without users counts as
    // 0 rather than dividing by zero.
    const auto bots = botsNear(content, match.users() > 0 ? mmrSum / std::int64_t(match.users()) : 0);
    // Every user's name is known before the first bot is named.
    BotNamer namer;
    std::vector<JsonObject> teamUsers;
    for (const auto& team : members) {
        JsonObject& users = teamUsers.emplace_back();
        for (const std::string& user : team) {
            JsonNode entry = matchedUserJson(content, players.at(user), nonces[user]);
            namer.reserveUser(entry);
            users.set(user, std::move(entry));
        }
    }
    std::size_t nextBot = 0;
    std::vector<JsonNode> compositions;
    for (std::size_t team = 0; team < teams; ++team) {
        JsonObject botMap;
        for (std::size_t seat = members[team].size(); seat < seats; ++seat) {
            // The two nearest bots take turns, or the only one repeats. The counter runs on across
            // the teams: with one free seat in the first team and two in the second, the first
            // gets bot 0 and the second bots 1 and 0.
            const CampaignBot& bot = *bots[nextBot++ % std::min<std::size_t>(bots.size(), 2)];
            botMap.set(randomId(), matchedBotJson(content, bot, namer.nameFor(bot)));
        }
        compositions.push_back(JsonObject{{"users", std::move(teamUsers[team])}, {"bots", std::move(botMap)}});
    }
    const JsonNode gameModeWithTeams =
        teamBased ? JsonNode(JsonObject{{"type", "teamBased"},
                                        {"gameMode", match.mode},
                                        {"teamA", compositions[0]},
                                        {"teamB", compositions[1]}})
                  : JsonNode(JsonObject{{"type", "nonTeamBased"}, {"gameMode", match.mode}, {"team", compositions[0]}});
    // The room id is drawn once, outside the loop over the players, so that all of them are sent
    // to the same room.
    const JsonNode sessionMode =
        match.online ? JsonNode(JsonObject{{"type", "online"}, {"roomId", randomId()}, {"region", match.region}})
                     : JsonNode(JsonObject{{"type", "offline"}});
    const std::string map = mapForMode(content, match.mode);
    // Keeps the low 32 bits of the draw, so the seed may be negative.
    const auto seed = std::int32_t(std::uint32_t(random()));

    std::vector<std::pair<std::string, JsonNode>> replies;
    // Only the nonce differs between the replies. A time limit of 0 or less is passed on as a
    // default node instead of a number.
    for (const auto& team : members) {
        for (const std::string& user : team) {
            replies.emplace_back(
                user, JsonObject{{"sessionMode", sessionMode},
                                 {"gameModeWithTeams", gameModeWithTeams},
                                 {"nonce", nonces[user]},
                                 {"map", map},
                                 {"rngSeed", seed},
                                 {"pointsLimitOverride", nullptr},
                                 {"timeLimitOverride",
                                  options.timeLimitFrames > 0 ? JsonNode(options.timeLimitFrames) : JsonNode()}});
        }
    }
    return replies;
}

} // namespace server
