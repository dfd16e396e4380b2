#pragma once

#include <span>
#include <vector>

#include "sim/state/entities/entity_ref.h"
#include "sim/state/fwd.h"
#include "sim/values/fp_exts.h"

namespace detrix {

/// What mobs attack: characters that can be targeted, then turrets on a living body. It keeps only its memory from
/// one call to the next.
class MobTargets {
public:
    struct PositionAndRef {
        FPVector2 position;
        EntityRef ref;
    };

    MobTargets();

    /// Good until the next call.
    std::span<const PositionAndRef> fillWithAllPlayersAndTurrets(Frame& f);
    /// Whichever way the mob faces. False without a range.
    bool isEnemyInRange(Frame& f, const Mob& mob, Option<FP> range);

private:
    std::vector<PositionAndRef> list_;
};

} // namespace detrix
