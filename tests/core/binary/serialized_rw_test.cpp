/*
 * Pins the byte layouts and error texts of the serializers, then the big-endian helpers and
 * whole-stream gzip. `expectLayout` covers the good path: write, compare the hex, and read back
 * from several positions. `errorOf` covers refusals, where a reader returns its error text on the
 * left instead of throwing. The texts are compared literally, so rewording one in a serializer
 * breaks a test here.
 */
#include <sstream>

#include <gmock/gmock.h>

#include "core/binary/binary_utils.h"
#include "core/binary/collection_rws.h"
#include "core/binary/gzip.h"
#include "core/data/byte_pair.h"
#include "core/data/point2d.h"
#include "core/data/url.h"
#include "core/exts/encodings.h"
#include "core/time/date_time.h"
#include "core/time/unix_time.h"
#include "core/values/guid.h"

namespace qel::lib {
namespace {

using namespace SerializedRW;
using testing::ContainsRegex;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::StartsWith;

/// Also reads the bytes back from the middle of a longer input, and refuses every shorter one.
template <class A>
void expectLayout(const ISerializedRW<A>& rw, const std::type_identity_t<A>& value, std::string_view hex) {
    auto bytes = rw.toBytes(value);
    EXPECT_EQ(ByteArrayExts::asHexString(bytes), hex);
    const auto size = std::ssize(bytes);
    EXPECT_TRUE(rw.deserialize(bytes).isRight()) << hex;
    // Each shorter prefix, the empty one included, must be an error rather than a partial value.
    for (int cut = 0; cut < size; ++cut) EXPECT_TRUE(rw.deserialize(ByteSpan(bytes).first(cut)).isLeft()) << hex;
    bytes.insert(bytes.begin(), 0xAA);
    bytes.push_back(0xBB);
    // With a stray byte on each side, `bytesRead` must count only the value's own bytes, neither
    // the start index nor what follows.
    const auto read = rw.deserialize(bytes, 1).rightOrThrow();
    EXPECT_EQ(read.bytesRead, size);
    // Writing the value again and comparing the hex spares `A` an equality operator.
    EXPECT_EQ(ByteArrayExts::asHexString(rw.toBytes(read.value)), hex);
}

// For input that `rw` refuses. An exception that the reader lets out passes through to the caller.
template <class A>
std::string errorOf(const ISerializedRW<A>& rw, const Bytes& bytes, int startIndex = 0) {
    return rw.deserialize(bytes, startIndex).unsafeGetLeft();
}

TEST(SerializedRW, PrimitivesHaveTheirLayouts) {
    expectLayout(integer(), -2, "feffffff");
    expectLayout(uShort(), 0x1234, "3412");
    expectLayout(uLong(), 1, "0100000000000000");
    expectLayout(flt(), 1.f, "0000803f");
    expectLayout(boolean(), true, "01");
    // The count is in UTF-8 bytes, not characters: `a` takes one and `é` two, which makes 3.
    expectLayout(str(), "aé", "0300000061c3a9");
    expectLayout(byteArray(), {}, "00000000");
    expectLayout(byteArray(), {7}, "0100000007");
    // The first three groups are stored with their bytes reversed, so 00112233 becomes 33221100,
    // while the last eight bytes keep their order.
    expectLayout(guid(), Guid::parseOrThrow("00112233-4455-6677-8899-aabbccddeeff"),
                 "33221100554477668899aabbccddeeff");
    // The scheme is put in lower case, so `A:b` is written as the three bytes of `a:b`.
    expectLayout(uri(), Uri("A:b"), "03000000613a62");
    const auto time = DateTimeExts::fromUnixTimestampInMilliseconds(1);
    expectLayout(dateTimeMillisTimestamp(), time, "0100000000000000");
    expectLayout(dateTime(), time, "10a7b5f7f57f9f48");
    // A byte other than 1 also reads as true.
    EXPECT_TRUE(boolean().deserialize(Bytes{0xFF}).rightOrThrow().value);
    // Invalid UTF-8 is no error here: the bad byte becomes the replacement character.
    EXPECT_EQ(str().deserialize(Bytes{1, 0, 0, 0, 0xFF}).rightOrThrow().value, "\uFFFD");
}

TEST(SerializedRW, CombinatorsHaveTheirLayouts) {
    expectLayout(Point2D::rw(), {1, 2}, "0100000002000000");
    expectLayout(BytePair::rw(), {1, 2}, "0102");
    // Each level writes its own tag, `s` (73) then `n` (6e), so a present but empty inner option
    // stays distinct from an absent outer one.
    expectLayout(opt(opt(byte_())), some(Option<std::uint8_t>()), "736e");
    expectLayout(nullable(byte_()), 5, "7305");
    expectLayout(either(byte_(), byte_()), Either<std::uint8_t, std::uint8_t>::Left(1), "6c01");
    expectLayout(either(byte_(), str()), std::string(), "7200000000");
    expectLayout(array(uShort()), {1, 2}, "0200000001000200");
    // The entries keep the order in which they were given, 9 before 3, and are not sorted by key.
    expectLayout(immutableDictionary(byte_(), boolean()), {{9, true}, {3, false}}, "0200000009010300");

    // One step for each weight and no count in the output. Writing 47 gives 47 / 10 % 10 = 4, then
    // 47 / 1 % 10 = 7; reading folds them back as 0 + 4 * 10 = 40, then 40 + 7 * 1 = 47.
    const auto digits = aggregate(
        std::vector{10, 1}, 0, [](int value, int weight) { return byte_().serialize(value / weight % 10); },
        [](ByteSpan data, int offset, int weight, int sum) {
            return byte_().deserialize(data, offset).mapRight([&](auto digit) {
                return digit.map([&](int d) { return sum + d * weight; });
            });
        });
    expectLayout(digits, 47, "0407");
}

TEST(SerializedRW, BadInputGivesItsText) {
    // The first four bytes read as a count of -1. In `largest` they read as 2147483647, and all
    // eight as a number beyond the range of a DateTime.
    const Bytes minusOne{0xFF, 0xFF, 0xFF, 0xFF, 1};
    const Bytes largest{0xFF, 0xFF, 0xFF, 0x7F, 0xFF, 0xFF, 0xFF, 0x7F};
    EXPECT_THAT(errorOf(integer(), minusOne, -1), ContainsRegex("^Deserializing .* at index -1 threw"));
    // Adding the width of the value to this start index would overflow a 32-bit int, so the bounds
    // check must not rely on that sum.
    EXPECT_THAT(errorOf(lng(), minusOne, INT32_MAX), HasSubstr("at index 2147483647 threw"));
    EXPECT_THAT(errorOf(str(), largest), HasSubstr("at index 0 threw"));
    EXPECT_THAT(errorOf(byteArray(), minusOne),
                StartsWith("byte[] deserialization at 0, dataStartIndex=4, array length=-1 threw"));
    EXPECT_THAT(errorOf(dateTime(), largest), HasSubstr("DateTime at index 0 threw"));
    EXPECT_THAT(errorOf(dateTimeMillisTimestamp(), largest), HasSubstr("DateTime at index 0 threw"));
    EXPECT_THAT(errorOf(uri(), str().toBytes("relative")), StartsWith("flatMapTry from string to qel.lib.Uri threw "));
    EXPECT_EQ(errorOf(byte_(), {1, 2, 3}, 3), "Index out of bounds while deserializing byte: 3");
    EXPECT_EQ(errorOf(byte_(), {1, 2, 3}, -1), "Index out of bounds while deserializing byte: -1");
    // The index 1 shows that the second part is read where the first one ended.
    EXPECT_EQ(errorOf(BytePair::rw(), {1}), "AndRW2 a2 failed: Index out of bounds while deserializing byte: 1");
    // The outer `s` is read, then the inner option finds no tag left at index 1.
    EXPECT_EQ(errorOf(opt(opt(byte_())), {'s'}), "Option deserialize failed: start index 1 >= bytes.Length 1");
    EXPECT_EQ(errorOf(opt(byte_()), {'N'}), "Option deserialize failed: unknown discriminator '78'");
    // An either's tag in an option's place, as a reader of the wrong type meets it.
    EXPECT_EQ(errorOf(opt(byte_()), {'l', 1}), "Option deserialize failed: unknown discriminator '108'");
    EXPECT_EQ(errorOf(either(byte_(), str()), {'n'}), "Unknown either discriminator '110'");
    // Unlike the byte reader above, an option lets a negative start index out as an exception
    // instead of returning an error.
    EXPECT_THROW(errorOf(opt(byte_()), {'n'}, -1), IndexOutOfRangeException);

    // The byte itself reads well; it is the mapper that returns an error. `mapError` then gets the
    // whole text, so its prefix stands before the mapper's message.
    const auto refusing = byte_().map([](int) { return Either<std::string, int>::Left("x"); }, std::identity());
    EXPECT_EQ(errorOf(refusing.mapError([](const std::string& e) { return "Name: " + e; }), {1}),
              "Name: mapped deserializer failed in mapper: x");
}

TEST(SerializedRW, RecordsSayWhichStepThrew) {
    // Throws for a zero byte, because `get` is then called on an emptied option, and gives back
    // other bytes unchanged.
    const auto throwing = byte_().mapNoFail([](int n) { return some(n).filter(n != 0).get(); }, std::identity());
    const auto part = [](int) { return 0; };
    const auto four = and_(
        byte_(), byte_(), throwing, byte_(), [](int, int, int, int) -> int { fail("no"); }, part, part, part, part);
    // Reading starts after the 9, so the first two steps get 1 and 1 and the third gets the 0 that
    // throws.
    EXPECT_THAT(errorOf(four, {9, 1, 1, 0, 1}, 1), StartsWith("AndRW4 at index 1, step a3 threw"));
    // All four parts read well here, which leaves the mapper as the one that throws.
    EXPECT_THAT(errorOf(four, {1, 1, 1, 1}), StartsWith("AndRW4 at index 0, step mapper threw"));
    // With two or three parts the text does not name the step; only the four-part form does.
    EXPECT_THAT(errorOf(kv(byte_(), throwing), {1, 0}), StartsWith("AndRW2 threw"));
    const auto three = and_(
        byte_(), byte_(), throwing, [](int, int, int) { return 0; }, part, part, part);
    EXPECT_THAT(errorOf(three, {1, 1, 0}), StartsWith("AndRW3 threw"));
}

TEST(SerializedRW, CollectionsDistrustTheCount) {
    // Meant for elements that take two bytes in all. Of the three bytes after the huge count, the
    // first two make element 0, and element 1 then runs out.
    const auto check = [](const auto& rw) {
        EXPECT_THAT(errorOf(rw, {0xFF, 0xFF, 0xFF, 0xFF}), StartsWith("deserializing a collection threw"));
        EXPECT_THAT(errorOf(rw, {0xFF, 0xFF, 0xFF, 0x7F, 1, 2, 3}),
                    StartsWith("Error deserializing index 1/2147483647: "));
    };
    check(array(uShort()));
    check(immutableArray(uShort()));
    check(immutableHashSet(uShort()));
    check(dictionary(byte_(), byte_()));
    check(immutableDictionary(byte_(), byte_()));

    int reserved = 0;
    const auto reader = collectionDeserializer(byte_(), [&](int capacity) {
        return CollectionBuilderKnownSizeFactory<std::uint8_t>::immutableList(reserved = capacity);
    });
    EXPECT_TRUE(reader.deserialize(Bytes{0, 0, 0, 0x70, 1, 2}).isLeft());
    // The input claims 0x70000000 elements, but only two bytes follow the count, so room for no
    // more than two is asked for. Reserving by the count alone would let a few bytes claim
    // gigabytes.
    EXPECT_EQ(reserved, 2);

    // Two entries, both 1 to 5. The mutable dictionary refuses the repeated key, while the
    // immutable one takes it and ends with a single entry.
    const Bytes repeated{2, 0, 0, 0, 1, 5, 1, 5};
    EXPECT_THAT(errorOf(dictionary(byte_(), byte_()), repeated), StartsWith("deserializing a collection threw"));
    EXPECT_EQ(immutableDictionary(byte_(), byte_()).deserialize(repeated).rightOrThrow().value.size(), 1u);
}

TEST(BinaryUtils, IsBigEndianAndChecksOffsets) {
    using namespace BinaryUtils;
    Bytes buffer(10);
    EXPECT_FALSE(ensureSpace(buffer, 10, 2));
    // Fills bytes 2 to 9 with seven FF and a final FE; the next line puts 12 34 in front of them.
    WriteLongBigEndian(buffer, -2, 2);
    WriteUShortBigEndian(buffer, 0x1234, 0);
    // Four bytes from index 7 would reach index 10, one past the end.
    EXPECT_THROW(WriteIntBigEndian(buffer, 0, 7), IndexOutOfRangeException);
    EXPECT_THROW(ReadIntBigEndian(buffer, -1), IndexOutOfRangeException);
    // The result tells whether the buffer had to grow: 10 bytes were enough above, 12 are not. The
    // reads below show that growing keeps the contents.
    EXPECT_TRUE(ensureSpace(buffer, 12, 2));
    EXPECT_EQ(buffer.size(), 20u);
    EXPECT_EQ(ReadIntBigEndian(buffer, 6), -2);
    // Straddles the two values written: 34 ends the first and FF begins the second.
    EXPECT_EQ(ReadUShortBigEndian(buffer, 1), 0x34FF);
    std::ostringstream stream;
    WriteIntBigEndian(stream, 258);
    EXPECT_THAT(stream.str(), ElementsAre(0, 0, 1, 2));
}

TEST(GZip, NeedsAWholeStreamOfBoundedSize) {
    // What `printf hi | gzip -n` writes.
    const Bytes hi{0x1F, 0x8B, 8, 0, 0, 0, 0, 0, 0, 3, 0xCB, 0xC8, 4, 0, 0xAC, 0x2A, 0x93, 0xD8, 2, 0, 0, 0};
    EXPECT_THAT(GZip::decompress(hi), ElementsAre('h', 'i'));
    // A cut at 0 is empty input, which is refused, whereas the compressed form of nothing is a
    // full stream and gives an empty result.
    for (std::size_t cut = 0; cut < hi.size(); ++cut)
        EXPECT_THROW(GZip::decompress(ByteSpan(hi).first(cut)), InvalidDataException);
    EXPECT_TRUE(GZip::decompress(GZip::compress({})).empty());

    // One byte over the limit. Zeros compress to a tiny stream, so the limit has to apply to the
    // output and not to the input.
    Bytes zeros(GZip::maxDecompressedSize + 1);
    EXPECT_THAT([&] { GZip::decompress(GZip::compress(zeros)); },
                testing::ThrowsMessage<InvalidDataException>(HasSubstr("more than 67108864 bytes")));
    zeros.resize(100'000);
    EXPECT_EQ(GZip::decompress(GZip::compress(zeros)), zeros);
}

} // namespace
} // namespace qel::lib
