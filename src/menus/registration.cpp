#include "menus/registration.h"

#include "menus/bars/registration.h"
#include "menus/framework/registration.h"
#include "menus/main/registration.h"
#include "menus/modes/registration.h"
#include "menus/widgets/registration.h"

namespace menus {

void registerMenuTypes() {
    registerFrameworkTypes();
    registerWidgetTypes();
    registerBarTypes();
    registerModeTypes();
    registerMainTypes();
}

} // namespace menus
