#pragma once

#include <set>
#include <string_view>

#include "core/json/json_node.h"
#include "server/content/game_content.h"
#include "server/store/player_state.h"

namespace server {

/// A user's entry of a matched message: its character with the skin parts it wears, its starting weapon, the technology
/// values (every key) of both that act for the player, and its level, with "nonceHash" the Base64 of the SHA-256 of
/// the user's nonce (itself Base64). The kind of match chooses whether unlocked technologies add up.
enum class MatchKind { Matchmade, Campaign };
JsonNode matchedUserJson(const GameContent& content, const PlayerState& state, std::string_view nonce,
                         MatchKind kind = MatchKind::Matchmade);

/// A bot's entry of a matched message, under the given name.
JsonNode matchedBotJson(const GameContent& content, const CampaignBot& bot, std::string name);

/// Names the bots of one match so that no two of its players share a name, as a kill feed tells them apart: a bot
/// takes its kind's name, or else that name with the lowest number from 2 that is still free.
class BotNamer {
public:
    /// A name that a user of the match has, or that a bot was given.
    void reserve(std::string name) { taken_.insert(std::move(name)); }
    /// Reserves the name of a user's entry of a matched message.
    void reserveUser(const JsonNode& user);
    std::string nameFor(const CampaignBot& bot);

private:
    std::set<std::string, std::less<>> taken_;
};

/// The game progress of the login reply: each mode tutorial's bots as bot data, named apart from one another and
/// from the player.
JsonNode gameProgressJson(const GameContent& content, const PlayerState& state);

/// The starting weapon the player chose for its current character; empty when none.
std::string startingWeaponOf(const PlayerState& state);

} // namespace server
