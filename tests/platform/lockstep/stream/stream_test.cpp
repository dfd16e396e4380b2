#include <random>

#include <gmock/gmock.h>

#include "platform/lockstep/stream/bit_stream.h"
#include "platform/lockstep/stream/blocks.h"
#include "platform/lockstep/stream/crc64.h"
#include "support/allocations.h"

namespace lockstep {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

TEST(BitStream, PacksLeastSignificantBitFirstWithoutAlignment) {
    auto stream = BitStream::writer();
    stream.write(true);
    stream.write<std::uint16_t>(0x80F1);
    stream.write<std::int8_t>(-1);
    EXPECT_EQ(stream.position(), 25u);
    EXPECT_THAT(stream.toBytes(), ElementsAre(0xE3, 0x01, 0xFF, 0x01));

    stream.reset();
    stream.write(false);
    EXPECT_THAT(stream.toBytes(), ElementsAre(0));
}

TEST(BitStream, ReadsBackEveryWidthAtEveryOffset) {
    std::mt19937_64 random(1);
    std::vector<std::pair<std::uint64_t, int>> values;
    auto writer = BitStream::writer();
    for (int index = 0; index < 2000; ++index) {
        const auto width = static_cast<int>(random() % 65);
        const auto value = random();
        writer.writeBits(value, width);
        values.emplace_back(width == 64 ? value : value & ((std::uint64_t{1} << width) - 1), width);
    }

    const auto bytes = writer.toBytes();
    auto reader = BitStream::reader(bytes);
    for (const auto& [value, width] : values) ASSERT_EQ(reader.readBits(width), value);
    EXPECT_LT(reader.bitsLeft(), 8u);
}

TEST(BitStream, PresenceBitsOfArraysAndTextsRunOppositeWays) {
    // Empty is present: its bit, then a length of 0.
    auto stream = BitStream::writer();
    stream.writeBytes({});
    stream.writeText("");
    EXPECT_EQ(stream.position(), 17u + 17);
    EXPECT_THAT(stream.toBytes(), ElementsAre(0b1, 0, 0, 0, 0));
    // A missing one, as another writer may send it, reads as empty.
    const Bytes missingBoth{0b10};
    auto missingReader = BitStream::reader(missingBoth);
    EXPECT_THAT(missingReader.readBytes(), IsEmpty());
    EXPECT_EQ(missingReader.readText(), "");

    Option<Bytes> emptyArray = some(Bytes{});
    Option<std::string> missingText;
    std::string text = "žaidimas";
    stream.reset();
    stream.Serialize(emptyArray);
    stream.Serialize(missingText);
    stream.Serialize(text);
    EXPECT_EQ(stream.position(), 17u + 1 + 17 + 9 * 8);

    auto reader = BitStream::reader(stream.written());
    Option<Bytes> array;
    Option<std::string> missing = some(std::string("old"));
    reader.Serialize(array);
    reader.Serialize(missing);
    EXPECT_TRUE(array.isSome());
    EXPECT_TRUE(missing.isNone());
    EXPECT_EQ(reader.readText(), text);
}

TEST(BitStream, RefusesToPassItsEnds) {
    const Bytes announcesTooMuch{0xFF, 0xFF, 0xFF};
    EXPECT_THROW(BitStream::reader(announcesTooMuch).readBytes(), FormatException);
    EXPECT_THROW(BitStream::reader(announcesTooMuch).read<std::int32_t>(), FormatException);
    EXPECT_THROW(BitStream::reader(announcesTooMuch).readRaw(SIZE_MAX), FormatException);
    EXPECT_THROW(BitStream::writer(3).write<std::int32_t>(0), OverflowException);
    EXPECT_THROW(BitStream::writer().writeBytes(Bytes(0x10000)), OverflowException);

    // Up to the ends is allowed: a full stream, and the longest array that a 16-bit length counts.
    auto full = BitStream::writer(4);
    full.write(std::int32_t{-2});
    EXPECT_THROW(full.write(false), OverflowException);
    EXPECT_EQ(BitStream::reader(full.written()).read<std::int32_t>(), -2);
    auto longest = BitStream::writer();
    longest.writeBytes(Bytes(0xFFFF, 7));
    EXPECT_EQ(BitStream::reader(longest.written()).readBytes(), Bytes(0xFFFF, 7));
}

TEST(BitStream, AWriterWithRoomWritesThatMuchWithoutGrowingAndAsAnyWriterDoes) {
    BitStream roomy = BitStream::writerWithRoom(16), plain = BitStream::writer();
    const support::AllocationCounter allocations;
    for (BitStream* stream : {&roomy, &plain}) {
        stream->write(true);
        stream->write(std::uint64_t{0x0102030405060708});
        stream->writeBits(0xAABBCCDDEEFF11, 56);
        stream->writeBits(0x55, 7);
    }
    EXPECT_EQ(allocations.count(), 1) << "the plain writer's first room";
    EXPECT_EQ(roomy.position(), 8u * 16);
    EXPECT_TRUE(std::ranges::equal(roomy.written(), plain.written()));
    roomy.write<std::uint8_t>(9);
    EXPECT_EQ(roomy.toBytes().back(), 9) << "and grows past it";
}

TEST(Blocks, CarryALittleEndianLengthThatIsChecked) {
    Bytes bytes;
    appendBlock(bytes, Bytes{7, 8});
    appendBlock(bytes, Bytes{9});
    EXPECT_THAT(bytes, ElementsAre(2, 0, 0, 0, 7, 8, 1, 0, 0, 0, 9));

    ByteView rest = ByteView(bytes).first(bytes.size() - 1);
    const auto first = takeBlock(rest);
    EXPECT_THAT(Bytes(first.begin(), first.end()), ElementsAre(7, 8));
    EXPECT_THROW(takeBlock(rest), FormatException);
}

TEST(Crc64, MatchesTheCheckValueHoweverTheBytesAreSplit) {
    EXPECT_EQ(crc64("123456789", 9), 0xE9C6D914C4B8D9CA);

    Bytes bytes(101);
    std::uint64_t byteByByte = 0;
    for (std::size_t index = 0; index < bytes.size(); ++index) {
        bytes[index] = static_cast<std::uint8_t>(index * 37 + 11);
        byteByByte = crc64(&bytes[index], 1, byteByByte);
    }
    EXPECT_EQ(crc64(bytes), byteByByte);
}

} // namespace
} // namespace lockstep
