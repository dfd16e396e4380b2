#include "game/binding/detrix_bind.h"

#include "core/math/quaternion.h"
#include "core/math/scalar.h"
#include "game/match/session/detrix_runner.h"
#include "platform/engine/loop/time.h"
#include "platform/engine/scene/transform.h"
#include "sim/state/frame.h"
#include "sim/state/frame_exts.h"
#include "sim/systems/detrix_game.h"

namespace game {
namespace {

Vector3 positionOf(const Transform2D& transform) {
    return {transform.position.x.asFloat(), transform.position.y.asFloat(), 0};
}

float degreesOf(const Transform2D& transform) { return transform.rotation.asFloat() * math::rad2Deg; }

void setAngle(Transform& transform, float degrees) { transform.setRotation(Quaternion::euler({0, 0, degrees})); }

/// The share of the way that smoothing covers in this frame.
float smoothingStep(float lerpFactor) { return std::min(Time::deltaTime() * lerpFactor, 1.f); }

const DetrixGame& defaultGame() { return DetrixRunner::Default()->Game(); }

} // namespace

bool DetrixBind::applyTransform2D(EntityRef entity, Transform& transform, bool applyRotation) {
    return applyTransform2D(defaultGame(), entity, transform, applyRotation);
}

bool DetrixBind::applyTransform2D(const DetrixGame& game, EntityRef entity, Transform& transform, bool applyRotation) {
    const Transform2D* found = FrameExts::getTransform2D(*game.Frames().Current, entity);
    if (found) applyTransform2D(*found, transform, applyRotation);
    return found != nullptr;
}

void DetrixBind::applyTransform2D(const Transform2D& entity, Transform& transform, bool applyRotation) {
    transform.setPosition(positionOf(entity));
    if (applyRotation) setAngle(transform, degreesOf(entity));
}

void DetrixBind::applyTransform2DWithPositionLerp(const Transform2D& entity, Transform& transform, float lerpFactor) {
    transform.setPosition(Vector3::lerp(transform.position(), positionOf(entity), smoothingStep(lerpFactor)));
    setAngle(transform, degreesOf(entity));
}

void DetrixBind::applyTransform2DInterpolatedWithLerp(const DetrixGame& game, EntityRef entity, Transform& transform,
                                                      bool applyRotation) {
    const Transform2D* current = FrameExts::getTransform2D(*game.Frames().Current, entity);
    if (!current) return;
    const Transform2D* previous = FrameExts::getTransform2D(*game.Frames().PredictedPrevious, entity);
    applyTransform2DInterpolatedWithLerp(game, *current, previous, transform, applyRotation);
}

void DetrixBind::applyTransform2DInterpolatedWithLerp(const DetrixGame& game, const Transform2D& entity,
                                                      const Transform2D* previous, Transform& transform,
                                                      bool applyRotation) {
    Vector3 target = positionOf(entity);
    float targetAngle = degreesOf(entity);
    if (previous) {
        const float t = game.InterpolationFactor();
        target = Vector3::lerp(positionOf(*previous), target, t);
        targetAngle = math::lerpAngle(degreesOf(*previous), targetAngle, t);
    }
    const float step = smoothingStep(LERP_FACTOR);
    transform.setPosition(Vector3::lerp(transform.position(), target, step));
    if (applyRotation) setAngle(transform, math::lerpAngle(transform.eulerAngles().z, targetAngle, step));
}

Option<Vector2> DetrixBind::vector2Interpolated(const DetrixGame& game, EntityRef entity,
                                                const EntityExtractor& extractor) {
    const Option<FPVector2> current = extractor(*game.Frames().Predicted, entity);
    if (!current) return None;
    const Vector2 now(current.get().x.asFloat(), current.get().y.asFloat());
    const Option<FPVector2> previous = extractor(*game.Frames().PredictedPrevious, entity);
    if (!previous) return some(now);
    const Vector2 before(previous.get().x.asFloat(), previous.get().y.asFloat());
    return some(Vector2::lerp(before, now, game.InterpolationFactor()));
}

Option<Vector2> DetrixBind::vector2Interpolated(EntityRef entity, const EntityExtractor& extractor) {
    return vector2Interpolated(defaultGame(), entity, extractor);
}

Option<Vector2> DetrixBind::t2dPositionInterpolated(const DetrixGame& game, EntityRef entity) {
    return vector2Interpolated(game, entity, [](const Frame& f, EntityRef e) -> Option<FPVector2> {
        const Transform2D* transform = FrameExts::getTransform2D(f, e);
        return transform ? some(transform->position) : None;
    });
}

Option<Vector2> DetrixBind::t2dPositionInterpolated(EntityRef entity) {
    return t2dPositionInterpolated(defaultGame(), entity);
}

Vector2 DetrixBind::vector2Interpolated(const DetrixGame& game,
                                        const std::function<FPVector2(const Frame& frame)>& extractor) {
    const FPVector2 before = extractor(*game.Frames().PredictedPrevious), now = extractor(*game.Frames().Predicted);
    return Vector2::lerp({before.x.asFloat(), before.y.asFloat()}, {now.x.asFloat(), now.y.asFloat()},
                         game.InterpolationFactor());
}

Vector2 DetrixBind::vector2Interpolated(const std::function<FPVector2(const Frame& frame)>& extractor) {
    return vector2Interpolated(defaultGame(), extractor);
}

} // namespace game
