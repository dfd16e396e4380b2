#pragma once

#include "game/metagame/economy/level_formula.h"
#include "game/screens/rewards/progress_bars.h"
#include "menus/base.h"

namespace menus {

/// A level number beside a bar of the experience earned towards the next level.
class LevelAndProgress final : public SceneComponent {
public:
    Handle<Text> level;
    Handle<game::ProgressBarWithText> progress;
    QEL_FIELDS(level, progress)

    void setXP(const LevelFormula& formula, XP xp) const { setXPAndLevel(formula.apply(xp)); }
    /// "LVL n" counted from 1, and "earned/needed" on a bar that is full when nothing is needed.
    void setXPAndLevel(const XpAndLevel& xpAndLevel) const;
    /// "LVL n" with the number as it is.
    void setLevel(std::int32_t number) const { game::ProgressBarUtills::setProgressLevelText(*level, number); }
};

} // namespace menus
