/*
 * Holds the bones and slots of one skeleton instance, turns bone poses into matrices, and measures
 * or draws the pictures attached to the slots. Bones and slots keep pointers into the shared data
 * and are found by its indexes, so their order must stay that of the data. After a pose changes,
 * `updateWorldTransforms` must run before `bounds` or `draw`, which read the stored matrices.
 */
#include "platform/engine/skeleton/skeleton.h"

#include "core/text/format.h"
#include "platform/engine/render/painter.h"

namespace kestrum {
namespace {

// Fractions of a rectangle, in order around its edge; `draw` uses them as texture coordinates too.
constexpr Vector2 quadCorners[] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};

// Rotates counterclockwise in the plane, with each axis scaled by its own factor. A rotation of 90
// with scale (2, 1) gives the x axis (0, 2, 0) and the y axis (-1, 0, 0).
Matrix matrixOf(const BonePose& pose) {
    const float radians = pose.rotation * math::deg2Rad, sine = std::sin(radians), cosine = std::cos(radians);
    return {Vector3(cosine, sine, 0) * pose.scale.x, Vector3(-sine, cosine, 0) * pose.scale.y, Vector3::forward,
            pose.position};
}

bool showsPicture(const Slot& slot) { return slot.attachment && slot.attachment->sprite; }

} // namespace

Skeleton::Skeleton(const SkeletonData& data) : data_(&data) {
    for (const auto& [name, bone] : data.bones) bones_.push_back({bone, &bone});
    for (const auto& [name, slot] : data.slots) slots_.push_back({name, &slot, slot.attachments.find(slot.attachment)});
    updateWorldTransforms();
}

Bone& Skeleton::bone(std::string_view name) {
    if (!data_) fail<InvalidOperationException>("Can't find the bone '{0}' without skeleton data", name);
    return bones_[data_->boneIndex(name)];
}

// Resets poses only: world matrices stay as last computed, and slots keep their attachments and
// colors.
void Skeleton::setToRestPose() {
    for (auto& bone : bones_) static_cast<BonePose&>(bone) = *bone.data;
}

void Skeleton::updateWorldTransforms() {
    // A single pass works only if parents come before their children in the data; a child placed
    // earlier would be built on its parent's previous matrix.
    for (auto& bone : bones_) {
        const int parent = bone.data->parentIndex;
        bone.world = parent < 0 ? matrixOf(bone) : bones_[parent].world * matrixOf(bone);
    }
}

Matrix Skeleton::placementOf(const Slot& slot) const {
    return bones_[slot.data->boneIndex].world * matrixOf(*slot.attachment);
}

Rect Skeleton::bounds() const {
    // The box starts inside out, so the first point sets both ends. If no slot shows a picture,
    // low stays above high and the result is an empty rectangle.
    Vector2 low = Vector2::one * math::infinity, high = -low;
    for (const auto& slot : slots_) {
        if (!showsPicture(slot)) continue;
        const auto placement = placementOf(slot);
        const auto area = slot.attachment->sprite->localRect();
        // All four corners are needed, since a rotated picture can have its extremes at any of
        // them.
        for (const auto corner : quadCorners) {
            const auto point = placement.multiplyPoint(area.pointAt(corner)).xy();
            low = Vector2::min(low, point);
            high = Vector2::max(high, point);
        }
    }
    return low.x <= high.x ? Rect::minMax(low, high) : Rect();
}

void Skeleton::draw(Painter& painter, const Matrix& toWorld, Color tint, const Material* material,
                    bool darkColors) const {
    for (const auto& slot : slots_) {
        if (!showsPicture(slot)) continue;
        auto& sprite = *slot.attachment->sprite;
        const auto placement = toWorld * placementOf(slot);
        Vertex corners[4];
        for (int i = 0; i < 4; ++i) {
            const auto uv = quadCorners[i];
            corners[i] = {.position = sprite.localRect().pointAt(uv), .uv = uv, .uv1 = uv};
        }
        // `corners` and `placement` live for one pass of the loop, so the painter can't keep these
        // pointers after the call.
        painter.draw({.vertices = corners,
                      .transform = &placement,
                      .sprite = &sprite,
                      .material = material,
                      .tint = tint * color * slot.color * slot.data->shade * slot.attachment->color,
                      .darkTint = darkColors ? slot.darkColor : Color::black});
    }
}

} // namespace kestrum
