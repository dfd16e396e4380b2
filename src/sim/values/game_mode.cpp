/*
 * Converts the full mode enumeration to and from its team and non-team subsets, and modes to and
 * from their text names. The conversions give `fold` one result per enumerator by position, so
 * each list must follow the declaration order of the enumeration it folds over. Narrowing yields
 * none for a mode of the other subset. Both name lookups scan one table, so the two directions
 * agree.
 */
#include "sim/values/game_mode.h"

#include <utility>

#include "sim/values/game_mode_names.h"

namespace detrix {

Option<TeamGameMode> GameModeExts::toTeamGameMode(GameMode gm) {
    using enum TeamGameMode;
    // Typed here because the first case sets the result type of the whole fold.
    const Option<TeamGameMode> none;
    return fold(gm, none, some(BombingRun), some(CaptureTheFlag), some(Payload), none, none, some(Harvest),
                some(TeamDeathmatch), some(Conquest));
}

Option<NonTeamGameMode> GameModeExts::toNonTeamGameMode(GameMode gm) {
    using enum NonTeamGameMode;
    const Option<NonTeamGameMode> none;
    return fold(gm, some(Deathmatch), none, none, none, some(Defender), some(Tutorial), none, none, none);
}

// A value outside the enumeration throws in the fold instead of counting as not team based.
bool GameModeExts::isTeamBased(GameMode gm) { return toTeamGameMode(gm).isSome(); }

GameMode TeamGameModeExts::toGameMode(TeamGameMode gm) {
    using enum GameMode;
    return fold(gm, BombingRun, CaptureTheFlag, Payload, Harvest, TeamDeathmatch, Conquest);
}

GameMode NonTeamGameModeExts::toGameMode(NonTeamGameMode gm) {
    using enum GameMode;
    return fold(gm, Deathmatch, Defender, Tutorial);
}

namespace {

constexpr std::pair<std::string_view, GameMode> modeNames[] = {
    {"deathmatch", GameMode::Deathmatch},
    {"bombing-run", GameMode::BombingRun},
    {"capture-the-flag", GameMode::CaptureTheFlag},
    {"payload", GameMode::Payload},
    {"harvest", GameMode::Harvest},
    {"team-deathmatch", GameMode::TeamDeathmatch},
    {"conquest", GameMode::Conquest},
};

} // namespace

Option<GameMode> gameModeNamed(std::string_view name) {
    for (const auto& [known, mode] : modeNames) {
        if (name == known) return some(mode);
    }
    return None;
}

Option<std::string_view> gameModeName(GameMode mode) {
    for (const auto& [name, known] : modeNames) {
        if (mode == known) return some(name);
    }
    return None;
}

} // namespace detrix
