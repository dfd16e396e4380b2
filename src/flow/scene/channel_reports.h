#pragma once

#include "flow/scene/menu_controller.h"

namespace flow {

/// Opens the test channel (`vrk::TestChannel`) onto the file, with the menus' tutorial highlights told apart, for the
/// rest of the process. Throws where it cannot be written.
void openTestChannel(const std::string& path);

/// While the channel is open and the controller's tracker lives, reports the menu: the state part "menu" holds
/// "screen" (the active screen's type, or null), "popup" (the open popup's kind, or null), "tutorial" (the menu
/// tutorial as {"name", "step"}, or null), "settled" (no screen transition runs and nothing waits for the server) and
/// "balances" (the top bar's texts: "soft", "hard", "research", "skins", "doublers"); the events are "menuStarted",
/// "screen" {"screen"}, "popup" {"popup"}, "popupClosed" {"popup"} and "menuTutorial" {"name", "step"}.
void reportMenu(MainEntryPoint::Init& controller);

} // namespace flow
