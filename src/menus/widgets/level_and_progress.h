#pragma once

#include "game/screens/rewards/progress_bars.h"
#include "menus/base.h"
#include "progression/metagame/economy/level_formula.h"

namespace menus {

/// A level label and an experience bar.
class LevelAndProgress final : public SceneComponent {
public:
    Handle<game::ProgressBarWithText> bar_;
    Handle<Text> text_;
    QEL_FIELDS(storedAs(bar_, "_bar"), storedAs(text_, "_text"))

    game::ProgressBarWithText& bar() const { return *bar_; }
    Text& text() const { return *text_; }

    void setXP(const game::LevelFormula& formula, game::XP xp) const { setXPAndLevel(formula.apply(xp)); }
    /// "LVL n" counted from 1, and the XP into the level over the level's cost.
    void setXPAndLevel(const game::XpAndLevel& xpAndLevel) const;
    /// "LVL n" with the number as it is.
    void setLevel(std::int32_t level) const;
};

} // namespace menus
