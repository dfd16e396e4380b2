/*
 * Stores a node's local position, rotation and scale, and derives its world placement from them on
 * demand. The setters write the local values and mark the node and its descendants stale; the
 * matrix is rebuilt at the next read, through the parents. World-space setters convert into the
 * parent's space first and then use the local ones.
 */
#include "platform/engine/scene/transform.h"

#include "platform/engine/scene/node.h"

namespace kestrum {
namespace {

/// The same rotation as seen through a parent whose scale mirrors some axes.
Quaternion mirrored(Quaternion rotation, Vector3 parentScale) {
    // Mirroring one axis reverses turns about the other two. A parent scale of (-1, 1, 1) keeps
    // rotation.x and negates y and z, so a turn of 30 degrees about z becomes -30.
    const float x = math::sign(parentScale.x), y = math::sign(parentScale.y), z = math::sign(parentScale.z);
    return {rotation.x * y * z, rotation.y * x * z, rotation.z * x * y, rotation.w};
}

} // namespace

void Transform::storeLocalPosition(Vector3 position) {
    // An unchanged position leaves the subtree's matrices and `worldVersion` alone, so caches
    // keyed on that version stay valid.
    if (position.x == localPosition_.x && position.y == localPosition_.y && position.z == localPosition_.z) return;
    localPosition_ = position;
    invalidate();
}

void Transform::setLocalRotation(Quaternion rotation) {
    localRotation_ = rotation;
    invalidate();
}

void Transform::setLocalScale(Vector3 scale) {
    localScale_ = scale;
    invalidate();
}

Quaternion Transform::rotation() const {
    auto rotation = localRotation_;
    for (auto above = parent(); above; above = above->parent()) {
        rotation = above->localRotation_ * mirrored(rotation, above->localScale_);
    }
    return rotation;
}

Vector3 Transform::lossyScale() const {
    // Measures each scaled world axis along the matching unscaled one. The dot product keeps the
    // sign, so a mirrored axis comes out negative, which `setRotation` depends on.
    const auto& world = localToWorld();
    const auto axes = Matrix::trs({}, rotation(), Vector3::one);
    return {Vector3::dot(world.x, axes.x), Vector3::dot(world.y, axes.y), Vector3::dot(world.z, axes.z)};
}

void Transform::setPosition(Vector3 position) {
    const auto above = parent();
    setLocalPosition(above ? above->inverseTransformPoint(position) : position);
}

void Transform::setRotation(Quaternion rotation) {
    const auto above = parent();
    // The inverse of `rotation()`: mirroring by the same signs twice changes nothing, so applying
    // the signs of all scales above once more yields the local rotation.
    setLocalRotation(above ? mirrored(above->rotation().inverse() * rotation, above->lossyScale()) : rotation);
}

Handle<Transform> Transform::parent() const {
    const auto* above = node().parent_;
    return above ? above->transform_ : nullptr;
}

void Transform::setParent(Handle<Transform> parent, bool keepWorldPlacement) {
    node().setParent(parent.isNull() ? nullptr : &parent->node(), keepWorldPlacement);
}

int Transform::childCount() const { return node().childCount(); }
Transform& Transform::child(int index) const { return node().child(index).transform(); }
int Transform::siblingIndex() const { return node().siblingIndex(); }
void Transform::setSiblingIndex(int index) { node().setSiblingIndex(index); }

const Matrix& Transform::refresh() const {
    const auto local = Matrix::trs(localPosition_, localRotation_, localScale_);
    const auto* above = node().parent_;
    // Asking the parent for its matrix refreshes stale ancestors first. A refresh thus leaves no
    // fresh node below a stale one, which the early return in `invalidate` relies on.
    localToWorld_ = above ? above->transform_->localToWorld() * local : local;
    stale_ = false;
    ++worldVersion_;
    return localToWorld_;
}

void Transform::invalidate() {
    // The descendants of a stale transform are stale already.
    if (stale_) return;
    stale_ = true;
    for (auto* child : node_->children_) child->transform_->invalidate();
}

void Transform::copyPlacement(const Transform& other) {
    localPosition_ = other.localPosition_;
    localRotation_ = other.localRotation_;
    localScale_ = other.localScale_;
    invalidate();
}

} // namespace kestrum
