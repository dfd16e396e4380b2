/*
 * Offers shared serializers for engine values by reference, and builds tuple serializers by value
 * from the serializers of the parts.
 */
#pragma once

#include "core/binary/serialized_rw.h"
#include "core/data/url.h"
#include "core/math/color.h"
#include "core/math/vector.h"
#include "core/values/tpl.h"
#include "platform/engine/render/assets/texture.h"
#include "toolkit/base.h"

/// Binary forms of the engine's values.
namespace vrk::SerializedRWU {

const ISerializedRW<Vector2>& vector2();
const ISerializedRW<Vector3>& vector3();
const ISerializedRW<Url>& url();
const ISerializedRW<TextureFormat>& textureFormat();
const ISerializedRW<Color32>& color32();

// The parts go to `and_` in argument order, which must match `_1` and `_2`. Swapping the arguments
// changes the layout, even when both types are the same size.
template <class A, class B>
ISerializedRW<Tpl<A, B>> tpl(ISerializedRW<A> aRW, ISerializedRW<B> bRW) {
    using Pair = Tpl<A, B>;
    return SerializedRW::and_(aRW, bRW, SerializedRW::construct<Pair>, &Pair::_1, &Pair::_2);
}

template <class A, class B, class C>
ISerializedRW<Tpl<A, B, C>> tpl(ISerializedRW<A> aRW, ISerializedRW<B> bRW, ISerializedRW<C> cRW) {
    using Triple = Tpl<A, B, C>;
    return SerializedRW::and_(aRW, bRW, cRW, SerializedRW::construct<Triple>, &Triple::_1, &Triple::_2, &Triple::_3);
}

} // namespace vrk::SerializedRWU
