#include "sim/values/standings.h"

namespace detrix {

bool standsAbove(const StandingFigures& a, const StandingFigures& b, bool hasTeams) {
    if (hasTeams && a.teamPoints != b.teamPoints) return a.teamPoints > b.teamPoints;
    if (a.kills != b.kills) return a.kills > b.kills;
    if (a.deaths != b.deaths) return a.deaths < b.deaths;
    return a.name < b.name;
}

} // namespace detrix
