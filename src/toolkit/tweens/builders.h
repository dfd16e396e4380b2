#pragma once

#include "core/data/ref.h"
#include "toolkit/tweens/mutators.h"

namespace vrk {

template <class A, class T>
using TweenerPtr = std::shared_ptr<Tweener<A, T>>;

/// The static companion: ready tweeners on engine objects, in one call. Current values are read when the builder
/// is called. Only `tweenPositionRelative` on a transform, and the forms with `relative` set, are relative.
template <>
class Tweener<void, void> {
public:
    using TransformTweener = TweenerPtr<Vector3, Handle<Transform>>;
    using RectTweener = TweenerPtr<Vector2, Handle<RectTransform>>;

    template <class A, class T>
    static TweenerPtr<A, T> a(TweenPtr<A> tween, T target, TweenMutator<A, T> mutator) {
        return std::make_shared<Tweener<A, T>>(std::move(tween), std::move(target), std::move(mutator));
    }

    static TransformTweener tweenTransformVector(Handle<Transform> t, Vector3 start, Vector3 to, Ease ease,
                                                 float duration, TweenMutator<Vector3, Handle<Transform>> mutator,
                                                 bool relative = false);
    static RectTweener tweenRectTransformVector(Handle<RectTransform> t, Vector2 start, Vector2 to, Ease ease,
                                                float duration, TweenMutator<Vector2, Handle<RectTransform>> mutator);
    static TransformTweener tweenPosition(Handle<Transform> t, Vector3 start, Vector3 to, Ease ease, float duration,
                                          bool relative = false);
    /// From the current world position.
    static TransformTweener tweenPosition(Handle<Transform> t, Vector3 to, Ease ease, float duration);
    /// Moves by `to` from wherever the transform is.
    static TransformTweener tweenPositionRelative(Handle<Transform> t, Vector3 to, Ease ease, float duration);
    /// From that tweener's end to its end + `to`, on its transform.
    static TransformTweener tweenPositionRelative(const TransformTweener& tweener, Vector3 to, Ease ease,
                                                  float duration);
    static TransformTweener tweenLocalPosition(Handle<Transform> t, Vector3 start, Vector3 to, Ease ease,
                                               float duration);
    /// From `from` to the current local position.
    static TransformTweener tweenLocalPositionFrom(Handle<Transform> t, Vector3 from, Ease ease, float duration);
    static TransformTweener tweenScale(Handle<Transform> t, Vector3 from, Vector3 to, Ease ease, float duration);
    static TransformTweener tweenScaleFrom(Handle<Transform> t, Vector3 from, Ease ease, float duration);
    /// From the current local scale to `to`: absolute, whatever the name says.
    static TransformTweener tweenScaleRelative(Handle<Transform> t, Vector3 to, Ease ease, float duration);
    static TransformTweener tweenScaleMultiply(Handle<Transform> t, float multiplier, Ease ease, float duration);
    /// Euler angles in degrees.
    static TransformTweener tweenLocalRotation(Handle<Transform> t, Vector3 from, Vector3 to, Ease ease,
                                               float duration);
    static TweenerPtr<Color, Handle<Graphic>> tweenColor(Handle<Graphic> graphic, Color from, Color to, Ease ease,
                                                         float duration);
    static TweenerPtr<float, Handle<Graphic>> tweenColorAlpha(Handle<Graphic> graphic, float from, float to, Ease ease,
                                                              float duration);
    static TweenerPtr<Color, Handle<Shadow>> tweenColor(Handle<Shadow> shadow, Color from, Color to, Ease ease,
                                                        float duration);
    static TweenerPtr<float, Handle<Image>> tweenFillAmount(Handle<Image> image, float from, float to, Ease ease,
                                                            float duration);
    static RectTweener tweenAnchoredPosition(Handle<RectTransform> t, Vector2 start, Vector2 to, Ease ease,
                                             float duration);
    static RectTweener tweenAnchoredPosition(Handle<RectTransform> t, Vector2 to, Ease ease, float duration);
    /// From the current anchored position to current + `to`.
    static RectTweener tweenAnchoredPositionRelative(Handle<RectTransform> t, Vector2 to, Ease ease, float duration);
    static RectTweener tweenAnchoredPositionRelative(const RectTweener& tweener, Vector2 to, Ease ease, float duration);
    /// Path fractions from `from` to `to`, at constant speed.
    static TweenerPtr<float, Handle<Transform>> tweenTransformByPath(Handle<Transform> t, float from, float to,
                                                                     std::shared_ptr<const Vector3Path> path, Ease ease,
                                                                     float duration);

    /// Calls `setValue` with every value, relative or not.
    static TweenTimelineElementPtr tweenFloat(float from, float to, Ease ease, float duration,
                                              std::function<void(float)> setValue);
    /// Stores the value in the cell, or `add`(cell, value) when relative.
    template <class A>
    static TweenerPtr<A, Ref<A>> tweenValue(Ref<A> reference, TweenPtr<A> tween, A (*add)(const A&, const A&)) {
        return a<A, Ref<A>>(std::move(tween), std::move(reference),
                            [add](const A& value, const Ref<A>& cell, bool relative) {
                                cell.setValue(relative ? add(cell.value(), value) : value);
                            });
    }
};

} // namespace vrk
