/*
 * Registers the menus' components by calling one function per menu area, in a fixed order that
 * begins with the framework and the widgets. A new area needs its header included and its call
 * added here. The calls can do more than register types: the quests' one also adds a preview
 * sample.
 */
#include "menus/registration.h"

#include "menus/armory/registration.h"
#include "menus/bars/registration.h"
#include "menus/boards/registration.h"
#include "menus/framework/registration.h"
#include "menus/levels/registration.h"
#include "menus/main/registration.h"
#include "menus/modes/registration.h"
#include "menus/quests/registration.h"
#include "menus/rewards/registration.h"
#include "menus/settings/registration.h"
#include "menus/shop/registration.h"
#include "menus/skills/registration.h"
#include "menus/social/registration.h"
#include "menus/stats/registration.h"
#include "menus/wheel/registration.h"
#include "menus/widgets/registration.h"

namespace menus {

void registerMenuTypes() {
    registerFrameworkTypes();
    registerWidgetTypes();
    registerBarTypes();
    registerModeTypes();
    registerMainTypes();
    registerSocialTypes();
    registerSettingsTypes();
    registerBoardTypes();
    registerArmoryTypes();
    registerSkillTypes();
    registerLevelTypes();
    registerWheelTypes();
    registerRewardTypes();
    registerQuestTypes();
    registerStatsTypes();
    registerShopTypes();
}

} // namespace menus
