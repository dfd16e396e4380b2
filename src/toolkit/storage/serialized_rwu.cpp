/*
 * Builds binary serializers for engine values out of smaller ones, so the order of the parts
 * passed to `and_` sets the order of the fields in the data. Each is built on the first call and
 * kept in a function-local static reference, so later calls return the same object and leave the
 * lambdas unused.
 */
#include "toolkit/storage/serialized_rwu.h"

#include "core/data/byte_pair.h"
#include "core/exts/enum_utils.h"

namespace vrk::SerializedRWU {

using namespace SerializedRW;

const ISerializedRW<Vector2>& vector2() {
    static const auto& rw = immortal(and_(flt(), flt(), construct<Vector2>, &Vector2::x, &Vector2::y));
    return rw;
}

const ISerializedRW<Vector3>& vector3() {
    const auto join = [](Vector2 xy, float z) { return Vector3{xy.x, xy.y, z}; };
    static const auto& rw = immortal(and_(vector2(), flt(), join, &Vector3::xy, &Vector3::z));
    return rw;
}

const ISerializedRW<Url>& url() {
    static const auto& rw = immortal(str().mapNoFail(Url::a, &Url::url));
    return rw;
}

const ISerializedRW<TextureFormat>& textureFormat() {
    using Found = Either<std::string, TextureFormat>;
    // An unknown number becomes a `Left` with a message, so it is reported as a failure and not
    // cast to an enum value that has no name.
    const auto lookUp = [](std::int32_t number) {
        for (const TextureFormat known : EnumUtils::GetValues<TextureFormat>())
            if (static_cast<std::int32_t>(known) == number) return Found::Right(known);
        return Found::Left(format("Can't find texture format by {0}", number));
    };
    static const auto& rw =
        immortal(integer().map(lookUp, [](TextureFormat value) { return static_cast<std::int32_t>(value); }));
    return rw;
}

const ISerializedRW<Color32>& color32() {
    const auto join = [](BytePair rg, BytePair ba) { return Color32{rg.b1, rg.b2, ba.b1, ba.b2}; };
    const auto rg = [](Color32 color) { return BytePair{color.r, color.g}; };
    const auto ba = [](Color32 color) { return BytePair{color.b, color.a}; };
    static const auto& rw = immortal(and_(BytePair::rw(), BytePair::rw(), join, rg, ba));
    return rw;
}

} // namespace vrk::SerializedRWU
