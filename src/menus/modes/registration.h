#pragma once

namespace menus {

/// The game modes popup's and the stage selector's components and their preview samples.
void registerModeTypes();

} // namespace menus
