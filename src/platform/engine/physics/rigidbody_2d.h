#pragma once

#include "platform/engine/physics/collider_2d.h"
#include "platform/engine/scene/enabled_list.h"

namespace kestrum {

/// A kinematic body follows its velocity and nothing else; a static one stands still.
enum class RigidbodyType2D { Dynamic, Kinematic, Static };
QEL_ENUM_NAMES(RigidbodyType2D, Dynamic, Kinematic, Static)

/// A force acts throughout the next fixed tick, an impulse at once.
enum class ForceMode2D { Force, Impulse };
QEL_ENUM_NAMES(ForceMode2D, Force, Impulse)

/// Moves its node in each fixed tick, with the colliders on and below it. It is meant for decoration: it slides and
/// bounces but never turns, and a fast one may pass through a thin collider.
class Rigidbody2D final : public SceneComponent {
public:
    RigidbodyType2D bodyType = RigidbodyType2D::Dynamic;
    /// Units a second.
    Vector2 velocity;
    float mass = 1;
    /// A factor on 9.81 units a second squared.
    float gravityScale = 1;
    /// How fast speed decays, per second.
    float drag = 0;
    QEL_FIELDS(bodyType, velocity, mass, gravityScale, drag)

    /// Only a dynamic body responds.
    void addForce(Vector2 force, ForceMode2D mode = ForceMode2D::Force);
    /// Whether it met a collider or trigger on one of the layers in the last fixed tick.
    bool isTouchingLayers(LayerMask layers) const;
    /// 0 unless it is dynamic.
    float inverseMass() const;

    /// Moves every enabled body by one fixed tick; false when there is none.
    static bool advanceAll();

private:
    friend class EnabledList<Rigidbody2D>;
    void onEnable() override { EnabledList<Rigidbody2D>::add(*this); }
    void onDisable() override { EnabledList<Rigidbody2D>::remove(*this); }
    void advance(float seconds);

    Vector2 force_;
    int listIndex_ = -1;
};

} // namespace kestrum
