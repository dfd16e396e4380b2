/*
 * Reads the nested variants of a matchmaking state to tell whether the menu shows a search and
 * which online match was found.
 */
#include "online/matchmaking/matchmaking_state.h"

namespace online {

Option<MatchmakingState::IsMatchmaking> MatchmakingState::isMatchmaking() const {
    if (std::holds_alternative<MatchmakingCase::PingGathering>(state.v)) return some(IsMatchmaking{});
    if (const auto* mm = std::get_if<MatchmakingCase::Matchmaking>(&state.v))
        return some(IsMatchmaking{some(mm->matchmakingStarted)});
    return None;
}

const MatchmakingCase::MatchedOnline* MatchmakingState::matchedOnline() const {
    // A match played offline passes this step and gives null at the next.
    const auto* matched = std::get_if<MatchmakingCase::IMatched>(&state.v);
    return matched ? std::get_if<MatchmakingCase::MatchedOnline>(&matched->v) : nullptr;
}

} // namespace online
