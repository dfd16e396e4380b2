#pragma once

#include <cstdint>
#include <string_view>

#include "sim/base.h"

namespace detrix {

/// One player's figures as the rows at a match's end order them.
struct StandingFigures {
    std::uint32_t teamPoints = 0;
    std::int32_t kills = 0;
    std::uint32_t deaths = 0;
    std::string_view name;
};

/// Whether `a` stands above `b` in the rows that a match shows at its end: in a mode with teams by more team points
/// first, then by more kills, fewer deaths and the name, byte by byte, as the names are stored.
bool standsAbove(const StandingFigures& a, const StandingFigures& b, bool hasTeams);

} // namespace detrix
