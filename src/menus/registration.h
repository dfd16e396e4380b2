#pragma once

namespace menus {

/// Every component of the menus, for scenes and templates.
void registerMenuTypes();

} // namespace menus
