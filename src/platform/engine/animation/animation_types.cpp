/*
 * Registers the animation components and the timeline asset in one call, so that they are known as
 * object types.
 */
#include "platform/engine/animation/animation_types.h"

#include "platform/engine/animation/animator.h"
#include "platform/engine/animation/camera_shaker.h"
#include "platform/engine/animation/timeline.h"
#include "platform/engine/content/registration.h"

namespace kestrum {

void registerAnimationTypes() { registerObjectTypes<Animator, CameraShaker, TimelineAsset, TimelinePlayer>(); }

} // namespace kestrum
