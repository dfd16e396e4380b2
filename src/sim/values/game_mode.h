/*
 * Declares the match modes and a compile-time way to choose one result per mode. Each `fold` names
 * its cases in enumerator order and hands them to `modeFold::pick`, which walks them until the
 * position equals the mode's number. Forgetting a case is therefore a compile error at the call,
 * but swapping two of the same type is not noticed. The conversions between the full enumeration
 * and its two subsets are built on these folds.
 */
#pragma once

#include "sim/values/out_of_range.h"

namespace detrix {

// The numbers serve as positions in `GameModeExts::fold`, so inserting or moving an enumerator
// requires the same change in that fold and in the argument lists of its callers.
enum class GameMode : std::uint8_t {
    Deathmatch,
    BombingRun,
    CaptureTheFlag,
    Payload,
    Defender,
    Tutorial,
    Harvest,
    TeamDeathmatch,
    Conquest
};
QEL_ENUM_NAMES(GameMode, Deathmatch, BombingRun, CaptureTheFlag, Payload, Defender, Tutorial, Harvest, TeamDeathmatch,
               Conquest)

enum class TeamGameMode : std::uint8_t { BombingRun, CaptureTheFlag, Payload, Harvest, TeamDeathmatch, Conquest };
QEL_ENUM_NAMES(TeamGameMode, BombingRun, CaptureTheFlag, Payload, Harvest, TeamDeathmatch, Conquest)

enum class NonTeamGameMode : std::uint8_t { Deathmatch, Defender, Tutorial };
QEL_ENUM_NAMES(NonTeamGameMode, Deathmatch, Defender, Tutorial)

/// Chooses a map's size, spawn points and blacklists.
enum class PlayersInTeam : std::int32_t { _2, _3, _4 };
QEL_ENUM_NAMES(PlayersInTeam, _2, _3, _4)

/// The size of a match's larger team.
enum class TeamSize : std::uint8_t { _2, _3, _4 };
QEL_ENUM_NAMES(TeamSize, _2, _3, _4)

namespace PlayersInTeam_ {

inline constexpr PlayersInTeam all[] = {PlayersInTeam::_2, PlayersInTeam::_3, PlayersInTeam::_4};

// Counts outside 2 to 4 go to the nearest end: 0 gives `_2`, and 5 gives `_4`.
constexpr PlayersInTeam a(std::int32_t count) { return all[count <= 2 ? 0 : count == 3 ? 1 : 2]; }

// The result refers to one of the three arguments, so it must not outlive a temporary passed in.
template <class T>
const T& pick(PlayersInTeam playersInTeam, const T& for2, const T& for3, const T& for4) {
    switch (playersInTeam) {
        case PlayersInTeam::_2: return for2;
        case PlayersInTeam::_3: return for3;
        case PlayersInTeam::_4: return for4;
    }
    failUnknownValue("playersInTeam", playersInTeam);
}

} // namespace PlayersInTeam_

namespace modeFold {

template <class Case>
auto evaluate(Case& chosen) {
    // Decided by the case's type at compile time, so plain values and functions can be mixed in
    // one fold.
    if constexpr (std::is_invocable_v<Case&>) {
        return chosen();
    } else {
        return chosen;
    }
}

/// The case whose position is `mode`'s number.
template <class Mode, class First, class... Rest>
auto pick(Mode mode, int position, First& first, Rest&... rest) -> decltype(evaluate(first)) {
    // For `Payload`, number 3, three calls pass the rest on and the fourth evaluates its first
    // case. The return type comes from the first case, so the results of later ones must convert
    // to it.
    if (static_cast<int>(mode) == position) return evaluate(first);
    if constexpr (sizeof...(Rest) > 0) {
        return pick(mode, position + 1, rest...);
    } else {
        // Reached when the cases run out, as for a number cast from outside the enumeration.
        failUnknownValue("gm", mode);
    }
}

} // namespace modeFold

// Each case of a `fold` is a value, or a function of which only the chosen one is called.

namespace GameModeExts {

auto fold(GameMode gm, auto&& onDeathMatch, auto&& onBombingRun, auto&& onCaptureTheFlag, auto&& onPayLoad,
          auto&& onDefender, auto&& onTutorial, auto&& onHarvest, auto&& onTeamDeathMatch, auto&& onConquest) {
    return modeFold::pick(gm, 0, onDeathMatch, onBombingRun, onCaptureTheFlag, onPayLoad, onDefender, onTutorial,
                          onHarvest, onTeamDeathMatch, onConquest);
}

Option<TeamGameMode> toTeamGameMode(GameMode gm);
Option<NonTeamGameMode> toNonTeamGameMode(GameMode gm);
bool isTeamBased(GameMode gm);

} // namespace GameModeExts

namespace TeamGameModeExts {

auto fold(TeamGameMode gm, auto&& bombingRun, auto&& captureTheFlag, auto&& payLoad, auto&& harvest,
          auto&& teamDeathMatch, auto&& conquest) {
    return modeFold::pick(gm, 0, bombingRun, captureTheFlag, payLoad, harvest, teamDeathMatch, conquest);
}

GameMode toGameMode(TeamGameMode gm);

} // namespace TeamGameModeExts

namespace NonTeamGameModeExts {

auto fold(NonTeamGameMode gm, auto&& onDeathMatch, auto&& onDefender, auto&& onTutorial) {
    return modeFold::pick(gm, 0, onDeathMatch, onDefender, onTutorial);
}

GameMode toGameMode(NonTeamGameMode gm);

} // namespace NonTeamGameModeExts

} // namespace detrix
