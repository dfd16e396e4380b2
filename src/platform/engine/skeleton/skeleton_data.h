#pragma once

#include "core/collections/dictionary.h"
#include "platform/engine/render/assets/sprite.h"

namespace kestrum {

/// A placement relative to a parent bone.
struct BonePose {
    Vector2 position;
    /// Degrees, counter-clockwise.
    float rotation = 0;
    Vector2 scale = Vector2::one;
    QEL_FIELDS(position, rotation, scale)
};

struct BoneData : BonePose {
    /// An earlier bone, or empty for a root.
    std::string parent;
    QEL_DERIVED_FIELDS(BonePose, parent)

    int parentIndex = -1;
};

/// A picture that rides on a bone.
struct Attachment : BonePose {
    Handle<Sprite> sprite;
    Color color = Color::white;
    QEL_DERIVED_FIELDS(BonePose, required(sprite), color)
};

/// A place in the draw order, which shows at most one of its attachments.
struct SlotData {
    std::string bone;
    /// The one shown at first, if the slot has one of that name.
    std::string attachment = "default";
    /// Multiplies every attachment.
    Color shade = Color::white;
    Dictionary<std::string, Attachment> attachments;
    QEL_FIELDS(required(bone), attachment, shade, attachments)

    int boneIndex = 0;
};

/// How one bone departs from its rest pose: offsets, and factors for the scale. Each list is spread evenly over the
/// animation and joined smoothly; one that ends as it began loops without a jolt. An empty one leaves the lower tracks'
/// value.
struct BoneKeys {
    std::vector<float> x, y, rotation, scaleX, scaleY;
    QEL_FIELDS(x, y, rotation, scaleX, scaleY)

    /// `progress` runs from 0 to 1.
    void apply(float progress, const BonePose& rest, BonePose& pose) const;
};

struct SkeletalAnimation {
    /// Seconds.
    float duration = 1;
    Dictionary<std::string, BoneKeys> bones;
    /// For each name, its moments as fractions of the duration, below 1.
    Dictionary<std::string, std::vector<float>> events;
    QEL_FIELDS(duration, bones, events)

    std::string name;
    /// Null for a bone that it leaves alone.
    std::vector<const BoneKeys*> keysByBone;
};

/// Bones, the slots that draw on them from back to front, and animations.
class SkeletonData final : public Asset {
public:
    Dictionary<std::string, BoneData> bones;
    Dictionary<std::string, SlotData> slots;
    Dictionary<std::string, SkeletalAnimation> animations;
    QEL_FIELDS(bones, slots, animations)

    /// Both throw for an unknown name.
    int boneIndex(std::string_view boneName) const;
    const SkeletalAnimation& animation(std::string_view animationName) const;

    void afterRead();
};

} // namespace kestrum
