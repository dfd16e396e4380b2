#pragma once

namespace menus {

/// The framework's components and the preview samples of its popups and screens.
void registerFrameworkTypes();

} // namespace menus
