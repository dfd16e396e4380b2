#pragma once

#include "game/base.h"
#include "sim/values/game_mode.h"

namespace detrix {
class GameContent;
}

namespace game {

/// A local match as the command line asks for it; what is left out keeps its default.
struct MatchChoice {
    Option<std::string> map;
    Option<std::string> mode;
    Option<std::int32_t> players;
    Option<std::string> character;
    Option<std::string> weapon;
};

/// What a valid choice names in the game's content.
struct CheckedMatchChoice {
    std::string map;
    /// None: the map's first mode.
    Option<GameMode> mode;
    std::int32_t players = 1;
    /// Guids.
    Option<std::string> character, weapon;
};

/// The names that each option takes, as the bot matches print them; a wrong one is on the left with its choices.
/// `defaults` fills what `choice` leaves out, and a default mode that the map lacks gives way to the map's first. A
/// mode made for a number of players, as the tutorial is for the player and a guide, has that number unless `choice`
/// names another.
Either<std::string, CheckedMatchChoice> checkMatchChoice(const MatchChoice& choice, const MatchChoice& defaults,
                                                         const detrix::GameContent& content);

/// Stores the choice in the local session settings, which the map loading tester reads; the map is kept for this run.
void applyMatchChoice(const CheckedMatchChoice& choice);

} // namespace game
