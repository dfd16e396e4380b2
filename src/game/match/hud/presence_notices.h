#pragma once

#include <map>
#include <string>
#include <vector>

#include "game/base.h"
#include "sim/state/fwd.h"
#include "sim/values/qguid.h"

namespace game {

class PlayerController;

/// Tells the local player by name when another player stops playing the match, as their device lost the line or
/// fell behind, and when they are back; meanwhile a bot plays for them.
class PresenceNotices {
public:
    /// The texts for what changed since the frame seen last, as markup that shows each name as written. The first sight
    /// of a player only notes what there is, so that a player who has not joined yet is not reported.
    std::vector<std::string> see(const Frame& f, const PlayerController& players);

private:
    struct Seen {
        bool present = false;
        bool reportedAbsent = false;
    };

    /// By the character's id.
    std::map<QGuid, Seen> seen_;
};

} // namespace game
