#include "menus/registration.h"

#include "menus/framework/registration.h"

namespace menus {

void registerMenuTypes() { registerFrameworkTypes(); }

} // namespace menus
