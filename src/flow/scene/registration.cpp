/*
 * Registers five types of the main scene with the engine in one registerObjectTypes call, which
 * registerSceneTypes wraps for startup code.
 */
#include "flow/scene/registration.h"

#include "flow/scene/main_entry_point.h"
#include "flow/startup/privacy_policy.h"
#include "menus/framework/screen_transitions.h"
#include "platform/engine/content/registration.h"

namespace flow {

void registerSceneTypes() {
    kestrum::registerObjectTypes<MainEntryPoint, Screens, ScreensData, ScreenTransitions, PrivacyPolicy>();
}

} // namespace flow
