#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/fields/fields.h"
#include "core/math/curve.h"
#include "platform/engine/scene/component.h"
#include "toolkit/base.h"
#include "toolkit/tweens/eases.h"
#include "toolkit/tweens/serialization/invalidatable.h"

namespace kestrum {
class Texture;
template <class T>
class Owned;
} // namespace kestrum

namespace vrk {

/// The named eases; a family's base plus 0 for In, 1 for Out and 2 for InOut. Scene data stores the numbers.
enum class SimpleSerializedEase : std::uint16_t {
    Linear = 0,
    QuadIn = 10,
    QuadOut = 11,
    QuadInOut = 12,
    CubicIn = 20,
    CubicOut = 21,
    CubicInOut = 22,
    QuartIn = 30,
    QuartOut = 31,
    QuartInOut = 32,
    QuintIn = 40,
    QuintOut = 41,
    QuintInOut = 42,
    SineIn = 50,
    SineOut = 51,
    SineInOut = 52,
    CircularIn = 60,
    CircularOut = 61,
    CircularInOut = 62,
    ExpoIn = 70,
    ExpoOut = 71,
    ExpoInOut = 72,
    ElasticIn = 80,
    ElasticOut = 81,
    ElasticInOut = 82,
    BackIn = 90,
    BackOut = 91,
    BackInOut = 92,
    BounceIn = 100,
    BounceOut = 101,
    BounceInOut = 102,
};
QEL_ENUM_NAMES(SimpleSerializedEase, Linear, QuadIn, QuadOut, QuadInOut, CubicIn, CubicOut, CubicInOut, QuartIn,
               QuartOut, QuartInOut, QuintIn, QuintOut, QuintInOut, SineIn, SineOut, SineInOut, CircularIn, CircularOut,
               CircularInOut, ExpoIn, ExpoOut, ExpoInOut, ElasticIn, ElasticOut, ElasticInOut, BackIn, BackOut,
               BackInOut, BounceIn, BounceOut, BounceInOut)

namespace SimpleSerializedEase_ {
/// The ease of `Eases` of the same name; throws "Unknown ease {0}!" for a value outside the table.
Ease toEase(SimpleSerializedEase simple);
} // namespace SimpleSerializedEase_

/// A component that makes a custom ease, built once and kept until invalidated.
class ComplexSerializedEase : public SceneComponent, public Invalidatable {
public:
    const Ease& ease();
    void invalidate() override { ease_ = nullptr; }
    virtual std::string easeName() const = 0;
    std::string ToString() const override { return easeName(); }

protected:
    virtual Ease createEase() const = 0;

private:
    Ease ease_;
};

/// Evaluates a curve at the ease's input.
class Ease_AnimationCurve final : public ComplexSerializedEase {
public:
    AnimationCurve _curve = AnimationCurve::linear(0, 0, 1, 1);
    QEL_FIELDS(_curve)

    std::string easeName() const override { return "AnimationCurve"; }

private:
    Ease createEase() const override;
};

class Ease_Punch final : public ComplexSerializedEase {
public:
    int _vibrato = 10;
    float _elasticity = 1;
    QEL_FIELDS(_vibrato, _elasticity)

    /// "Punch(v: 10, e: 1)".
    std::string easeName() const override;

private:
    Ease createEase() const override;
};

/// An ease chosen in a scene file: one of the named eases, or a component that makes one. Files may write the name
/// alone (`_ease: QuadOut`). With nothing set it is `Linear`.
class SerializedEase final : public Invalidatable {
public:
    bool _isComplex = false;
    SimpleSerializedEase _simple = SimpleSerializedEase::Linear;
    Handle<ComplexSerializedEase> _complex;
    QEL_FIELDS(_isComplex, _simple, _complex)

    SerializedEase() = default;
    explicit SerializedEase(SimpleSerializedEase simple) : _simple(simple) {}
    explicit SerializedEase(Handle<ComplexSerializedEase> complex) : _isComplex(true), _complex(complex) {}
    /// A name, or the fields.
    void readField(const AssetNode& node, const FieldContext& context);

    /// Built on first read and kept. A complex ease whose component is gone throws.
    const Ease& ease();
    bool isSimple() const { return !_isComplex; }
    bool isComplex() const { return _isComplex; }
    /// Drops the kept ease, and the complex component's.
    void invalidate() override;
    /// The complex ease's name, "not set" when its component is gone, or the simple ease's name.
    std::string ToString() const;
    /// The field that validation skips: the one not in use.
    std::vector<std::string> blacklistedFields() const { return {_isComplex ? "_simple" : "_complex"}; }
    /// For editing tools, when the complex field changes: a simple ease forgets its component.
    void complexChanged();
    /// A 64 × 64 picture of the simple ease: grey lines at the levels of 0 and 1, the curve in green.
    Owned<Texture> _simplePreview() const;

private:
    Ease ease_;
};

} // namespace vrk
