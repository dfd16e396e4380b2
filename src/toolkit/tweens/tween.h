#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "core/math/color.h"
#include "core/math/quaternion.h"
#include "core/math/vector.h"
#include "toolkit/tweens/eases.h"
#include "toolkit/tweens/timeline.h"

namespace vrk {

namespace detail {
/// Logs the warning and answers 0 for a negative duration.
float checkedTweenDuration(float duration);
std::string tweenText(const std::string& start, const std::string& end, float duration);
std::string opsText(const void* lerp, const void* diff);
} // namespace detail

template <class A = void>
class Tween;

/// An immutable description of a value moving from `start` to `end` over `duration` seconds along `ease`. Absolute
/// tweens yield the value; relative ones yield the change since the previous time, to be added to the target.
template <class A>
class Tween {
public:
    /// `y` is eased progress and may leave 0..1; the interpolations follow it.
    using Lerp = A (*)(const A& start, const A& end, float y);
    /// The change that leads from `a2` to `a1`.
    using Diff = A (*)(const A& a1, const A& a2);

    struct Ops {
        Lerp lerp = nullptr;
        Diff diff = nullptr;

        bool operator==(const Ops&) const = default;
        std::int32_t GetHashCode() const {
            return hashOf(reinterpret_cast<std::uintptr_t>(lerp)) * 397 ^
                   hashOf(reinterpret_cast<std::uintptr_t>(diff));
        }
        std::string ToString() const {
            return detail::opsText(reinterpret_cast<const void*>(lerp), reinterpret_cast<const void*>(diff));
        }
    };

    /// A negative duration is logged and becomes 0.
    Tween(A start, A end, bool isRelative, Ease ease, Ops ops, float duration)
        : start(std::move(start)),
          end(std::move(end)),
          isRelative(isRelative),
          ease(std::move(ease)),
          ops(ops),
          duration(detail::checkedTweenDuration(duration)) {}

    Lerp lerp() const { return ops.lerp; }
    Diff diff() const { return ops.diff; }

    /// The value of the curve at `time` seconds. A tween of length 0 stands at `end`.
    A evalAt(float time) const { return duration == 0 ? end : ops.lerp(start, end, ease(time / duration)); }

    /// What a move of the tween's clock yields: the value, or for a relative tween the change over the move. The
    /// previous time is clamped into the tween, so that the changes of a run add up to exactly end - start.
    A eval(float previousTimePassed, float timePassed, bool playingForwards) const {
        if (duration != 0) {
            A value = evalAt(within(timePassed));
            if (!isRelative) return value;
            return ops.diff(value, evalAt(within(previousTimePassed)));
        }
        if (playingForwards) return isRelative ? ops.diff(end, start) : end;
        return isRelative ? ops.diff(start, end) : start;
    }

    /// `time` clamped into [0, `duration`]. A timeline's relative times may pass the end by a rounding, and some
    /// eases (`circularIn`) give NaN just beyond 1.
    float within(float time) const { return time < 0 ? 0 : time > duration ? duration : time; }

    /// "Tween[from 0 to 1 over 0.5s]".
    std::string ToString() const { return detail::tweenText(toText(start), toText(end), duration); }

    const A start, end;
    const bool isRelative;
    const Ease ease;
    const Ops ops;
    const float duration;
};

template <class A>
using TweenPtr = std::shared_ptr<const Tween<A>>;

/// Puts `value` into `target`; a relative value is a change on top of the target's state (added; for rotations,
/// multiplied).
template <class A, class T>
using TweenMutator = std::function<void(const A& value, const T& target, bool isRelative)>;

/// The static companion: shorthands that need no value type.
template <>
class Tween<void> {
public:
    template <class A>
    static typename Tween<A>::Ops ops(typename Tween<A>::Lerp lerp, typename Tween<A>::Diff diff) {
        return {lerp, diff};
    }
    static std::shared_ptr<TweenCallback> callback(std::function<void(TweenCallback::Event)> callback) {
        return std::make_shared<TweenCallback>(std::move(callback));
    }
};

/// `Tweener<>`, the builders of tweeners on engine objects, is in builders.h.
template <class A = void, class T = void>
class Tweener;

/// Binds a tween to a target through a mutator; the element that stands on a timeline. It owns neither its tween
/// nor its target.
template <class A, class T>
class Tweener final : public TweenTimelineElement, public IApplyStateAt {
public:
    Tweener(TweenPtr<A> tween, T t, TweenMutator<A, T> changeState)
        : tween(std::move(tween)), t(std::move(t)), changeState(std::move(changeState)) {
        if (!this->tween) throw ArgumentNullException("tween");
    }

    float duration() const override { return tween->duration; }
    /// Relative tweens sit out moves that do not apply relative effects, as rewinds do.
    void setRelativeTimePassed(float previousTimePassed, float timePassed, bool playingForwards,
                               bool applyEffectsForRelativeTweens) override {
        if (applyEffectsForRelativeTweens || !tween->isRelative) {
            changeState(tween->eval(previousTimePassed, timePassed, playingForwards), t, tween->isRelative);
        }
    }
    bool asApplyStateAt(IApplyStateAt*& applyStateAt) override {
        applyStateAt = this;
        return true;
    }
    /// A relative tween has no state of its own to set.
    void applyStateAt(float time) override {
        if (!tween->isRelative) changeState(tween->evalAt(tween->within(time)), t, false);
    }
    std::string ToString() const {
        return "Tweener[" + std::string(tween->isRelative ? "relative " : "") + "on " + toText(t) + ", " +
               tween->ToString() + "]";
    }

    const TweenPtr<A> tween;
    const T t;
    const TweenMutator<A, T> changeState;
};

/// A getter and setter that stand as the target of a tweener.
template <class A>
class TweenFacade {
public:
    TweenFacade(std::function<A()> getter, std::function<void(A)> setter)
        : getter(std::move(getter)), setter(std::move(setter)) {}

    A value() const { return getter(); }
    void setValue(A value) const { setter(std::move(value)); }
    std::string ToString() const { return "TweenFacade"; }

    std::function<A()> getter;
    std::function<void(A)> setter;
};

struct TF {
    static constexpr std::string_view Prop = "value";
    template <class A>
    static TweenFacade<A> a(std::function<A()> getter, std::function<void(A)> setter) {
        return {std::move(getter), std::move(setter)};
    }
};

/// A type class of arithmetic over `N::Value`: static `add`, `subtract` (a1 - a2) and `multiply` (by a float).
template <class N>
concept TweenNumeric = requires(const typename N::Value& a, float y) {
    { N::add(a, a) } -> std::convertible_to<typename N::Value>;
    { N::subtract(a, a) } -> std::convertible_to<typename N::Value>;
    { N::multiply(a, y) } -> std::convertible_to<typename N::Value>;
};

/// The interpolations and differences of the value types. Every interpolation is unclamped.
struct TweenOps {
    static const Tween<float>::Ops float_;
    static const Tween<Vector2>::Ops vector2;
    static const Tween<Vector3>::Ops vector3;
    static const Tween<Quaternion>::Ops quaternion;
    static const Tween<Color>::Ops color;
    /// Interpolate as floats, then round: to the nearest (halves to even), down or up.
    static const Tween<int>::Ops intRounded, intFloored, intCeiled;

    /// Ops from a numeric type class: lerp is start + (end - start) * y.
    template <TweenNumeric N>
    static typename Tween<typename N::Value>::Ops fromNumeric() {
        using V = typename N::Value;
        return {[](const V& start, const V& end, float y) -> V {
                    return N::add(start, N::multiply(N::subtract(end, start), y));
                },
                [](const V& a1, const V& a2) -> V { return N::subtract(a1, a2); }};
    }

    template <class A>
    static TweenPtr<A> tween(const typename Tween<A>::Ops& ops, A start, A end, bool isRelative, Ease ease,
                             float duration) {
        return std::make_shared<const Tween<A>>(std::move(start), std::move(end), isRelative, std::move(ease), ops,
                                                duration);
    }
};

} // namespace vrk
