/*
 * Registers the top bar, the side bar and its tab as engine object types.
 */
#include "menus/bars/registration.h"

#include "menus/bars/sidebar.h"
#include "menus/bars/top_bar.h"
#include "platform/engine/content/registration.h"

namespace menus {

void registerBarTypes() { kestrum::registerObjectTypes<TopBar, Sidebar, SidebarTab>(); }

} // namespace menus
