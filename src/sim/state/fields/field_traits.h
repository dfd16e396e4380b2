#pragma once

#include "platform/lockstep/math/rng_session.h"
#include "platform/lockstep/physics/body.h"
#include "platform/lockstep/physics/settings.h"
#include "platform/lockstep/physics/transform.h"
#include "platform/lockstep/session/button.h"
#include "platform/lockstep/session/player_ref.h"
#include "sim/state/fields/flat_option.h"
#include "sim/state/fields/overlay.h"
#include "sim/values/layers.h"
#include "sim/values/path_weight_modifiers.h"
#include "sim/values/qguid.h"

// What the stream form, the hash and the dump need to know about a field's type.
namespace detrix {

/// The field list of a record.
template <class Record>
struct FieldsOf {
    static constexpr const char* names = Record::fieldNames;
    static decltype(auto) visit(auto& record, auto&& visitor) { return record.visitFields(visitor); }
};

// Records of lower layers. Binding every member makes it a compile error to add one there and forget it here.
#define DETRIX_FOREIGN_FIELDS(Record, ...)                          \
    struct FieldsOf<Record> {                                       \
        static constexpr const char* names = #__VA_ARGS__;          \
        static decltype(auto) visit(auto& record, auto&& visitor) { \
            auto& [__VA_ARGS__] = record;                           \
            return visitor(__VA_ARGS__);                            \
        }                                                           \
    }

// clang-format off
template <class Asset> DETRIX_FOREIGN_FIELDS(AssetRef<Asset>, id);
template <> DETRIX_FOREIGN_FIELDS(Button, frameUp, frameDown, frameCurrent);
template <> DETRIX_FOREIGN_FIELDS(DynamicBody, shape, velocity, angularVelocity, force, torque, inverseMass,
                                  inverseInertia, material, layer, enabled, isTrigger, padding);
template <> DETRIX_FOREIGN_FIELDS(DynamicShape, type, polygon, radius, extents);
template <> DETRIX_FOREIGN_FIELDS(Layer, layer);
template <> DETRIX_FOREIGN_FIELDS(PathWeightModifiers, enemy, friend_);
template <> DETRIX_FOREIGN_FIELDS(PhysicsSettings, gravity, solverIterations, defaultMaterial, ignoredLayers);
template <> DETRIX_FOREIGN_FIELDS(PlayerRef, slotPlusOne);
template <> DETRIX_FOREIGN_FIELDS(QGuid, mostSigBits, leastSigBits);
template <> DETRIX_FOREIGN_FIELDS(RNGSession, seed);
template <> DETRIX_FOREIGN_FIELDS(Transform2D, position, rotation);
// clang-format on
#undef DETRIX_FOREIGN_FIELDS

/// A number, flag, enumeration or vector.
template <class T>
concept PlainField = std::is_arithmetic_v<T> || std::is_enum_v<T> || std::same_as<T, FP> || std::same_as<T, FPVector2>;

/// How a record of a lower layer declares its padding.
template <class T>
concept PaddingField = std::is_array_v<T>;

template <class T>
concept ArrayField = requires(T& array) {
    array.begin();
    array.size();
};

template <ArrayField Array>
using ElementOf = std::remove_cvref_t<decltype(*std::declval<Array&>().begin())>;

template <class T>
concept PlainArrayField = ArrayField<T> && PlainField<ElementOf<T>>;

template <class T>
inline constexpr bool isFlatOption = false;
template <class T>
inline constexpr bool isFlatOption<FlatOption<T>> = true;

template <class T>
concept OverlayField = requires {
    typename T::Overlay;
};

/// The byte of a flag. In a view of an `Overlay` it may be part of another view's number, and so no valid `bool`.
inline uint8_t& flagByte(bool& flag) { return reinterpret_cast<uint8_t&>(flag); }
inline const uint8_t& flagByte(const bool& flag) { return reinterpret_cast<const uint8_t&>(flag); }

} // namespace detrix
