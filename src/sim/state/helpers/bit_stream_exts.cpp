/*
 * Reads and writes optional numbers, ids and lists of texts, with the direction taken from the
 * stream itself. Each optional type has a reader and a writer, which its `Serialize` hands to the
 * header's template. The two must agree bit for bit, or everything read after the value would be
 * shifted.
 */
#include "sim/state/helpers/bit_stream_exts.h"

namespace detrix::BitStreamExts {

void WriteNullableDuration(BitStream& stream, Option<Duration> duration) {
    stream.write(duration.isSome());
    // A duration of 90 frames takes 33 bits in all, a missing one a single bit.
    if (duration) stream.write(duration.get().frames);
}

Option<Duration> ReadNullableDuration(BitStream& stream) {
    return stream.read<bool>() ? some(Duration(stream.read<int32_t>())) : None;
}

void Serialize(BitStream& stream, Option<Duration>& duration) {
    Serialize(stream, duration, ReadNullableDuration, WriteNullableDuration);
}

void WriteNullableUShort(BitStream& stream, Option<uint16_t> number) {
    stream.write(number.isSome());
    if (number) stream.write(number.get());
}

Option<uint16_t> ReadNullableUShort(BitStream& stream) {
    return stream.read<bool>() ? some(stream.read<uint16_t>()) : None;
}

void Serialize(BitStream& stream, Option<uint16_t>& number) {
    Serialize(stream, number, ReadNullableUShort, WriteNullableUShort);
}

void Serialize(BitStream& stream, Guid& guid) {
    Guid::Bytes bytes = guid.toByteArray();
    // Writing ends here, so the guid is assigned only when reading.
    if (stream.writing()) return stream.writeRaw(bytes);
    stream.readRaw(bytes);
    guid = Guid::fromByteArray(bytes);
}

void Serialize(BitStream& stream, std::vector<std::string>& texts) {
    auto count = static_cast<uint32_t>(texts.size());
    stream.Serialize(count);
    if (stream.reading()) {
        // Every text takes at least its presence bit.
        if (count > stream.bitsLeft()) fail<FormatException>("{0} texts cannot fit in what is left.", count);
        // Drops what the list held, so that each text is read into an empty string.
        texts.assign(count, {});
    }
    for (std::string& text : texts) stream.Serialize(text);
}

} // namespace detrix::BitStreamExts
