#pragma once

#include <string>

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
/// What a credited match changes in a player's state, as one text: the research tokens, which come only with a
/// character's level, the experience of all that the player owns, which comes with a score or a shot, and the rating.
std::string creditOf(const online::GameState& state);

} // namespace flow::testing
