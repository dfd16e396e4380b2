/*
 * Hands the component types of the controls, the tutorial pieces and the input schemes to the
 * content registration in a single call. A further type of these kinds has to join one of the
 * lists here.
 */
#include "game/input/input_types.h"

#include "game/input/controls/buttons.h"
#include "game/input/controls/game_ui.h"
#include "game/input/controls/joystick.h"
#include "game/input/controls/tutorial_controls.h"
#include "game/input/keyboard_input.h"
#include "game/input/local_input.h"
#include "game/input/touch_input.h"
#include "platform/engine/content/registration.h"

namespace game {

void registerInputTypes() {
    registerObjectTypes<RadiusButton, JoystickInput, DownUpButton, TouchButton, AbilityButton, ProgressVisual,
                        Joystick>();
    registerObjectTypes<KeyboardTutorialKey, TutorialMessage, TouchButtonTutorial, TouchInputSlider>();
    registerObjectTypes<TouchInput, KeyboardInput, LocalInputSO>();
}

} // namespace game
