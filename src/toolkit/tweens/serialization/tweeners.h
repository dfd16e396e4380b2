/*
 * Defines the tweeners that a scene file can describe. The three-parameter template holds the
 * editable values and builds the runtime tweeners; it gets arithmetic and a reader as constructor
 * arguments, and the conversion and the writer through virtual methods. The two-parameter form
 * fills those in for values that are tweened as they are, and the catalogue derives from it.
 * `elements` reads the current value of each filled target at build time, and the writer is handed
 * to the runtime tweeners for playback.
 */
#pragma once

#include <cstdint>
#include <vector>

#include "reactive/log/log.h"
#include "toolkit/tweens/mutators.h"
#include "toolkit/tweens/path/vector3_path.h"
#include "toolkit/tweens/serialization/global_tween_targets.h"
#include "toolkit/tweens/serialization/serialized_ease.h"
#include "toolkit/tweens/serialization/serialized_timeline.h"

namespace vrk {

/// The operations of the described tweeners that the tween core lacks.
struct SerializedTweenerOps {
    // A plain function pointer, so an operation can carry no state of its own.
    template <class A>
    using AddFn = A (*)(const A& a1, const A& a2);
    // A lambda fits here as long as it captures nothing, as the path tweener's does.
    template <class A, class Target>
    using ExtractFn = A (*)(const Target& target);

    /// Sums; colours per channel and unclamped, rotations as products.
    struct Add {
        static Color color(const Color& a1, const Color& a2) { return a1 + a2; }
        static float float_(const float& a1, const float& a2) { return a1 + a2; }
        static Vector2 vector2(const Vector2& a1, const Vector2& a2) { return a1 + a2; }
        static Vector3 vector3(const Vector3& a1, const Vector3& a2) { return a1 + a2; }
        // Order matters, as rotations do not commute: `elements` passes the target's current
        // rotation as `a1` and the offset as `a2`.
        static Quaternion quaternion(const Quaternion& a1, const Quaternion& a2) { return a1 * a2; }
    };

    /// Readers of the current values, under the names of the mutators that write them.
    struct Extract {
        // The target goes unused; the parameter is there so that the signature fits `ExtractFn`.
        static Color globalFogColor(const Handle<GlobalTweenTargets>& target);
        static float globalFogDensity(const Handle<GlobalTweenTargets>& target);
        static Color graphicColor(const Handle<Graphic>& target);
        static float canvasGroupAlpha(const Handle<CanvasGroup>& target);
        static float graphicColorAlpha(const Handle<Graphic>& target);
        static float imageFillAmount(const Handle<Image>& target);
        static Color lightColor(const Handle<Light>& target);
        static float lightIntensity(const Handle<Light>& target);
        static Vector2 anchoredPosition(const Handle<RectTransform>& target);
        /// The colour of the first material.
        static Color rendererTint(const Handle<Renderer>& target);
        static Color shadowEffectColor(const Handle<Shadow>& target);
        static Color spriteRendererColor(const Handle<SpriteRenderer>& target);
        static Color textColor(const Handle<Text>& target);
        static Color glyphorColor(const Handle<Text>& target);
        static Vector3 localEulerAngles(const Handle<Transform>& target);
        static Vector3 localPosition(const Handle<Transform>& target);
        static Vector3 localScale(const Handle<Transform>& target);
        static Vector3 position(const Handle<Transform>& target);
        static Quaternion rotation(const Handle<Transform>& target);
    };
};

/// The values that new components start with.
struct Defaults {
    static constexpr float float_ = 0, alpha = 1;
    static constexpr Color color{1, 1, 1, 1};
    static constexpr Vector2 vector2{0, 0};
    static constexpr Vector3 vector3{0, 0, 0};
};

// The primary template is never defined. Three specializations carry the code: the empty list is
// the common base, three arguments add the fields and the building, and two arguments are the
// shorthand for equal source and destination types.
template <class... Params>
class SerializedTweener;

/// A tween described in a scene file: what to animate, from which value to which, over how long, with which ease,
/// on which targets. It turns into one runtime tweener per target when its timeline is built.
template <>
class SerializedTweener<> : public SerializedTweenTimelineElement {
public:
    /// Kept in scene data by number.
    enum class Mode : std::int32_t {
        // Start and end are the values themselves; what the target holds does not enter into them.
        Absolute = 0,
        /// Moves the target by end - start from wherever it is while playing; takes no part in set states.
        Relative = 1,
        /// Start and end are offsets from what the target held when the timeline was built.
        RelativeFromCreation = 2,
    };
    QEL_NESTED_ENUM_NAMES(Mode, Absolute, Relative, RelativeFromCreation)

protected:
    [[gnu::cold]] void logEmptySlot(std::size_t index) const;
    [[noreturn, gnu::cold]] static void failMode(Mode mode);
};

/// Editor values are `Source`, tweened as `Destination` on `Target`s.
template <class Source, class Destination, class Target>
class SerializedTweener<Source, Destination, Target> : public SerializedTweener<> {
public:
    // Under this default, start and end values of zero leave a target where it is, since both ends
    // equal its current value.
    Mode _mode = Mode::RelativeFromCreation;
    // Kept in the editable form and converted at each build, so a rotation stays in readable
    // angles here.
    Source _start, _end;
    /// Seconds.
    float _duration = 1;
    // Caches its function: after a change to it, `invalidate` must run before the next build.
    SerializedEase _ease;
    // Starts with one empty slot to fill in. If it stays empty, building logs an error for it and
    // makes no tweener.
    std::vector<Target> _targets{Target()};
    QEL_FIELDS(_mode, _start, _end, _duration, _ease, _targets)

    float duration() override { return _duration; }
    /// One tweener per target, in order; an empty slot is left out with an error.
    std::vector<TweenTimelineElementPtr> elements() override {
        std::vector<TweenTimelineElementPtr> built;
        // Absolute and relative tweens do not depend on the target, so one tween serves all
        // targets of this build. It is made at the first filled slot, so a list of empty slots
        // never asks for the ease.
        TweenPtr<Destination> shared;
        // Fetched once, before the loop, and so also when there are no targets; an override has to
        // be ready for that.
        const auto mutate = mutator();
        for (std::size_t i = 0; i < _targets.size(); ++i) {
            const Target& target = _targets[i];
            if (!target) {
                logEmptySlot(i);
                continue;
            }
            // Read at build time, not when playback starts. Changes to the target between the two
            // do not move the ends of a `RelativeFromCreation` tween.
            const Destination current = extract(target);
            TweenPtr<Destination> tween;
            switch (_mode) {
                case Mode::RelativeFromCreation:
                    // The offsets become fixed end points here, so the tween itself is not
                    // relative: a target at 5 with start 0 and end 2 goes from 5 to 7. Targets may
                    // hold different values, hence one tween for each.
                    tween = make(add(current, convert(_start)), add(current, convert(_end)), false);
                    break;
                case Mode::Absolute:
                case Mode::Relative:
                    // With start 0 and end 2, `Absolute` plays the values 0 to 2, while `Relative`
                    // passes the same ends with the flag set and stands for a move by 2.
                    if (!shared) shared = make(convert(_start), convert(_end), _mode == Mode::Relative);
                    tween = shared;
                    break;
                // Does not return, so `tween` is set whenever the line after the switch is
                // reached.
                default: failMode(_mode);
            }
            // Moves the local pointer; `shared` keeps its own reference for the next target.
            built.push_back(std::make_shared<Tweener<Destination, Target>>(std::move(tween), target, mutate));
        }
        return built;
    }
    // Tweeners are built afresh by each call of `elements`, so the ease is all that is kept at
    // this level. A derived class that keeps more has to override this and call it as well, as
    // `Path_Transfrom_Position` does.
    void invalidate() override { _ease.invalidate(); }
    /// "0 to 1 over 2s with Linear on 3 targets".
    std::string ToString() const override {
        std::string value;
        switch (_mode) {
            // Shows the distance, since that is what counts in this mode: 1 to 3 prints as 2. The
            // difference is taken on converted values, so for `Transform_Rotation` it is a
            // quaternion.
            case Mode::Relative: value = toText(ops.diff(convert(_end), convert(_start))); break;
            case Mode::RelativeFromCreation: value = format("current + ({0} to {1})", _start, _end); break;
            // Takes in unknown numbers as well as `Absolute`. Throwing here would break the error
            // messages that format the tweener.
            default: value = format("{0} to {1}", _start, _end); break;
        }
        return format("{0} over {1}s with {2} on {3} targets", value, _duration, _ease.ToString(), _targets.size());
    }

    // Gives the writer that applies a tweened value to a target; `elements` copies it into each
    // tweener it builds.
    virtual TweenMutator<Destination, Target> mutator() = 0;
    // Used for both ends when building, and by `ToString` in relative mode, so it should depend on
    // nothing but its argument.
    virtual Destination convert(const Source& value) const = 0;

    // Set by the constructor of the concrete type and not part of the scene data. Being const,
    // these three also rule out assigning one tweener to another.
    const typename Tween<Destination>::Ops ops;
    const SerializedTweenerOps::AddFn<Destination> add;
    const SerializedTweenerOps::ExtractFn<Destination, Target> extract;

protected:
    // One default fills both ends, so a new component starts with equal start and end.
    SerializedTweener(typename Tween<Destination>::Ops ops, SerializedTweenerOps::AddFn<Destination> add,
                      SerializedTweenerOps::ExtractFn<Destination, Target> extract, Source defaultValue)
        : _start(defaultValue), _end(defaultValue), ops(ops), add(add), extract(extract) {}

private:
    TweenPtr<Destination> make(Destination start, Destination end, bool relative) {
        // The duration is read anew at each build, but the ease comes from its cache. A complex
        // ease without its component throws here, which ends the whole build and not just one
        // target.
        return TweenOps::tween(ops, std::move(start), std::move(end), relative, _ease.ease(), _duration);
    }
};

/// The common form: editor values are what is tweened.
template <class Value, class Target>
class SerializedTweener<Value, Target> : public SerializedTweener<Value, Value, Target> {
public:
    using Mutator = void (*)(const Value&, const Target&, bool);

    // The stored function pointer converts to a `TweenMutator`; it has no state, so there is
    // nothing to invalidate.
    TweenMutator<Value, Target> mutator() override { return mutator_; }
    Value convert(const Value& value) const override { return value; }

protected:
    SerializedTweener(typename Tween<Value>::Ops ops, SerializedTweenerOps::AddFn<Value> add,
                      SerializedTweenerOps::ExtractFn<Value, Target> extract, Mutator mutator, Value defaultValue)
        : SerializedTweener<Value, Value, Target>(ops, add, extract, defaultValue), mutator_(mutator) {}

private:
    Mutator mutator_;
};

// The catalogue. Each passes the operations of its row to the base.
#define VRK_SERIALIZED_TWEENER(Name, Value, Target, OpsField, AddField, Accessor, Mutators, DefaultValue)     \
    class Name final : public SerializedTweener<Value, Handle<Target>> {                                      \
    public:                                                                                                   \
        Name()                                                                                                \
            : SerializedTweener(TweenOps::OpsField, SerializedTweenerOps::Add::AddField,                      \
                                SerializedTweenerOps::Extract::Accessor, Mutators::Accessor, DefaultValue) {} \
    }

// The accessor name is used twice, for the reader in `Extract` and for the writer in the mutators
// class. A new row therefore needs a function of that name in both, with matching value and target
// types.
VRK_SERIALIZED_TWEENER(CanvasGroup_Alpha, float, CanvasGroup, float_, float_, canvasGroupAlpha, TweenMutatorsU,
                       Defaults::float_);
// The fog rows name `GlobalTweenTargets` as their mutators class, because its functions accept a
// handle where those of `TweenMutatorsU` take a `Unit`.
VRK_SERIALIZED_TWEENER(Global_FogColor, Color, GlobalTweenTargets, color, color, globalFogColor, GlobalTweenTargets,
                       Defaults::color);
VRK_SERIALIZED_TWEENER(Global_FogDensity, float, GlobalTweenTargets, float_, float_, globalFogDensity,
                       GlobalTweenTargets, Defaults::float_);
VRK_SERIALIZED_TWEENER(Graphic_Color, Color, Graphic, color, color, graphicColor, TweenMutatorsU, Defaults::color);
VRK_SERIALIZED_TWEENER(Graphic_ColorAlpha, float, Graphic, float_, float_, graphicColorAlpha, TweenMutatorsU,
                       Defaults::alpha);
VRK_SERIALIZED_TWEENER(Image_FillAmount, float, Image, float_, float_, imageFillAmount, TweenMutatorsU,
                       Defaults::float_);
VRK_SERIALIZED_TWEENER(Light_Color, Color, Light, color, color, lightColor, TweenMutatorsU, Defaults::color);
VRK_SERIALIZED_TWEENER(Light_Intensity, float, Light, float_, float_, lightIntensity, TweenMutatorsU, Defaults::float_);
VRK_SERIALIZED_TWEENER(RectTransform_AnchoredPosition, Vector2, RectTransform, vector2, vector2, anchoredPosition,
                       TweenMutatorsU, Defaults::vector2);
VRK_SERIALIZED_TWEENER(Renderer_Tint, Color, Renderer, color, color, rendererTint, TweenMutatorsU, Defaults::color);
VRK_SERIALIZED_TWEENER(Shadow_EffectColor, Color, Shadow, color, color, shadowEffectColor, TweenMutatorsU,
                       Defaults::color);
VRK_SERIALIZED_TWEENER(SpriteRenderer_Color, Color, SpriteRenderer, color, color, spriteRendererColor, TweenMutatorsU,
                       Defaults::color);
// Reads the same colour as `Text_Color` below but writes through a mutator of its own.
VRK_SERIALIZED_TWEENER(Glyphor_Color, Color, Text, color, color, glyphorColor, TweenMutatorsU, Defaults::color);
VRK_SERIALIZED_TWEENER(Text_Color, Color, Text, color, color, textColor, TweenMutatorsU, Defaults::color);
// Angles are handled as a plain vector here, so 0 and 360 remain different ends.
// `Transform_Rotation` turns both into the same orientation.
VRK_SERIALIZED_TWEENER(Transform_LocalEulerAngles, Vector3, Transform, vector3, vector3, localEulerAngles,
                       TweenMutatorsU, Defaults::vector3);
VRK_SERIALIZED_TWEENER(Transform_LocalPosition, Vector3, Transform, vector3, vector3, localPosition, TweenMutatorsU,
                       Defaults::vector3);
VRK_SERIALIZED_TWEENER(Transform_LocalScale, Vector3, Transform, vector3, vector3, localScale, TweenMutatorsU,
                       Defaults::vector3);
VRK_SERIALIZED_TWEENER(Transform_Position, Vector3, Transform, vector3, vector3, position, TweenMutatorsU,
                       Defaults::vector3);

#undef VRK_SERIALIZED_TWEENER

/// Euler angles in degrees in the file, tweened as a rotation.
class Transform_Rotation final : public SerializedTweener<Vector3, Quaternion, Handle<Transform>> {
public:
    Transform_Rotation()
        : SerializedTweener(TweenOps::quaternion, SerializedTweenerOps::Add::quaternion,
                            SerializedTweenerOps::Extract::rotation, Defaults::vector3) {}

    TweenMutator<Quaternion, Handle<Transform>> mutator() override { return TweenMutatorsU::rotation; }
    // In `RelativeFromCreation` the result is multiplied onto the current rotation; the angles
    // themselves are not added.
    Quaternion convert(const Vector3& value) const override { return Quaternion::euler(value); }
};

/// Moves its targets along a path, by fractions of it. Its reader always gives 0, so `RelativeFromCreation` acts
/// as `Absolute`.
class Path_Transfrom_Position final : public SerializedTweener<float, float, Handle<Transform>> {
    using Base = SerializedTweener<float, float, Handle<Transform>>;

public:
    // Must be set before `mutator` is called; `elements` checks it first. `invalidate` is passed
    // on to it.
    Handle<Vector3PathBehaviour> pathBehaviour;
    QEL_DERIVED_FIELDS(Base, pathBehaviour)

    Path_Transfrom_Position()
        : SerializedTweener(
              TweenOps::float_, SerializedTweenerOps::Add::float_, [](const Handle<Transform>&) { return 0.f; },
              Defaults::float_) {}

    /// Nothing, with an error, without a path.
    std::vector<TweenTimelineElementPtr> elements() override;
    /// Built once from the path and kept.
    TweenMutator<float, Handle<Transform>> mutator() override;
    float convert(const float& value) const override { return value; }
    void invalidate() override;

private:
    // Empty until `mutator` first runs, and again after `invalidate`.
    TweenMutator<float, Handle<Transform>> _mutator;
};

} // namespace vrk
