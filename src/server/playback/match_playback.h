#pragma once

#include <filesystem>

#include "server/playback/match_description.h"
#include "server/playback/quest_deeds.h"
#include "server/playback/reported_inputs.h"
#include "sim/data/match/match_results.h"

namespace server {

/// What a match gave when the server played it again from its start and a client's inputs.
struct PlayedMatch {
    /// The match reached its end within the inputs.
    bool ended = false;
    /// Steps played, up to the end.
    std::int32_t steps = 0;
    /// Steps a second.
    std::int32_t rate = 0;
    /// The results at the end, as the client is given them.
    detrix::MatchResults results;
    /// What the player whose inputs were played did, up to their last step, for the daily quests.
    QuestDeeds deeds;
    /// The last step played: the one at which the client shuts the match down, or the last input before it.
    std::int32_t lastStep = 0;
    /// Of a mode without teams, whose results hold no teams: the player whom its standings put first at the end; none
    /// when no player heads them, and in a team mode.
    Option<detrix::QGuid> firstPlace;
    /// The slots whose join the match refused at some step, in order, as it refuses one sent a second time, one of a
    /// made-up nonce or another player's: the match goes on with the slot unvalidated. Empty while every join it took
    /// was valid.
    std::vector<std::int32_t> refusedJoins;
};

/// Plays the match of `description` with `inputs`, with no window and no clock, up to their last step or the step after
/// the end at which the client shuts the match down: the client of `player` goes on counting its quests in the steps
/// that show the end, and no further. Many may run at once, each on a thread of its own. Throws `FormatException` for
/// inputs of another number of players than the match has.
PlayedMatch playMatch(const MatchDescription& description, const ReportedInputs& inputs, const detrix::QGuid& player);

/// Installs the simulation's assets of `assetsFolder` for the rest of the process, unless assets are installed
/// already: a client in the same process holds the same ones. Throws `AssetException` for a fault in them.
void requireSimulationAssets(const std::filesystem::path& assetsFolder);

} // namespace server
