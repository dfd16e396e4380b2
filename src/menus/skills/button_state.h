#pragma once

#include "menus/base.h"

namespace menus {

/// The look of one technology button. The first two count as locked.
enum class SkillTreeButtonState : std::int32_t {
    /// Not unlocked, and the owner's level is below the floor's required level.
    LockedLevelBounded = 0,
    Locked = 1,
    /// Unlocked, not active.
    Unlocked = 2,
    Active = 3
};
QEL_ENUM_NAMES(SkillTreeButtonState, LockedLevelBounded, Locked, Unlocked, Active)

inline bool isLockedState(SkillTreeButtonState state) {
    return state == SkillTreeButtonState::LockedLevelBounded || state == SkillTreeButtonState::Locked;
}

} // namespace menus
