/*
 * Holds the small lookups and guards behind the match rules, which give a usable answer even for
 * odd input.
 */
#include "sim/data/assets/game_config.h"

#include <algorithm>

#include "platform/lockstep/session/log.h"
#include "sim/data/assets/item_data.h"

namespace detrix {

GameConfig::PointsFor GameConfig::TeamDeathmatch::TeamSizePointsFor::get(TeamSize size) const {
    switch (size) {
        case TeamSize::_2: return _2v2;
        case TeamSize::_3: return _3v3;
        case TeamSize::_4: return _4v4;
    }
    // An unlisted size is reported as an error, yet the match goes on with the 4v4 points.
    gameLog().error(format("Unknown team size {0}", size));
    return _4v4;
}

bool GameConfig::Harvest::isToken(const ItemTypeData* type) const { return type && type->guid == token.guid; }

Duration GameConfig::PreMatchStart::maxTimeForPerformanceStabilization() const {
    // A configured -5 frames becomes 0.
    return Duration(std::max(_maxTimeForPerformanceStabilization.frames, 0));
}

} // namespace detrix
