#include "menus/widgets/level_and_progress.h"

namespace menus {

void LevelAndProgress::setXPAndLevel(const XpAndLevel& xpAndLevel) const {
    game::ProgressBarUtills::setProgressLevelText(*level, xpAndLevel.level);
    const std::uint32_t earned = xpAndLevel.xp.value, needed = xpAndLevel.xpForNextLevel.value;
    // The last level needs nothing more: a full bar.
    progress->setFill(needed == 0 ? 1.f : static_cast<float>(earned) / static_cast<float>(needed));
    progress->setText(earned, needed);
}

} // namespace menus
