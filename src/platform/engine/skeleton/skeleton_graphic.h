#pragma once

#include "platform/engine/skeleton/skeleton_animation.h"
#include "platform/engine/ui/graphics/graphic.h"

namespace kestrum {

/// A skeleton in the UI, around its node's pivot, with the canvas's reference pixels to each unit. Its mesh is only
/// the box around it.
class SkeletonGraphic final : public Graphic, public SkeletonComponent {
public:
    /// Whether the slots' dark colours apply.
    bool tintBlack = false;

    template <class List>
    void describeFields(List& list) {
        Graphic::describeFields(list);
        SkeletonComponent::describeFields(list);
    }

    /// Forgets the skeleton and its data.
    void clear();
    void paint(Painter& painter) override;

private:
    void lateUpdate() override { advanceFrame(); }
    void onPosed() override { setVerticesDirty(); }
    void populateMesh(MeshBuilder& mesh) override;
};

} // namespace kestrum
