#include "menus/registration.h"

#include "menus/bars/registration.h"
#include "menus/framework/registration.h"
#include "menus/rewards/registration.h"
#include "menus/widgets/registration.h"

namespace menus {

void registerMenuTypes() {
    registerFrameworkTypes();
    registerWidgetTypes();
    registerBarTypes();
    registerRewardTypes();
}

} // namespace menus
