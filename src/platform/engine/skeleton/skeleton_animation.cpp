/*
 * Connects a skeleton and its animation state to a scene node, setting both up on first use. Each
 * step plays the animations, lets bindings adjust bones, computes the world matrices and then lets
 * bindings follow the result.
 */
#include "platform/engine/skeleton/skeleton_animation.h"

#include "platform/engine/content/registration.h"
#include "platform/engine/loop/time.h"
#include "platform/engine/render/projection.h"
#include "platform/engine/skeleton/skeleton_graphic.h"

namespace kestrum {

void BoneBinding::awake() { getComponentInParent<SkeletonComponent>()->bindings_.push_back(this); }

void BoneFollower::follow(const Bone& target) {
    // The bone's matrix is in skeleton space but is written as a local placement, so the two agree
    // when the follower sits directly below the skeleton's node. The angle comes from the bone's x
    // axis: (0, 2) gives 90 degrees, whatever its length.
    transform().setLocalPosition(target.world.origin);
    transform().setLocalEulerAngles({0, 0, std::atan2(target.world.x.y, target.world.x.x) * math::rad2Deg});
}

Skeleton& SkeletonComponent::skeleton() {
    if (!initialized_) initialize();
    return skeleton_;
}

AnimationState& SkeletonComponent::state() {
    if (!initialized_) initialize();
    return state_;
}

void SkeletonComponent::initialize() {
    // Set first, so if an unknown `startingAnimation` throws, later calls go on with an idle
    // skeleton instead of throwing again.
    initialized_ = true;
    skeleton_ = skeletonData ? Skeleton(*skeletonData) : Skeleton();
    state_.reset(skeletonData.get());
    if (skeletonData && !startingAnimation.empty()) state_.setAnimation(0, startingAnimation, startingLoop);
}

void SkeletonComponent::advanceFrame() { advance(unscaledTime ? Time::unscaledDeltaTime() : Time::deltaTime()); }

void SkeletonComponent::advance(float seconds) {
    // Calling `state()` initializes if needed, which lets the lines below use the fields directly.
    state().update(seconds * timeScale);
    // Without this, the previous frame's pose would show through wherever no track has keys.
    skeleton_.setToRestPose();
    state_.apply(skeleton_);
    onLocalPose.emit();

    // Bindings add themselves in `awake`; those destroyed since are dropped here, before they are
    // dereferenced.
    std::erase_if(bindings_, [](const auto& binding) { return !binding; });
    for (const auto& binding : bindings_) {
        // Constraints change local poses, so they run before the world matrices are computed;
        // followers read those matrices and need a second loop afterwards.
        if (binding->enabled()) binding->constrain(skeleton_.bone(binding->bone));
    }
    skeleton_.updateWorldTransforms();
    for (const auto& binding : bindings_) {
        if (binding->enabled()) binding->follow(skeleton_.bone(binding->bone));
    }
    onPosed();
}

Bounds SkeletonAnimation::bounds() {
    const auto area = skeleton().bounds();
    return transformBounds(transform().localToWorld(), {area.center(), area.size()});
}

void SkeletonAnimation::draw(Painter& painter) {
    skeleton().draw(painter, transform().localToWorld(), Color::white, sharedMaterial.get(), true);
}

void registerSkeletonTypes() { registerObjectTypes<SkeletonData, SkeletonAnimation, SkeletonGraphic, BoneFollower>(); }

} // namespace kestrum
