#pragma once

#include "flow/scene/menu_controller.h"

namespace flow::testing {

/// The main scene's object in the active scene, or null.
Handle<MainEntryPoint> mainSceneObject();
/// Its menu controller, or null before the login.
MainEntryPoint::Init* menuControllerOrNull();
/// Whether the main scene's screen transition is running.
bool screenTransitionRunning();
/// The menu has started a screen and no transition runs.
bool menuStarted();
GameScreenType activeScreenType(const MainEntryPoint::Init& controller);

} // namespace flow::testing
