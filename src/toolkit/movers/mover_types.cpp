/*
 * Registers the concrete movers and camera helpers; `MoveTowardsBase` stays out, since its pure
 * virtual `run` prevents creating one.
 */
#include "toolkit/movers/mover_types.h"

#include "platform/engine/content/registration.h"
#include "toolkit/movers/camera_helpers.h"
#include "toolkit/movers/move_towards.h"

namespace vrk {

void registerMoverTypes() {
    registerObjectTypes<MoveTowardsAccelerated, MoveTowardsTimed, EventInOutOfCameraView, MoveCameraOffsetOverTime>();
}

} // namespace vrk
