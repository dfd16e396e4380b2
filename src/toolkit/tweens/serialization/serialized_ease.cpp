/*
 * Turns the ease chosen in scene data into a callable `Ease`. A named ease goes through a switch
 * to a function of `Eases`, a custom one through its component's `createEase`. The component and
 * the `SerializedEase` that refers to it both keep the result, so both have to be cleared before
 * changed values are seen. The preview texture is drawn from the named ease alone.
 */
#include "toolkit/tweens/serialization/serialized_ease.h"

#include "core/fields/codecs.h"
#include "platform/engine/render/assets/texture.h"
#include "toolkit/nodes/graphic_exts.h"

namespace vrk {
namespace {

// A set handle is not enough: a component that reports itself doomed counts as missing, so
// `ToString` shows "not set" for it and `invalidate` passes it by.
bool live(const Handle<ComplexSerializedEase>& complex) { return complex && !complex->isDoomed(); }

} // namespace

namespace SimpleSerializedEase_ {

Ease toEase(SimpleSerializedEase simple) {
    using S = SimpleSerializedEase;
    // There is no default label, so a compiler that warns about unhandled enumerators can point
    // out a new name without a case. A number outside the enumeration, such as 13, falls past the
    // switch to `fail`.
    switch (simple) {
        case S::Linear: return Eases::linear;
        case S::QuadIn: return Eases::quadIn;
        case S::QuadOut: return Eases::quadOut;
        case S::QuadInOut: return Eases::quadInOut;
        case S::CubicIn: return Eases::cubicIn;
        case S::CubicOut: return Eases::cubicOut;
        case S::CubicInOut: return Eases::cubicInOut;
        case S::QuartIn: return Eases::quartIn;
        case S::QuartOut: return Eases::quartOut;
        case S::QuartInOut: return Eases::quartInOut;
        case S::QuintIn: return Eases::quintIn;
        case S::QuintOut: return Eases::quintOut;
        case S::QuintInOut: return Eases::quintInOut;
        case S::SineIn: return Eases::sineIn;
        case S::SineOut: return Eases::sineOut;
        case S::SineInOut: return Eases::sineInOut;
        case S::CircularIn: return Eases::circularIn;
        case S::CircularOut: return Eases::circularOut;
        case S::CircularInOut: return Eases::circularInOut;
        case S::ExpoIn: return Eases::expoIn;
        case S::ExpoOut: return Eases::expoOut;
        case S::ExpoInOut: return Eases::expoInOut;
        case S::ElasticIn: return Eases::elasticIn;
        case S::ElasticOut: return Eases::elasticOut;
        case S::ElasticInOut: return Eases::elasticInOut;
        case S::BackIn: return Eases::backIn;
        case S::BackOut: return Eases::backOut;
        case S::BackInOut: return Eases::backInOut;
        case S::BounceIn: return Eases::bounceIn;
        case S::BounceOut: return Eases::bounceOut;
        case S::BounceInOut: return Eases::bounceInOut;
    }
    fail("Unknown ease {0}!", static_cast<int>(simple));
}

} // namespace SimpleSerializedEase_

const Ease& ComplexSerializedEase::ease() {
    // An empty `Ease` means not built yet. The result refers to the kept member, so a later
    // `invalidate` empties it for a caller that still holds the reference.
    if (!ease_) ease_ = createEase();
    return ease_;
}

Ease Ease_AnimationCurve::createEase() const {
    // The curve is copied into the function, which therefore does not depend on this component
    // staying alive; edits to `_curve` show after `invalidate`.
    return [curve = _curve](float x) { return curve.evaluate(x); };
}

std::string Ease_Punch::easeName() const { return format("Punch(v: {0}, e: {1})", _vibrato, _elasticity); }

Ease Ease_Punch::createEase() const { return Eases::punch(_vibrato, _elasticity); }

void SerializedEase::readField(const AssetNode& node, const FieldContext& context) {
    // A scalar is the short form. It replaces the whole object, so an earlier component choice and
    // the kept ease go with it.
    if (!node.isScalar()) return readRecord(FieldRef::to(*this).parts(), node, context);
    *this = SerializedEase(readAsset<SimpleSerializedEase>(node, context));
}

const Ease& SerializedEase::ease() {
    // This is a second copy of a complex ease: invalidating the component alone leaves the old
    // function here.
    if (!ease_) ease_ = _isComplex ? _complex->ease() : SimpleSerializedEase_::toEase(_simple);
    return ease_;
}

void SerializedEase::invalidate() {
    ease_ = nullptr;
    if (live(_complex)) _complex->invalidate();
}

std::string SerializedEase::ToString() const {
    if (_isComplex) return live(_complex) ? _complex->easeName() : "not set";
    return toText(_simple);
}

void SerializedEase::complexChanged() {
    if (!_isComplex) _complex = nullptr;
}

Owned<Texture> SerializedEase::_simplePreview() const {
    constexpr int width = 64, height = 64;
    Owned<Texture> texture = create<Texture>(width, height);
    Texture2DExts::fill(*texture, Color::black);
    // Goes past `ease()`, so the preview neither fills the kept ease nor depends on `_isComplex`.
    const Ease ease = SimpleSerializedEase_::toEase(_simple);
    for (int x = 0; x < width; ++x) {
        // Samples run from 0 to 63/64; the value at exactly 1 is not drawn.
        const float v = ease(static_cast<float>(x) / width);
        texture->setPixel(x, static_cast<int>(height * 0.25f), Color::gray);
        texture->setPixel(x, static_cast<int>(height * 0.75f), Color::gray);
        // The range 0 to 1 takes the middle half of the height, which leaves room for overshoot: 0
        // lands on row 16, 1 on row 48 and 1.25 on row 56.
        const int y0 = static_cast<int>(v * height * 0.5f + height * 0.25f);
        for (int dx = 0; dx < 2; ++dx) {
            for (int dy = 0; dy < 2; ++dy) {
                if (x + dx < width && y0 + dy < height) texture->setPixel(x + dx, y0 + dy, Color::green);
            }
        }
    }
    return texture;
}

} // namespace vrk
