#pragma once

#include "platform/engine/render/components/renderer.h"
#include "platform/engine/skeleton/animation_state.h"

namespace kestrum {

/// Ties its node to a bone of the nearest skeleton at or above it.
class BoneBinding : public SceneComponent {
public:
    std::string bone;
    QEL_FIELDS(required(bone))

    /// Before the world transforms are computed.
    virtual void constrain(Bone&) {}
    /// After them.
    virtual void follow(const Bone&) {}

protected:
    void awake() override;
};

/// Gives its node, a child of the skeleton's, the position and rotation of the bone.
class BoneFollower final : public BoneBinding {
public:
    void follow(const Bone& target) override;
};

/// What the components that show a skeleton share. The skeleton is built when it is first asked for.
class SkeletonComponent {
public:
    Handle<SkeletonData> skeletonData;
    /// Played from the start, unless empty.
    std::string startingAnimation;
    bool startingLoop = true;
    float timeScale = 1;
    bool unscaledTime = false;
    QEL_FIELDS(skeletonData, startingAnimation, startingLoop, timeScale, unscaledTime)

    /// After the animations have posed the bones and before the world transforms are computed. The pose is reset in
    /// every frame, so listeners may add to it.
    Signal<> onLocalPose;

    Skeleton& skeleton();
    AnimationState& state();
    /// Builds the skeleton anew from `skeletonData`, with no animation but the starting one.
    void initialize();
    /// Plays on by `seconds` times `timeScale` and poses the skeleton. Enabled components do so in every frame.
    void advance(float seconds);

protected:
    ~SkeletonComponent() = default;
    void advanceFrame();
    virtual void onPosed() {}

private:
    friend class BoneBinding;
    Skeleton skeleton_;
    AnimationState state_;
    std::vector<Handle<BoneBinding>> bindings_;
    bool initialized_ = false;
};

/// A skeleton among the sprites. While disabled it is neither animated nor drawn.
class SkeletonAnimation final : public Renderer, public SkeletonComponent {
public:
    template <class List>
    void describeFields(List& list) {
        Renderer::describeFields(list);
        SkeletonComponent::describeFields(list);
    }

    Bounds bounds() override;
    void draw(Painter& painter) override;

private:
    void lateUpdate() override { advanceFrame(); }
};

void registerSkeletonTypes();

} // namespace kestrum
