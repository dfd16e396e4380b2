#include "menus/registration.h"

#include "menus/armory/registration.h"
#include "menus/bars/registration.h"
#include "menus/framework/registration.h"
#include "menus/skills/registration.h"
#include "menus/stats/registration.h"
#include "menus/widgets/registration.h"

namespace menus {

void registerMenuTypes() {
    registerFrameworkTypes();
    registerWidgetTypes();
    registerBarTypes();
    registerArmoryTypes();
    registerSkillTypes();
    registerStatsTypes();
}

} // namespace menus
