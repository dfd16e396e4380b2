/*
 * Holds the parts of the option, either, record and collection serializers that do not depend on
 * the value type: tag bytes, error texts and the loop over elements. The tag readers answer
 * missing or unknown tags with a Left message, and readCollection also turns exceptions into one.
 * The functions that describe a caught error take it from std::current_exception, so they must be
 * called while a catch block is handling it.
 */
#include <array>

#include "core/binary/serialized_rw.h"

namespace qel::lib::inline serialization::rws {
namespace {

using Tag = Either<std::string, bool>;

ByteRope ropeOf(std::uint8_t tag) { return ByteRope::a(Bytes{tag}); }

} // namespace

std::string caughtInGuard(const std::type_info& type, int startIndex) {
    return format("Deserializing {0} at index {1} threw {2}", type, startIndex, std::current_exception());
}

std::string caughtInFlatMapTry(const std::type_info& from, const std::type_info& to) {
    return format("{0} from {1} to {2} threw {3}", "flatMapTry", from, to, std::current_exception());
}

std::string fieldFailed(std::size_t fieldCount, std::size_t field, const std::string& error) {
    return format("AndRW{0} a{1} failed: {2}", fieldCount, field, error);
}

std::string caughtInRecord(std::size_t fieldCount, int startIndex, std::size_t step) {
    const auto name = format("AndRW{0}", fieldCount);
    // Records of up to three fields give only their name and the error. With five fields, step 2
    // is reported as a2 and step 6 as mapper.
    if (fieldCount <= 3) return format("{0} threw {1}", name, std::current_exception());
    return format("{0} at index {1}, step {2} threw {3}", name, startIndex,
                  step > fieldCount ? "mapper" : format("a{0}", step), std::current_exception());
}

// The ropes are built once and shared by reference. A value that is none of the first three tags
// gets the right rope, so callers must pass one of the four.
const ByteRope& tagRope(std::uint8_t tag) {
    static const auto& ropes =
        immortal(std::array{ropeOf(noneTag), ropeOf(someTag), ropeOf(leftTag), ropeOf(rightTag)});
    return ropes[tag == noneTag ? 0 : tag == someTag ? 1 : tag == leftTag ? 2 : 3];
}

// Right holds true for some and false for none.
Tag readOptionTag(ByteSpan bytes, int startIndex) {
    if (bytes.empty()) return Tag::Left("Option deserialize failed: bytes are 0 length");
    if (startIndex >= std::ssize(bytes)) {
        return Tag::Left(
            format("Option deserialize failed: start index {0} >= bytes.Length {1}", startIndex, bytes.size()));
    }
    // Past the test above, only a negative startIndex can still be out of range.
    const auto tag = bytes[checkIndex(startIndex, bytes.size())];
    if (tag == someTag || tag == noneTag) return Tag::Right(tag == someTag);
    return Tag::Left(format("Option deserialize failed: unknown discriminator '{0}'", tag));
}

Tag readEitherTag(ByteSpan bytes, int startIndex) {
    if (bytes.empty()) return Tag::Left("either deserialization failed: zero length byte array!");
    if (startIndex >= std::ssize(bytes)) {
        return Tag::Left(
            format("either deserialization failed: startIndex {0} >= serialized length {1}", startIndex, bytes.size()));
    }
    const auto tag = bytes[checkIndex(startIndex, bytes.size())];
    if (tag == rightTag || tag == leftTag) return Tag::Right(tag == rightTag);
    return Tag::Left(format("Unknown either discriminator '{0}'", tag));
}

// Returns the bytes used, the count included. The order is begin, the elements, then end; a failed
// element skips end, so what was gathered by then is incomplete.
Either<std::string, int> readCollection(ByteSpan bytes, int startIndex, const std::function<void(int)>& begin,
                                        const std::function<Either<std::string, int>(int)>& readElement,
                                        const std::function<void()>& end) {
    try {
        const auto count = readLittleEndian<std::int32_t>(bytes, startIndex);
        if (count < 0) fail<ArgumentOutOfRangeException>("The count {0} is negative", count);
        int bytesRead = sizeof count;
        const auto remaining = std::ssize(bytes) - startIndex - bytesRead;
        // The count comes from the input and may be far larger than the data behind it. Capping it
        // at the bytes left keeps a short input from asking for huge storage: a count of 1000000
        // with 20 bytes behind it passes 20 to begin. The loop still goes by the full count.
        begin(static_cast<int>(std::min<std::int64_t>(count, remaining)));
        for (int i = 0; i < count; ++i) {
            // Elements lie end to end: from startIndex 10, elements of 3 and 5 bytes are read at
            // 14 and 17, and the result is 12.
            const auto element = readElement(startIndex + bytesRead);
            if (element.isLeft())
                return format("Error deserializing index {0}/{1}: {2}", i, count, element.unsafeGetLeft());
            bytesRead += element.unsafeGetRight();
        }
        end();
        return bytesRead;
    } catch (...) {
        return format("deserializing a collection threw {0}", std::current_exception());
    }
}

} // namespace qel::lib::inline serialization::rws
