#pragma once

namespace menus {

/// The settings screen and the feedback popup, with their preview samples.
void registerSettingsTypes();

} // namespace menus
