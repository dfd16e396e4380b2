#pragma once

#include "game/base.h"
#include "reactive/values/rx_ref.h"

// What the debug console turns on and off in a match. The switches live below both.

namespace game {

/// The console's page "Game tests".
namespace DisplaySwitches {

/// The simulation's statistics. Off at first.
const RxRef<bool>& showDetrixStats();
/// The bars and names over characters, the HUD, and the controls. On at first.
const RxRef<bool>& showPlayerUI();
const RxRef<bool>& showGameUI();
const RxRef<bool>& showInputUI();
/// The frame rate and the ping. Stored on the device.
const RxRef<bool>& showGameStats();

} // namespace DisplaySwitches

/// The console's page "Rendering Test". All are on at first.
namespace RenderingSwitches {

/// While off, a match's views stand still.
const RxRef<bool>& runGameControllerDtxUpdate();
const RxRef<bool>& enableMainCamera();
/// While off, the camera holds the view where it has eased what the player must see from under the on-screen controls
/// and looks for no new place, to measure what the easing costs.
const RxRef<bool>& easeClearOfControls();

} // namespace RenderingSwitches
} // namespace game
