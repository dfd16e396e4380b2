/*
 * Writes the level label and fills the experience bar.
 */
#include "menus/widgets/level_and_progress.h"

namespace menus {

void LevelAndProgress::setXPAndLevel(const game::XpAndLevel& xpAndLevel) const {
    // The sum is made in 64 bits, so a level capped at INT32_MAX shows as 2147483648 instead of
    // overflowing; level 0 shows as 1.
    const auto level = static_cast<std::int64_t>(std::min<std::uint32_t>(xpAndLevel.level.level, INT32_MAX)) + 1;
    text_->setText(format("LVL {0}", level));
    bar_->setProgress(xpAndLevel.xp.value, xpAndLevel.xpForNextLevel.value);
}

void LevelAndProgress::setLevel(std::int32_t level) const { text_->setText(format("LVL {0}", level)); }

} // namespace menus
