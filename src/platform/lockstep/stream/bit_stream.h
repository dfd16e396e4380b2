#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <type_traits>

#include "core/values/option.h"
#include "platform/lockstep/stream/bytes.h"

namespace lockstep {

/// A bool (1 bit), or an integer or enumeration (as many bits as it has).
template <class T>
concept StreamScalar = std::is_integral_v<T> || std::is_enum_v<T>;

/// Packs values without alignment, least significant bit first. A stream either writes or reads, so that one
/// routine made of `Serialize` calls describes both directions of a format.
/// Reading past the end throws `FormatException`; writing past the limit throws `OverflowException`.
class BitStream {
public:
    static constexpr std::size_t unlimited = SIZE_MAX / 16;
    /// The longest byte array or text that the 16-bit length can announce.
    static constexpr std::size_t maxArrayLength = 0xFFFF;

    /// A writing stream that grows as needed, up to `maxBytes`.
    static BitStream writer(std::size_t maxBytes = unlimited);
    /// A writing stream that holds `roomBytes` before it first grows, for a form whose usual size is known.
    static BitStream writerWithRoom(std::size_t roomBytes, std::size_t maxBytes = unlimited);
    /// A reading stream over `bytes`, which must outlive it.
    static BitStream reader(ByteView bytes);
    static BitStream reader(Bytes&&) = delete;

    bool writing() const { return writing_; }
    bool reading() const { return !writing_; }

    /// In input mode a button takes one bit instead of its three tick numbers.
    bool inputMode() const { return inputMode_; }
    void setInputMode(bool on) { inputMode_ = on; }

    /// Bits written or read so far.
    std::size_t position() const { return position_; }
    std::size_t bitsLeft() const { return limit_ - position_; }
    /// Back to the start; a writer forgets its content and keeps its memory.
    void reset() { position_ = 0; }

    /// What has been written, rounded up to whole bytes; valid until the next write.
    ByteView written() const;
    Bytes toBytes() const;

    /// The low `count` bits of `value`; `count` is 0 to 64.
    void writeBits(std::uint64_t value, int count);
    std::uint64_t readBits(int count);

    template <StreamScalar T>
    void write(T value) {
        writeBits(static_cast<std::uint64_t>(value), bitsOf<T>);
    }
    template <StreamScalar T>
    T read() {
        return static_cast<T>(readBits(bitsOf<T>));
    }

    /// Bytes with no length before them.
    void writeRaw(ByteView bytes);
    void readRaw(std::span<std::uint8_t> into);
    Bytes readRaw(std::size_t count);

    /// One bit, 1 when present; then a 16-bit length and the bytes. An array is always present, an empty one too;
    /// reading a missing one gives an empty array.
    void writeBytes(ByteView bytes);
    Bytes readBytes();
    /// One bit, 1 when missing; then a 16-bit length and the UTF-8 bytes. A text is always present, an empty one too;
    /// reading a missing one gives an empty text.
    void writeText(std::string_view text);
    std::string readText();
    /// The same forms for a field whose empty value means none: an empty one is written as missing.
    void writeBytesOrMissing(ByteView bytes);
    void writeTextOrMissing(std::string_view text);

    template <StreamScalar T>
    void Serialize(T& value) {
        if (writing_)
            write(value);
        else
            value = read<T>();
    }
    void Serialize(Bytes& bytes);
    void Serialize(std::string& text);
    /// The same two forms, keeping "missing" and "empty" apart.
    void Serialize(Option<Bytes>& bytes);
    void Serialize(Option<std::string>& text);
    /// Two-way forms of `writeBytesOrMissing` and `writeTextOrMissing`; a missing one reads as empty.
    void SerializeOrMissing(Bytes& bytes);
    void SerializeOrMissing(std::string& text);

private:
    template <class T>
    static constexpr int bitsOf = std::is_same_v<T, bool> ? 1 : static_cast<int>(sizeof(T)) * 8;

    BitStream(bool writing, const std::uint8_t* source, std::size_t limit);

    void makeRoom(std::size_t bits);
    void requireLeft(std::size_t bits) const;
    void writeCounted(ByteView bytes);
    Bytes readCounted();
    std::string readCountedText();

    Bytes buffer_;
    const std::uint8_t* source_;
    std::size_t limit_;
    std::size_t position_ = 0;
    bool writing_;
    bool inputMode_ = false;
};

} // namespace lockstep
