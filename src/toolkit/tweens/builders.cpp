/*
 * Turns engine objects and end values into tweeners. The builders narrow down to `a`, which joins
 * a tween, a target and the mutator that writes the value to the target. Forms that take no start
 * or no end read the missing one from the object during the call, so the handle must be usable
 * then, and later movement does not shift the ends.
 */
#include "toolkit/tweens/builders.h"

#include "platform/engine/scene/transform.h"
#include "platform/engine/ui/graphics/image.h"
#include "platform/engine/ui/graphics/mesh_effect.h"
#include "platform/engine/ui/layout/rect_transform.h"

namespace vrk {
namespace {

using Builders = Tweener<>;

// Fixes the relative flag to false, so the ends are final values and not offsets. `A` is deduced
// from `start` and `end` alone, because `ops` has a dependent type that deduction can't see
// through; both ends must have exactly the same type.
template <class A>
TweenPtr<A> absolute(const typename Tween<A>::Ops& ops, A start, A end, Ease ease, float duration) {
    return TweenOps::tween(ops, start, end, false, std::move(ease), duration);
}

} // namespace

// The shared last step for position, scale and rotation, which differ just in the mutator they
// pass. The flag travels into the tween here; `tweenPosition` is the caller that can set it.
Builders::TransformTweener Builders::tweenTransformVector(Handle<Transform> t, Vector3 start, Vector3 to, Ease ease,
                                                          float duration,
                                                          TweenMutator<Vector3, Handle<Transform>> mutator,
                                                          bool relative) {
    return a(TweenOps::tween(TweenOps::vector3, start, to, relative, std::move(ease), duration), t, std::move(mutator));
}

// Has no relative flag, so relative moves of a rect have to be worked out as absolute ends before
// they get here.
Builders::RectTweener Builders::tweenRectTransformVector(Handle<RectTransform> t, Vector2 start, Vector2 to, Ease ease,
                                                         float duration,
                                                         TweenMutator<Vector2, Handle<RectTransform>> mutator) {
    return a(absolute(TweenOps::vector2, start, to, std::move(ease), duration), t, std::move(mutator));
}

Builders::TransformTweener Builders::tweenPosition(Handle<Transform> t, Vector3 start, Vector3 to, Ease ease,
                                                   float duration, bool relative) {
    return tweenTransformVector(t, start, to, std::move(ease), duration, TweenMutatorsU::position, relative);
}

Builders::TransformTweener Builders::tweenPosition(Handle<Transform> t, Vector3 to, Ease ease, float duration) {
    return tweenPosition(t, t->position(), to, std::move(ease), duration);
}

// Tweens an offset from zero and sets the flag, so the current position is not read. With `to` =
// (2, 0, 0) and a linear ease, the offset halfway is (1, 0, 0).
Builders::TransformTweener Builders::tweenPositionRelative(Handle<Transform> t, Vector3 to, Ease ease, float duration) {
    return tweenPosition(t, Vector3::zero, to, std::move(ease), duration, true);
}

// Chains by arithmetic and not by the flag: after a tween that ends at (1, 0, 0), `to` = (3, 0, 0)
// gives an absolute tween from (1, 0, 0) to (4, 0, 0). It can be built before the first one has
// played. The earlier end is taken as a world position, so that tweener must be an absolute one on
// position.
Builders::TransformTweener Builders::tweenPositionRelative(const TransformTweener& tweener, Vector3 to, Ease ease,
                                                           float duration) {
    const Vector3 end = tweener->tween->end;
    return tweenPosition(tweener->t, end, end + to, std::move(ease), duration);
}

Builders::TransformTweener Builders::tweenLocalPosition(Handle<Transform> t, Vector3 start, Vector3 to, Ease ease,
                                                        float duration) {
    return tweenTransformVector(t, start, to, std::move(ease), duration, TweenMutatorsU::localPosition);
}

// The present local position becomes the end, so call this while the object is at its resting
// place, before moving it to `from`.
Builders::TransformTweener Builders::tweenLocalPositionFrom(Handle<Transform> t, Vector3 from, Ease ease,
                                                            float duration) {
    return tweenLocalPosition(t, from, t->localPosition(), std::move(ease), duration);
}

Builders::TransformTweener Builders::tweenScale(Handle<Transform> t, Vector3 from, Vector3 to, Ease ease,
                                                float duration) {
    return tweenTransformVector(t, from, to, std::move(ease), duration, TweenMutatorsU::localScale);
}

// Reads the end now. If the scale has already been set to `from`, both ends are equal and nothing
// is seen to change.
Builders::TransformTweener Builders::tweenScaleFrom(Handle<Transform> t, Vector3 from, Ease ease, float duration) {
    return tweenScale(t, from, t->localScale(), std::move(ease), duration);
}

// From scale (2, 2, 2) with `to` = (3, 3, 3) the end is (3, 3, 3), not (5, 5, 5).
Builders::TransformTweener Builders::tweenScaleRelative(Handle<Transform> t, Vector3 to, Ease ease, float duration) {
    return tweenScale(t, t->localScale(), to, std::move(ease), duration);
}

// The scale is read once and used for both ends: (1, 2, 1) times 1.5 ends at (1.5, 3, 1.5). A
// second call while the first is playing multiplies the scale of that moment, so the results add
// up.
Builders::TransformTweener Builders::tweenScaleMultiply(Handle<Transform> t, float multiplier, Ease ease,
                                                        float duration) {
    const Vector3 current = t->localScale();
    return tweenScale(t, current, current * multiplier, std::move(ease), duration);
}

// The angles are tweened as plain vectors, not as rotations, so going from 350 to 10 turns back
// through 180 and does not take the short way over 360.
Builders::TransformTweener Builders::tweenLocalRotation(Handle<Transform> t, Vector3 from, Vector3 to, Ease ease,
                                                        float duration) {
    return tweenTransformVector(t, from, to, std::move(ease), duration, TweenMutatorsU::localEulerAngles);
}

TweenerPtr<Color, Handle<Graphic>> Builders::tweenColor(Handle<Graphic> graphic, Color from, Color to, Ease ease,
                                                        float duration) {
    return a<Color, Handle<Graphic>>(absolute(TweenOps::color, from, to, std::move(ease), duration), graphic,
                                     TweenMutatorsU::graphicColor);
}

TweenerPtr<float, Handle<Graphic>> Builders::tweenColorAlpha(Handle<Graphic> graphic, float from, float to, Ease ease,
                                                             float duration) {
    return a<float, Handle<Graphic>>(absolute(TweenOps::float_, from, to, std::move(ease), duration), graphic,
                                     TweenMutatorsU::graphicColorAlpha);
}

TweenerPtr<Color, Handle<Shadow>> Builders::tweenColor(Handle<Shadow> shadow, Color from, Color to, Ease ease,
                                                       float duration) {
    return a<Color, Handle<Shadow>>(absolute(TweenOps::color, from, to, std::move(ease), duration), shadow,
                                    TweenMutatorsU::shadowEffectColor);
}

TweenerPtr<float, Handle<Image>> Builders::tweenFillAmount(Handle<Image> image, float from, float to, Ease ease,
                                                           float duration) {
    return a<float, Handle<Image>>(absolute(TweenOps::float_, from, to, std::move(ease), duration), image,
                                   TweenMutatorsU::imageFillAmount);
}

Builders::RectTweener Builders::tweenAnchoredPosition(Handle<RectTransform> t, Vector2 start, Vector2 to, Ease ease,
                                                      float duration) {
    return tweenRectTransformVector(t, start, to, std::move(ease), duration, TweenMutatorsU::anchoredPosition);
}

Builders::RectTweener Builders::tweenAnchoredPosition(Handle<RectTransform> t, Vector2 to, Ease ease, float duration) {
    return tweenAnchoredPosition(t, t->anchoredPosition(), to, std::move(ease), duration);
}

// Unlike the transform form, this works out absolute ends at once: at (10, 0) with `to` = (0, 5)
// it runs to (10, 5).
Builders::RectTweener Builders::tweenAnchoredPositionRelative(Handle<RectTransform> t, Vector2 to, Ease ease,
                                                              float duration) {
    const Vector2 current = t->anchoredPosition();
    return tweenAnchoredPosition(t, current, current + to, std::move(ease), duration);
}

// Starts at the stored end of the other tweener, not at the rect's present position, so the two
// join without a jump when played in order.
Builders::RectTweener Builders::tweenAnchoredPositionRelative(const RectTweener& tweener, Vector2 to, Ease ease,
                                                              float duration) {
    const Vector2 end = tweener->tween->end;
    return tweenAnchoredPosition(tweener->t, end, end + to, std::move(ease), duration);
}

// The tweened value is the fraction, and the mutator made from `path` turns it into a place.
// Running from 1 to 0 travels the path backwards.
TweenerPtr<float, Handle<Transform>> Builders::tweenTransformByPath(Handle<Transform> t, float from, float to,
                                                                    std::shared_ptr<const Vector3Path> path, Ease ease,
                                                                    float duration) {
    return a<float, Handle<Transform>>(absolute(TweenOps::float_, from, to, std::move(ease), duration), t,
                                       TweenMutatorsU::path(std::move(path)));
}

// There is no object to write to, so a `Unit` stands in as the target and the callback does the
// work. `A` and `T` are spelled out because they can't be deduced from a lambda.
TweenTimelineElementPtr Builders::tweenFloat(float from, float to, Ease ease, float duration,
                                             std::function<void(float)> setValue) {
    return a<float, Unit>(absolute(TweenOps::float_, from, to, std::move(ease), duration), Unit(),
                          [setValue = std::move(setValue)](const float& value, const Unit&, bool) { setValue(value); });
}

} // namespace vrk
