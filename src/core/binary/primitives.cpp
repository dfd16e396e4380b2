/*
 * Supplies the serializers for single values: a writer yields a ByteRope, and a reader takes the
 * bytes with a start index and yields the value with the number of bytes it used. Numbers are
 * little-endian, strings and byte arrays carry a length in front, and times and addresses are
 * converted and passed to lng and str. The serializers are created on first use and then shared,
 * so one can call another without regard to initialization order. Readers given to BaseRW throw on
 * bad input, while those given to lambda return a Left.
 */
#include <bit>

#include "core/binary/serialized_rw.h"
#include "core/data/url.h"
#include "core/text/utf8.h"
#include "core/time/date_time.h"
#include "core/time/unix_time.h"
#include "core/values/guid.h"

namespace qel::lib::inline serialization::SerializedRW {
namespace {

constexpr int lengthSize = sizeof(std::int32_t);

/// A number that travels as the integer `Bits`.
template <class A, class Bits = A>
const ISerializedRW<A>& fixedWidth() {
    // Each pairing of A and Bits gets its own static. The two types must have the same size for
    // bit_cast to compile, which is also why sizeof(A) is the right number of bytes used.
    static const auto& rw = immortal(rws::BaseRW<A>(
        [](A value) { return ByteRope::a(littleEndianBytes(std::bit_cast<Bits>(value))); },
        [](ByteSpan bytes, int startIndex) {
            return DeserializeInfo<A>{std::bit_cast<A>(readLittleEndian<Bits>(bytes, startIndex)), sizeof(A)};
        }));
    return rw;
}

// The prefix counts bytes and leaves itself out: three bytes of data are stored with a length of 3
// and take seven bytes.
ByteRope withLength(const Bytes& bytes) {
    return ByteRope::a(littleEndianBytes(static_cast<std::int32_t>(bytes.size())), bytes);
}

// An unreadable length is passed on as the Left that integer gave. The length itself comes from
// the input, so bytesAt has to reject a negative or too large one before anything is copied.
ReadResult<Bytes> readByteArray(ByteSpan bytes, int startIndex) {
    return integer().deserialize(bytes, startIndex).flatMapRight([&](DeserializeInfo<std::int32_t> length) {
        const int dataStartIndex = startIndex + lengthSize;
        try {
            const auto data = bytesAt(bytes, dataStartIndex, length.value);
            return readSuccess(Bytes(data.begin(), data.end()), length.value + lengthSize);
        } catch (const Exception& error) {
            return ReadResult<Bytes>::Left(
                format("byte[] deserialization at {0}, dataStartIndex={1}, ", startIndex, dataStartIndex) +
                format("array length={0} threw {1}", length.value, error));
        }
    });
}

// The two functions must undo each other. Both formats travel as one 64-bit integer.
ISerializedRW<DateTime> dateTimeAs(std::int64_t (*write)(DateTime), DateTime (*read)(std::int64_t)) {
    return rws::BaseRW<DateTime>([write](const DateTime& time) { return lng().serialize(write(time)); },
                                 [read](ByteSpan bytes, int startIndex) {
                                     // This reader has no Left to return, so rightOrThrow turns a
                                     // failed read into an exception before the integer is
                                     // converted.
                                     return lng().deserialize(bytes, startIndex).rightOrThrow().map(read);
                                 });
}

} // namespace

const ISerializedRW<std::int32_t>& integer() { return fixedWidth<std::int32_t>(); }
const ISerializedRW<std::uint32_t>& uInteger() { return fixedWidth<std::uint32_t>(); }
const ISerializedRW<std::int64_t>& lng() { return fixedWidth<std::int64_t>(); }
const ISerializedRW<std::uint64_t>& uLong() { return fixedWidth<std::uint64_t>(); }
const ISerializedRW<std::uint16_t>& uShort() { return fixedWidth<std::uint16_t>(); }
// The number's bits travel unchanged, as the byte shifts need an integer: 1.0f is 0x3F800000 and
// is stored as 00 00 80 3F.
const ISerializedRW<float>& flt() { return fixedWidth<float, std::uint32_t>(); }

const ISerializedRW<bool>& boolean() {
    static const auto& rw =
        immortal(rws::BaseRW<bool>([](bool value) { return byte_().serialize(value); },
                                   [](ByteSpan bytes, int startIndex) {
                                       // Any byte other than zero reads as true, though writing
                                       // produces only 0 and 1.
                                       return DeserializeInfo<bool>{bytesAt(bytes, startIndex, 1)[0] != 0, 1};
                                   }));
    return rw;
}

const ISerializedRW<std::uint8_t>& byte_() {
    static const auto& rw = immortal(
        lambda<std::uint8_t>([](std::uint8_t value) { return ByteRope::a(Bytes{value}); },
                             [](ByteSpan bytes, int startIndex) -> ReadResult<std::uint8_t> {
                                 // The index is tested here because a bad one has to become a
                                 // Left; indexing the span would not check it.
                                 if (startIndex >= 0 && startIndex < std::ssize(bytes))
                                     return readSuccess(bytes[startIndex], 1);
                                 return format("Index out of bounds while deserializing byte: {0}", startIndex);
                             }));
    return rw;
}

const ISerializedRW<std::string>& str() {
    static const auto& rw = immortal(rws::BaseRW<std::string>(
        [](const std::string& text) { return withLength(utf8::encode(text)); },
        [](ByteSpan bytes, int startIndex) {
            const auto length = readLittleEndian<std::int32_t>(bytes, startIndex);
            return DeserializeInfo<std::string>{utf8::decode(bytesAt(bytes, startIndex + lengthSize, length)),
                                                length + lengthSize};
        }));
    return rw;
}

// The layout is the same as that of str, but the contents are not decoded, so bytes that are not
// valid text survive.
const ISerializedRW<Bytes>& byteArray() {
    static const auto& rw = immortal(lambda<Bytes>(&withLength, &readByteArray));
    return rw;
}

const ISerializedRW<DateTime>& dateTime() {
    static const auto& rw = immortal(dateTimeAs([](DateTime time) { return time.toBinary(); }, DateTime::fromBinary));
    return rw;
}

// This takes eight bytes just as dateTime does, so data written with one and read with the other
// is not caught by its length. Writer and reader must agree on which is used.
const ISerializedRW<DateTime>& dateTimeMillisTimestamp() {
    static const auto& rw = immortal(
        dateTimeAs(DateTimeExts::toUnixTimestampInMilliseconds, DateTimeExts::fromUnixTimestampInMilliseconds));
    return rw;
}

const ISerializedRW<Uri>& uri() {
    static const auto& rw = immortal(lambda<Uri>(
        [](const Uri& value) { return str().serialize(value.ToString()); },
        [](ByteSpan bytes, int startIndex) {
            return str().deserialize(bytes, startIndex).flatMapRight([](const DeserializeInfo<std::string>& info) {
                // The constructor may throw on text that it does not accept; flatMapTry makes that
                // a failed read.
                return info.flatMapTry([](const std::string& text) { return Uri(text); });
            });
        }));
    return rw;
}

const ISerializedRW<Guid>& guid() {
    static const auto& rw = immortal(rws::BaseRW<Guid>(
        [](const Guid& value) {
            // No length is stored, since the array has a fixed size. The byte order is whatever
            // toByteArray gives, and fromByteArray must expect the same.
            const auto stored = value.toByteArray();
            return ByteRope::a(Bytes(stored.begin(), stored.end()));
        },
        [](ByteSpan bytes, int startIndex) {
            Guid::Bytes stored;
            // bytesAt throws when too few bytes are left, so the copy fills the whole array or
            // does not start.
            std::ranges::copy(bytesAt(bytes, startIndex, stored.size()), stored.begin());
            return DeserializeInfo<Guid>{Guid::fromByteArray(stored), sizeof stored};
        }));
    return rw;
}

} // namespace qel::lib::inline serialization::SerializedRW
