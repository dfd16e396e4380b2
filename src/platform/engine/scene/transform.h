#pragma once

#include "core/math/matrix.h"
#include "platform/engine/scene/component.h"

namespace kestrum {

/// A node's placement; its first component. Adding a subclass to a node replaces its transform, keeping the placement
/// and all references to it.
class Transform : public SceneComponent {
public:
    Vector3 localPosition() const { return localPosition_; }
    Quaternion localRotation() const { return localRotation_; }
    Vector3 localScale() const { return localScale_; }
    Vector3 localEulerAngles() const { return localRotation_.eulerAngles(); }
    virtual void setLocalPosition(Vector3 position) { storeLocalPosition(position); }
    void setLocalRotation(Quaternion rotation);
    void setLocalScale(Vector3 scale);
    void setLocalEulerAngles(Vector3 degrees) { setLocalRotation(Quaternion::euler(degrees)); }

    Vector3 position() const { return localToWorld().origin; }
    Quaternion rotation() const;
    Vector3 eulerAngles() const { return rotation().eulerAngles(); }
    /// The product of the scales down from the root, exact unless a rotated node sits below an uneven scale.
    Vector3 lossyScale() const;
    void setPosition(Vector3 position);
    void setRotation(Quaternion rotation);
    void setEulerAngles(Vector3 degrees) { setRotation(Quaternion::euler(degrees)); }

    Vector3 right() const { return rotation() * Vector3::right; }
    Vector3 up() const { return rotation() * Vector3::up; }
    Vector3 forward() const { return rotation() * Vector3::forward; }
    void setRight(Vector3 direction) { setRotation(Quaternion::fromToRotation(Vector3::right, direction)); }
    void setUp(Vector3 direction) { setRotation(Quaternion::fromToRotation(Vector3::up, direction)); }
    /// Turns further about its own axes.
    void rotate(Vector3 degrees) { setLocalRotation((localRotation_ * Quaternion::euler(degrees)).normalized()); }

    const Matrix& localToWorld() const { return stale_ ? refresh() : localToWorld_; }
    Matrix worldToLocal() const { return localToWorld().inverse(); }
    Vector3 transformPoint(Vector3 local) const { return localToWorld().multiplyPoint(local); }
    Vector3 inverseTransformPoint(Vector3 world) const { return worldToLocal().multiplyPoint(world); }
    Vector3 transformVector(Vector3 local) const { return localToWorld().multiplyVector(local); }
    Vector3 transformDirection(Vector3 local) const { return rotation() * local; }
    /// Changes whenever `localToWorld` has, for caches of what is derived from it.
    uint32_t worldVersion() const {
        localToWorld();
        return worldVersion_;
    }

    // The node's hierarchy, in terms of transforms.
    Handle<Transform> parent() const;
    void setParent(Handle<Transform> parent, bool keepWorldPlacement = true);
    int childCount() const;
    Transform& child(int index) const;
    int siblingIndex() const;
    void setSiblingIndex(int index);
    void setAsFirstSibling() { setSiblingIndex(0); }
    void setAsLastSibling() { setSiblingIndex(std::numeric_limits<int>::max()); }

protected:
    /// Moves the node without passing through an override of `setLocalPosition`.
    void storeLocalPosition(Vector3 position);

private:
    friend class Cloner;
    friend class SceneNode;
    const Matrix& refresh() const;
    void invalidate();
    void copyPlacement(const Transform& other);

    Vector3 localPosition_;
    Quaternion localRotation_;
    Vector3 localScale_ = Vector3::one;
    mutable Matrix localToWorld_;
    mutable uint32_t worldVersion_ = 0;
    mutable bool stale_ = true;
};

} // namespace kestrum
