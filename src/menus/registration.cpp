#include "menus/registration.h"

#include "menus/framework/registration.h"
#include "menus/widgets/registration.h"

namespace menus {

void registerMenuTypes() {
    registerFrameworkTypes();
    registerWidgetTypes();
}

} // namespace menus
