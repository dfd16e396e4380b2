#pragma once

namespace menus {

/// The components of the armory, character and customisation screens.
void registerArmoryTypes();

} // namespace menus
