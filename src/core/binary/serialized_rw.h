#pragma once

#include <algorithm>
#include <optional>
#include <tuple>
#include <vector>

#include "core/binary/serializer.h"
#include "core/values/key_value_pair.h"

namespace qel::lib {
class DateTime;
class Guid;
class Uri;
} // namespace qel::lib

namespace qel::lib::inline serialization {
namespace rws {

/// `field` counts from 1.
std::string fieldFailed(std::size_t fieldCount, std::size_t field, const std::string& error);
/// For the exception that is being handled; a `step` beyond the fields is the mapper.
std::string caughtInRecord(std::size_t fieldCount, int startIndex, std::size_t step);

inline constexpr std::uint8_t noneTag = 'n', someTag = 's', leftTag = 'l', rightTag = 'r';
const ByteRope& tagRope(std::uint8_t tag);
/// Whether the tag at `startIndex` says "some".
Either<std::string, bool> readOptionTag(ByteSpan bytes, int startIndex);
/// Whether the tag at `startIndex` says "right".
Either<std::string, bool> readEitherTag(ByteSpan bytes, int startIndex);

template <class B, class A, class Wrap>
ReadResult<B> readAfterTag(const IDeserializer<A>& reader, ByteSpan bytes, int tagIndex, Wrap wrap) {
    auto inner = reader.deserialize(bytes, tagIndex + 1);
    if (inner.isLeft()) return ReadResult<B>::Left(inner.unsafeGetLeft());
    auto info = takeRight(inner);
    return readSuccess<B>(wrap(std::move(info.value)), info.bytesRead + 1);
}

/// Where a record's reading stands.
struct RecordCursor {
    ByteSpan bytes;
    int startIndex = 0;
    std::size_t fieldCount = 0;
    int bytesRead = 0;
    std::size_t step = 1;
};

template <class B, class Finish>
ReadResult<B> readFields(RecordCursor& cursor, const Finish& finish) {
    return readSuccess<B>(finish(), cursor.bytesRead);
}

template <class B, class Finish, class A, class... Rest>
ReadResult<B> readFields(RecordCursor& cursor, const Finish& finish, const ISerializedRW<A>& rw, const Rest&... rest) {
    auto field = rw.deserialize(cursor.bytes, cursor.startIndex + cursor.bytesRead);
    if (field.isLeft()) return ReadResult<B>::Left(fieldFailed(cursor.fieldCount, cursor.step, field.unsafeGetLeft()));
    cursor.bytesRead += field.unsafeGetRight().bytesRead;
    ++cursor.step;
    const auto withField = [&](auto&&... later) { return finish(takeRight(field).value, std::move(later)...); };
    return readFields<B>(cursor, withField, rest...);
}

template <class Mapper, class... As>
auto recordReader(Mapper mapper, ISerializedRW<As>... rws) {
    using B = HeldResult<Mapper, As...>;
    return IDeserializer<B>([mapper, rws...](ByteSpan bytes, int startIndex) {
        RecordCursor cursor{bytes, startIndex, sizeof...(As)};
        try {
            return readFields<B>(cursor, mapper, rws...);
        } catch (...) {
            return ReadResult<B>::Left(caughtInRecord(sizeof...(As), startIndex, cursor.step));
        }
    });
}

template <class Arguments, std::size_t... field>
auto AndRW(const Arguments& arguments, std::index_sequence<field...>) {
    constexpr auto count = sizeof...(field);
    const auto reader = recordReader(std::get<count>(arguments), std::get<field>(arguments)...);
    using B = decltype(reader.deserialize({}).unsafeGetRight().value);
    const ISerializer<B> writer([arguments](const B& record) {
        ByteRope rope;
        ((rope += std::get<field>(arguments).serialize(std::invoke(std::get<count + 1 + field>(arguments), record))),
         ...);
        return rope;
    });
    return ISerializedRW<B>(writer, reader);
}

/// Reads a count and that many elements. `begin` gets the room that is safe to reserve; `readElement` reads at an
/// index and returns the bytes taken; `end` builds the result.
Either<std::string, int> readCollection(ByteSpan bytes, int startIndex, const std::function<void(int)>& begin,
                                        const std::function<Either<std::string, int>(int)>& readElement,
                                        const std::function<void()>& end);

} // namespace rws

/// Numbers are little-endian, and nothing is tagged or padded unless said.
namespace SerializedRW {

/// The length of the UTF-8 bytes, then those. Invalid UTF-8 reads as U+FFFD.
const ISerializedRW<std::string>& str();
const ISerializedRW<std::int32_t>& integer();
const ISerializedRW<std::uint8_t>& byte_();
/// The length, then the bytes.
const ISerializedRW<Bytes>& byteArray();
const ISerializedRW<std::uint32_t>& uInteger();
const ISerializedRW<std::uint64_t>& uLong();
const ISerializedRW<std::uint16_t>& uShort();
/// Any byte but 0 reads as true.
const ISerializedRW<bool>& boolean();
const ISerializedRW<float>& flt();
const ISerializedRW<std::int64_t>& lng();
/// Ticks and kind in 64 bits.
const ISerializedRW<DateTime>& dateTime();
/// Milliseconds since 1970; reads as UTC.
const ISerializedRW<DateTime>& dateTimeMillisTimestamp();
const ISerializedRW<Uri>& uri();
const ISerializedRW<Guid>& guid();

template <class A>
ISerializedRW<A> a(ISerializer<A> serializer, IDeserializer<A> deserializer) {
    return {std::move(serializer), std::move(deserializer)};
}

/// Unguarded: what `deserialize` throws reaches the caller.
template <class A>
ISerializedRW<A> lambda(Serialize<A> serialize, Deserialize<A> deserialize) {
    return {std::move(serialize), std::move(deserialize)};
}

/// A record: the serializers of its fields, the function that builds it from them, then a getter or a pointer to a
/// member for each field.
template <class... Arguments>
auto and_(Arguments... arguments) {
    static_assert(sizeof...(Arguments) >= 5 && sizeof...(Arguments) % 2 == 1);
    return rws::AndRW(std::tuple(std::move(arguments)...), std::make_index_sequence<sizeof...(Arguments) / 2>());
}

/// For `and_`: builds a `B` from its fields in order.
template <class B>
inline constexpr auto construct = [](auto... fields) { return B{std::move(fields)...}; };

/// One part for each of `metas`. `serialize(a, meta)` writes a part; `deserialize(data, offset, meta, current)` returns
/// the next accumulated value and the bytes of that part alone.
template <class Metas, class A, class SerializeAggregate, class DeserializeAggregate>
ISerializedRW<A> aggregate(Metas metas, A startingValue, SerializeAggregate serialize,
                           DeserializeAggregate deserialize) {
    const auto write = [metas, serialize](const A& a) {
        ByteRope rope;
        for (const auto& meta : metas) rope += serialize(a, meta);
        return rope;
    };
    return {write, [metas, startingValue, deserialize](ByteSpan data, int offset) {
                DeserializeInfo<A> whole{startingValue, 0};
                for (const auto& meta : metas) {
                    ReadResult<A> part = deserialize(data, offset + whole.bytesRead, meta, std::move(whole.value));
                    if (part.isLeft()) return part;
                    auto info = takeRight(part);
                    whole = {std::move(info.value), whole.bytesRead + info.bytesRead};
                }
                return ReadResult<A>::Right(std::move(whole));
            }};
}

/// The letter n, or the letter s and the value.
template <class A>
ISerializedRW<Option<A>> opt(ISerializedRW<A> rw) {
    const auto write = [rw](const Option<A>& option) {
        return option ? rws::tagRope(rws::someTag) + rw.serialize(option.get()) : rws::tagRope(rws::noneTag);
    };
    return {write, [rw](ByteSpan bytes, int startIndex) {
                return rws::readOptionTag(bytes, startIndex).flatMapRight([&](bool isSome) {
                    if (!isSome) return readSuccess(Option<A>(), 1);
                    return rws::readAfterTag<Option<A>>(rw, bytes, startIndex,
                                                        [](A a) { return Option<A>(std::move(a)); });
                });
            }};
}

/// The same bytes as `opt`.
template <class A>
ISerializedRW<std::optional<A>> nullable(ISerializedRW<A> rw) {
    return opt(std::move(rw))
        .mapNoFail([](const Option<A>& option) { return Option<>::toNullable<std::optional>(option); },
                   [](const std::optional<A>& value) { return Option<>::fromNullable(value); });
}

/// The letter l or r, then that side's value.
template <class A, class B>
ISerializedRW<Either<A, B>> either(ISerializedRW<A> aRW, ISerializedRW<B> bRW) {
    using Value = Either<A, B>;
    const auto write = [aRW, bRW](const Value& value) {
        return value.isLeft() ? rws::tagRope(rws::leftTag) + aRW.serialize(value.unsafeGetLeft())
                              : rws::tagRope(rws::rightTag) + bRW.serialize(value.unsafeGetRight());
    };
    return {write, [aRW, bRW](ByteSpan bytes, int startIndex) {
                return rws::readEitherTag(bytes, startIndex).flatMapRight([&](bool isRight) {
                    return isRight ? rws::readAfterTag<Value>(bRW, bytes, startIndex, Value::Right)
                                   : rws::readAfterTag<Value>(aRW, bytes, startIndex, Value::Left);
                });
            }};
}

template <class K, class V>
ISerializedRW<KeyValuePair<K, V>> kv(ISerializedRW<K> kRW, ISerializedRW<V> vRW) {
    using Pair = KeyValuePair<K, V>;
    return and_(std::move(kRW), std::move(vRW), construct<Pair>, &Pair::Key, &Pair::Value);
}

/// The count as an `integer`, then the elements of a `C` in its own order.
template <class C, class A>
ISerializer<C> collectionSerializer(ISerializer<A> serializer) {
    return ISerializer<C>([serializer](const C& collection) {
        auto rope = integer().serialize(static_cast<std::int32_t>(collection.size()));
        for (const auto& element : collection) rope += serializer.serialize(element);
        return rope;
    });
}

/// `factory(capacity)` makes a pointer to a builder with `add` and `build`. The capacity is the count, but
/// never more than the bytes that remain.
template <class A, class Factory>
auto collectionDeserializer(IDeserializer<A> deserializer, Factory factory) {
    using C = std::decay_t<decltype(factory(0)->build())>;
    return IDeserializer<C>([deserializer, factory](ByteSpan bytes, int startIndex) {
        decltype(factory(0)) builder;
        C collection;
        const auto readElement = [&](int index) {
            return deserializer.deserialize(bytes, index).mapRight([&](DeserializeInfo<A> element) {
                builder->add(std::move(element.value));
                return element.bytesRead;
            });
        };
        return rws::readCollection(
                   bytes, startIndex, [&](int capacity) { builder = factory(capacity); }, readElement,
                   [&] { collection = builder->build(); })
            .mapRight([&](int bytesRead) {
                return DeserializeInfo<C>{std::move(collection), bytesRead};
            });
    });
}

} // namespace SerializedRW
} // namespace qel::lib::inline serialization
