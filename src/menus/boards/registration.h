#pragma once

namespace menus {

/// The leaderboards screen and the replays popup, with their preview samples.
void registerBoardTypes();

} // namespace menus
