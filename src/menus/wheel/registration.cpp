#include "menus/wheel/registration.h"

#include "menus/wheel/spin_wheel_screen.h"
#include "platform/engine/content/registration.h"

namespace menus {

void registerWheelTypes() { kestrum::registerObjectTypes<WheelItem, SpinWheelScreen>(); }

} // namespace menus
