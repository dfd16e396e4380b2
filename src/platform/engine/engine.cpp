/*
 * Runs the registration functions of the engine's modules in a fixed order, once in the life of
 * the process.
 */
#include "platform/engine/engine.h"

#include <utility>

#include "platform/engine/animation/animation_types.h"
#include "platform/engine/audio/audio_types.h"
#include "platform/engine/input/input.h"
#include "platform/engine/particles/particle_system.h"
#include "platform/engine/physics/collider_2d.h"
#include "platform/engine/render/graphics.h"
#include "platform/engine/skeleton/skeleton_animation.h"
#include "platform/engine/ui/registration.h"

namespace kestrum {

void registerEngineTypes() {
    static bool registered = false;
    // The flag is set before the registrations run, so a call made from within one of them returns
    // at once too.
    if (std::exchange(registered, true)) return;
    registerInput();
    registerRendering();
    registerUi();
    registerAnimationTypes();
    registerAudioTypes();
    registerSkeletonTypes();
    registerParticles();
    registerColliders();
}

} // namespace kestrum
