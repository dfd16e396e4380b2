/*
 * Registers the online, menu and scene types through one call, in that order.
 */
#include "flow/registration.h"

#include "flow/scene/registration.h"
#include "menus/registration.h"
#include "online/session/registration.h"

namespace flow {

void registerFlowTypes() {
    online::registerOnlineTypes();
    menus::registerMenuTypes();
    registerSceneTypes();
}

} // namespace flow
