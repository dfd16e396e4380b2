#pragma once

namespace menus {

/// The main screen's components and their preview samples.
void registerMainTypes();

} // namespace menus
