#pragma once

#include <functional>

#include "core/math/vector.h"
#include "game/base.h"
#include "platform/lockstep/physics/transform.h"
#include "sim/state/entities/entity_ref.h"

namespace detrix {
class DetrixGame;
class Frame;
} // namespace detrix

namespace kestrum {
class Transform;
}

/// Puts what the simulation shows onto engine transforms. Positions become (x, y, 0); a rotation is the simulation's
/// angle turned about z. The forms without a game read the game of the default runner, which must exist.
namespace game::DetrixBind {

/// The share of the remaining way that smoothing covers in a second.
inline constexpr float LERP_FACTOR = 20;

/// Copies the entity's place from the `Current` frame; false when the entity is gone.
bool applyTransform2D(EntityRef entity, Transform& transform, bool applyRotation);
bool applyTransform2D(const DetrixGame& game, EntityRef entity, Transform& transform, bool applyRotation);
void applyTransform2D(const Transform2D& entity, Transform& transform, bool applyRotation);

/// Moves the position toward the entity's by the frame time times `lerpFactor`, at most all the way; the rotation is
/// set at once.
void applyTransform2DWithPositionLerp(const Transform2D& entity, Transform& transform, float lerpFactor);

/// Interpolates the entity between the last two predicted frames and smooths the transform toward that, each angle
/// along the shorter arc. An entity that is gone leaves the transform as it is.
void applyTransform2DInterpolatedWithLerp(const DetrixGame& game, EntityRef entity, Transform& transform,
                                          bool applyRotation);
void applyTransform2DInterpolatedWithLerp(const DetrixGame& game, const Transform2D& entity,
                                          const Transform2D* previous, Transform& transform, bool applyRotation);

using EntityExtractor = std::function<Option<FPVector2>(const Frame& frame, EntityRef entity)>;

/// The value between the previous and the predicted frame; none when the predicted frame has none. A value that the
/// previous frame lacks is the predicted one.
Option<Vector2> vector2Interpolated(const DetrixGame& game, EntityRef entity, const EntityExtractor& extractor);
Option<Vector2> vector2Interpolated(EntityRef entity, const EntityExtractor& extractor);
/// The entity's position, interpolated.
Option<Vector2> t2dPositionInterpolated(const DetrixGame& game, EntityRef entity);
Option<Vector2> t2dPositionInterpolated(EntityRef entity);
Vector2 vector2Interpolated(const DetrixGame& game, const std::function<FPVector2(const Frame& frame)>& extractor);
Vector2 vector2Interpolated(const std::function<FPVector2(const Frame& frame)>& extractor);

/// Orders fixed-point numbers by their own comparison.
struct ComparableFP {
    bool operator()(FP a, FP b) const { return a < b; }
    static int compare(FP a, FP b) { return a < b ? -1 : b < a ? 1 : 0; }
};
inline constexpr ComparableFP comparableFP;

} // namespace game::DetrixBind
