#include "flow/registration.h"

#include "flow/scene/registration.h"
#include "menus/registration.h"

namespace flow {

void registerFlowTypes() {
    menus::registerMenuTypes();
    registerSceneTypes();
}

} // namespace flow
