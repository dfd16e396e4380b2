#pragma once

namespace menus {

/// The missions bar's, the daily quests panel's and the daily quest step's components.
void registerQuestTypes();

} // namespace menus
