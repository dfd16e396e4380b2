/*
 * Packs values into bytes, lowest bit first, and reads them back; a stream either writes or reads.
 * Position and limit count bits, and `makeRoom` and `requireLeft` check direction and limit before
 * data moves. Lengths of 16 bits and then a leading flag bit are layered on top. A true flag means
 * present for byte arrays but missing for texts, so each needs its own reading function.
 */
#include "platform/lockstep/stream/bit_stream.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "core/errors.h"
#include "core/text/format.h"

namespace lockstep {
namespace {

// Words are copied to and from memory unchanged, which puts the low bits in the first byte only on
// little-endian machines.
static_assert(std::endian::native == std::endian::little);

/// A value is moved as one 64-bit word, of which up to 7 bits belong to the value before it.
constexpr int maxBitsAtOnce = 56;

ByteView bytesOf(std::string_view text) { return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}; }

} // namespace

BitStream::BitStream(bool writing, const std::uint8_t* source, std::size_t limit)
    : source_(source), limit_(limit), writing_(writing) {}

BitStream BitStream::writer(std::size_t maxBytes) { return {true, nullptr, maxBytes * 8}; }

BitStream BitStream::writerWithRoom(std::size_t roomBytes, std::size_t maxBytes) {
    BitStream stream = writer(maxBytes);
    // The last value's word may reach past the last byte written.
    stream.buffer_.resize(roomBytes + sizeof(std::uint64_t));
    return stream;
}

// The stream points into the caller's bytes without copying them, so they must outlive it.
BitStream BitStream::reader(ByteView bytes) { return {false, bytes.data(), bytes.size() * 8}; }

// A partly filled last byte counts as a whole one: 9 bits give 2 bytes.
ByteView BitStream::written() const { return {buffer_.data(), writing_ ? (position_ + 7) / 8 : 0}; }

Bytes BitStream::toBytes() const {
    const auto bytes = written();
    return {bytes.begin(), bytes.end()};
}

void BitStream::makeRoom(std::size_t bits) {
    if (!writing_) fail<InvalidOperationException>("Can't write to a reading bit stream.");
    if (bits > limit_ - position_) fail<OverflowException>("The bit stream is limited to {0} bytes.", limit_ / 8);
    // The extra 8 bytes let `writeBits` store a full word at any position. Writing 8 bits to an
    // empty stream needs 1 + 8 = 9 bytes, and the buffer grows to 64.
    const auto needed = (position_ + bits) / 8 + sizeof(std::uint64_t);
    if (buffer_.size() < needed) buffer_.resize(std::max<std::size_t>(needed * 2, 64));
}

void BitStream::requireLeft(std::size_t bits) const {
    if (writing_) fail<InvalidOperationException>("Can't read from a writing bit stream.");
    if (bits > limit_ - position_)
        fail<FormatException>("Can't read {0} bits at bit {1} of a stream of {2} bits.", bits, position_, limit_);
}

void BitStream::writeBits(std::uint64_t value, int count) {
    makeRoom(static_cast<std::size_t>(count));
    if (count > maxBitsAtOnce) {
        writeBits(value, 32);
        writeBits(value >> 32, count - 32);
        return;
    }
    auto* at = buffer_.data() + position_ / 8;
    const auto used = position_ % 8;
    // Keeps the bits already used in the first byte and puts the new ones above them. With 3 bits
    // used, the old byte is masked with 7 and a value of 5 is added as 5 << 3 = 40.
    const std::uint64_t word = (*at & ((1u << used) - 1)) | (value & ((std::uint64_t{1} << count) - 1)) << used;
    std::memcpy(at, &word, sizeof word);
    position_ += static_cast<std::size_t>(count);
}

std::uint64_t BitStream::readBits(int count) {
    requireLeft(static_cast<std::size_t>(count));
    if (count == 0) return 0;
    if (count > maxBitsAtOnce) {
        // The low half is read in its own statement because the operands of `|` have no fixed
        // order of evaluation.
        const auto low = readBits(32);
        return low | readBits(count - 32) << 32;
    }
    const auto used = position_ % 8;
    std::uint64_t word = 0;
    // Copies only the bytes that hold the value, since the source has no spare room at its end: 4
    // bits at bit 6 span (6 + 4 + 7) / 8 = 2 bytes.
    std::memcpy(&word, source_ + position_ / 8, (used + static_cast<std::size_t>(count) + 7) / 8);
    position_ += static_cast<std::size_t>(count);
    return (word >> used) & ((std::uint64_t{1} << count) - 1);
}

void BitStream::writeRaw(ByteView bytes) {
    makeRoom(bytes.size() * 8);
    // Only a stream at a byte boundary can copy whole bytes. Empty input takes the loop, which
    // keeps a null pointer away from `memcpy`.
    if (position_ % 8 != 0 || bytes.empty()) {
        for (const auto byte : bytes) writeBits(byte, 8);
        return;
    }
    std::memcpy(buffer_.data() + position_ / 8, bytes.data(), bytes.size());
    position_ += bytes.size() * 8;
}

void BitStream::readRaw(std::span<std::uint8_t> into) {
    requireLeft(into.size() * 8);
    if (position_ % 8 != 0 || into.empty()) {
        for (auto& byte : into) byte = read<std::uint8_t>();
        return;
    }
    std::memcpy(into.data(), source_ + position_ / 8, into.size());
    position_ += into.size() * 8;
}

Bytes BitStream::readRaw(std::size_t count) {
    // Checking before the allocation makes a count beyond the stream's end fail without reserving
    // memory for it.
    requireLeft(std::min(count, unlimited) * 8);
    Bytes bytes(count);
    readRaw(bytes);
    return bytes;
}

void BitStream::writeCounted(ByteView bytes) {
    if (bytes.size() > maxArrayLength)
        fail<OverflowException>("Can't write {0} bytes with a 16-bit length.", bytes.size());
    writeBits(bytes.size(), 16);
    writeRaw(bytes);
}

Bytes BitStream::readCounted() { return readRaw(read<std::uint16_t>()); }

std::string BitStream::readCountedText() {
    const auto bytes = readCounted();
    return {bytes.begin(), bytes.end()};
}

void BitStream::writeBytes(ByteView bytes) {
    write(true);
    writeCounted(bytes);
}

Bytes BitStream::readBytes() { return read<bool>() ? readCounted() : Bytes{}; }

void BitStream::writeText(std::string_view text) {
    write(false);
    writeCounted(bytesOf(text));
}

std::string BitStream::readText() { return read<bool>() ? std::string{} : readCountedText(); }

// An empty array takes one bit here instead of the 17 that `writeBytes` spends, and `readBytes`
// returns an empty array for either.
void BitStream::writeBytesOrMissing(ByteView bytes) {
    write(!bytes.empty());
    if (!bytes.empty()) writeCounted(bytes);
}

void BitStream::writeTextOrMissing(std::string_view text) {
    write(text.empty());
    if (!text.empty()) writeCounted(bytesOf(text));
}

void BitStream::SerializeOrMissing(Bytes& bytes) {
    if (writing_)
        writeBytesOrMissing(bytes);
    else
        bytes = readBytes();
}

void BitStream::SerializeOrMissing(std::string& text) {
    if (writing_)
        writeTextOrMissing(text);
    else
        text = readText();
}

void BitStream::Serialize(Bytes& bytes) {
    if (writing_)
        writeBytes(bytes);
    else
        bytes = readBytes();
}

void BitStream::Serialize(std::string& text) {
    if (writing_)
        writeText(text);
    else
        text = readText();
}

// Keeps a missing array apart from an empty one: none is a lone false bit, while an empty array is
// a true bit and a zero length.
void BitStream::Serialize(Option<Bytes>& bytes) {
    if (reading()) {
        bytes = read<bool>() ? some(readCounted()) : Option<Bytes>{};
        return;
    }
    write(bytes.isSome());
    if (bytes.isSome()) writeCounted(bytes.get());
}

void BitStream::Serialize(Option<std::string>& text) {
    if (reading()) {
        text = read<bool>() ? Option<std::string>{} : some(readCountedText());
        return;
    }
    write(text.isNone());
    if (text.isSome()) writeCounted(bytesOf(text.get()));
}

} // namespace lockstep
