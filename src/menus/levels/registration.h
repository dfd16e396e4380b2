#pragma once

namespace menus {

/// The level rewards screen and its widgets, with the menus preview's sample.
void registerLevelTypes();

} // namespace menus
