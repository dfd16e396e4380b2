#pragma once

namespace menus {

/// The components of the stats popup.
void registerStatsTypes();

} // namespace menus
