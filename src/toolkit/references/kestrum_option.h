#pragma once

#include "core/data/duration.h"
#include "core/data/ref.h"
#include "core/fields/field_ref.h"
#include "core/math/color.h"
#include "core/math/key_code.h"
#include "core/values/either.h"
#include "platform/engine/scene/handle.h"
#include "platform/engine/scene/layers.h"
#include "toolkit/base.h"

namespace kestrum {
class AudioClip;
class Image;
class ParticleSystem;
class Rigidbody2D;
class SceneComponent;
class SceneNode;
class Sprite;
class SpriteRenderer;
class Text;
class Texture;
class TrailRenderer;
class Transform;
} // namespace kestrum

namespace vrk {

struct GraphicStyle;
class UIClickForwarder;

namespace options {

void logMissingReference(const std::type_info& handleType);
/// The stored form with the flag under its present name; none for a bare value.
Option<AssetNode> storedForm(const AssetNode& node);

} // namespace options

/// An optional field. A file gives the bare value, `~` for none, or the stored form `{_isSome: true, _value: 3}`.
template <class A>
class KestrumOption {
    bool isSome_ = false;
    A value_{};

public:
    QEL_FIELDS(storedAs(isSome_, "_isSome"), storedAs(value_, "_value"))

    KestrumOption() = default;
    KestrumOption(const Option<A>& value) : isSome_(value.isSome()), value_(value.unsafeGet()) {}

    /// A set flag with a handle that was never set logs an error and is none. A destroyed object counts as present.
    bool isSome() const {
        if constexpr (std::is_base_of_v<ObjectId, A>) {
            if (isSome_ && value_.isNull()) {
                options::logMissingReference(typeid(A));
                return false;
            }
        }
        return isSome_;
    }
    bool isNone() const { return !isSome(); }
    Option<A> value() const { return isSome() ? Option<A>(value_) : Option<A>(); }
    operator Option<A>() const { return value(); }
    void setValue(const Option<A>& value) { *this = value; }
    /// Good for as long as this field is.
    Ref<Option<A>> asRef() {
        return Ref<>::a([this] { return value(); }, [this](Option<A> value) { setValue(value); });
    }

    /// These two give what is stored, untested.
    const A& unsafeGet() const { return value_; }
    bool valueOut(A& a) const {
        a = value_;
        return isSome_;
    }

    bool operator==(const KestrumOption& other) const { return value() == other.value(); }
    std::string ToString() const { return toText(value()); }

    std::vector<std::string> blacklistedFields() const {
        return isSome() ? std::vector<std::string>() : std::vector<std::string>{"_value"};
    }
    /// For an inspector: whether to show the value, which is cleared if not.
    bool inspectValue() {
        if (!isSome_) value_ = A{};
        return isSome_;
    }

    void readField(const AssetNode& node, const FieldContext& context) {
        *this = {};
        if (node.isNull()) return;
        if (const auto stored = options::storedForm(node)) {
            FieldList list;
            describeFields(list);
            return readRecord(list.fields, stored.get(), context);
        }
        isSome_ = true;
        FieldRef::to(value_).read(node, context);
    }
};

/// A field that holds one of two kinds of value; `b` unless `_isA` is set.
template <class A, class B>
class KestrumEither {
    bool isA_ = false;
    A a_{};
    B b_{};

public:
    QEL_FIELDS(storedAs(isA_, "_isA"), a_, b_)

    KestrumEither() = default;
    KestrumEither(const Either<A, B>& either)
        : isA_(either.isLeft()), a_(either.leftValue().unsafeGet()), b_(either.rightValue().unsafeGet()) {}

    bool isA() const { return isA_; }
    bool isB() const { return !isA_; }
    Either<A, B> value() const { return isA_ ? Either<A, B>::Left(a_) : Either<A, B>::Right(b_); }

    std::vector<std::string> blacklistedFields() const { return {isA_ ? "b" : "a"}; }
    /// For an inspector: clears the side that is not selected.
    bool validate() {
        *this = value();
        return true;
    }
};

struct SpriteAndRenderer {
    Handle<Sprite> sprite;
    Handle<SpriteRenderer> renderer;
    QEL_FIELDS(sprite, renderer)
};

/// The name of a node tag.
struct Tag {
    std::string value;
    QEL_FIELDS(value)
};

using KestrumOptionBool = KestrumOption<bool>;
using KestrumOptionInt = KestrumOption<std::int32_t>;
using KestrumOptionUShort = KestrumOption<std::uint16_t>;
using KestrumOptionUInt = KestrumOption<std::uint32_t>;
using KestrumOptionULong = KestrumOption<std::uint64_t>;
using KestrumOptionFloat = KestrumOption<float>;
using KestrumOptionString = KestrumOption<std::string>;
using KestrumOptionByteArray = KestrumOption<std::vector<std::uint8_t>>;
using KestrumOptionUIntArray = KestrumOption<std::vector<std::uint32_t>>;
using KestrumOptionULongArray = KestrumOption<std::vector<std::uint64_t>>;
using KestrumOptionVector2 = KestrumOption<Vector2>;
using KestrumOptionVector3 = KestrumOption<Vector3>;
using KestrumOptionVector4 = KestrumOption<Vector4>;
using KestrumOptionColor = KestrumOption<Color>;
using KestrumOptionLayerMask = KestrumOption<LayerMask>;
using KestrumOptionKeyCode = KestrumOption<KeyCode>;
using KestrumOptionDuration = KestrumOption<Duration>;
using KestrumOptionTag = KestrumOption<Tag>;
using SpriteAndRendererOption = KestrumOption<SpriteAndRenderer>;
using SpritesAndRenderersOption = KestrumOption<std::vector<SpriteAndRenderer>>;
using KestrumOptionSceneNode = KestrumOption<Handle<SceneNode>>;
using KestrumOptionSceneNodes = KestrumOption<std::vector<Handle<SceneNode>>>;
using KestrumOptionSceneComponent = KestrumOption<Handle<SceneComponent>>;
using KestrumOptionSceneComponents = KestrumOption<std::vector<Handle<SceneComponent>>>;
using KestrumOptionTransform = KestrumOption<Handle<Transform>>;
using KestrumOptionRigidbody2D = KestrumOption<Handle<Rigidbody2D>>;
using KestrumOptionSprite = KestrumOption<Handle<Sprite>>;
using KestrumOptionTexture2D = KestrumOption<Handle<Texture>>;
using KestrumOptionAudioClip = KestrumOption<Handle<AudioClip>>;
using KestrumOptionParticleSystem = KestrumOption<Handle<ParticleSystem>>;
using KestrumOptionTrailRenderer = KestrumOption<Handle<TrailRenderer>>;
using KestrumOptionImage = KestrumOption<Handle<Image>>;
using KestrumOptionText = KestrumOption<Handle<Text>>;
using KestrumOptionGraphicStyle = KestrumOption<GraphicStyle>;
using KestrumOptionUIClickForwarder = KestrumOption<Handle<UIClickForwarder>>;

} // namespace vrk
