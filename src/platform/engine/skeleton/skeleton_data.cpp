/*
 * Numbers the bones by their place in the dictionary and samples animation keys into poses.
 * `afterRead` resolves names to those numbers for parents, slots and `keysByBone`, so it has to
 * run before they are used. `BoneKeys::apply` works from the rest pose, so a filled track replaces
 * what the pose held.
 */
#include "platform/engine/skeleton/skeleton_data.h"

#include "core/text/format.h"

namespace kestrum {
namespace {

/// A cubic through the keys that is level at every turning point, so a held value stays put.
float sample(const std::vector<float>& keys, float progress) {
    const int last = static_cast<int>(keys.size()) - 1;
    // A single key is a constant, and the remainder by `last` below would divide by zero.
    if (last == 0) return keys.front();
    const bool loops = keys.front() == keys.back();
    // The last key of a loop repeats the first, so key -1 is key `last - 1`. Otherwise the end
    // keys repeat outward, which levels both ends.
    const auto key = [&](int i) { return keys[loops ? (i + last) % last : std::clamp(i, 0, last)]; };
    const auto slope = [&](int i) {
        const float before = key(i) - key(i - 1), after = key(i + 1) - key(i);
        // The harmonic mean: steps of 1 and 3 give 1.5.
        return before * after > 0 ? 2 * before * after / (before + after) : 0;
    };
    // Progress 1 stays in the last section with `t` at 1, which gives the last key.
    const int i = std::min(static_cast<int>(progress * last), last - 1);
    const float t = progress * last - i, rest = 1 - t;
    return key(i) + (key(i + 1) - key(i)) * t * t * (3 - 2 * t) + t * rest * (slope(i) * rest - slope(i + 1) * t);
}

} // namespace

void BoneKeys::apply(float progress, const BonePose& rest, BonePose& pose) const {
    if (!x.empty()) pose.position.x = rest.position.x + sample(x, progress);
    if (!y.empty()) pose.position.y = rest.position.y + sample(y, progress);
    if (!rotation.empty()) pose.rotation = rest.rotation + sample(rotation, progress);
    if (!scaleX.empty()) pose.scale.x = rest.scale.x * sample(scaleX, progress);
    if (!scaleY.empty()) pose.scale.y = rest.scale.y * sample(scaleY, progress);
}

int SkeletonData::boneIndex(std::string_view boneName) const {
    int index = 0;
    for (const auto& [key, bone] : bones) {
        if (key == boneName) return index;
        ++index;
    }
    fail<KeyNotFoundException>("The skeleton has no bone '{0}'", boneName);
}

const SkeletalAnimation& SkeletonData::animation(std::string_view animationName) const {
    for (const auto& [key, found] : animations) {
        if (key == animationName) return found;
    }
    fail<KeyNotFoundException>("The skeleton has no animation '{0}'", animationName);
}

void SkeletonData::afterRead() {
    int count = 0;
    for (auto& [key, bone] : bones) {
        bone.parentIndex = bone.parent.empty() ? -1 : boneIndex(bone.parent);
        // `count` is still this bone's own index, so a bone that names itself is refused too.
        if (bone.parentIndex >= count++) fail<ArgumentException>("The bone '{0}' must come after its parent", key);
    }
    for (auto& [key, slot] : slots) slot.boneIndex = boneIndex(slot.bone);
    for (auto& [key, entry] : animations) {
        // In this form a NaN is refused as well.
        if (!(entry.duration > 0)) fail<ArgumentException>("The animation '{0}' must have a duration", key);
        entry.name = key;
        entry.keysByBone.assign(count, nullptr);
        // Points into `entry.bones`, so changing that dictionary calls for another `afterRead`.
        for (const auto& [bone, keys] : entry.bones) entry.keysByBone[boneIndex(bone)] = &keys;
    }
}

} // namespace kestrum
