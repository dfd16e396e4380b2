#pragma once

#include <span>

#include "core/math/matrix.h"
#include "platform/engine/skeleton/skeleton_data.h"

namespace kestrum {

class Material;
class Painter;

struct Bone : BonePose {
    const BoneData* data = nullptr;
    /// Into the skeleton's space, as of the last `updateWorldTransforms`.
    Matrix world;
};

struct Slot {
    std::string_view name;
    const SlotData* data = nullptr;
    /// One of its data's, or null.
    const Attachment* attachment = nullptr;
    Color color = Color::white;
    /// What black becomes.
    Color darkColor = Color::black;
};

/// One posed and dressed instance of a `SkeletonData`, which must outlive it.
class Skeleton {
public:
    Skeleton() = default;
    explicit Skeleton(const SkeletonData& data);

    Color color = Color::white;

    std::span<Bone> bones() { return bones_; }
    std::span<Slot> slots() { return slots_; }
    /// Throws for an unknown name.
    Bone& bone(std::string_view name);

    void setToRestPose();
    void updateWorldTransforms();

    /// The upright box around what it shows, in its own space.
    Rect bounds() const;
    void draw(Painter& painter, const Matrix& toWorld, Color tint, const Material* material, bool darkColors) const;

private:
    Matrix placementOf(const Slot& slot) const;

    const SkeletonData* data_ = nullptr;
    std::vector<Bone> bones_;
    std::vector<Slot> slots_;
};

} // namespace kestrum
