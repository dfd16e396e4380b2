/*
 * Frames blocks of bytes back to back, a length and then the content, and peels them off the front
 * in the same order as views into the caller's bytes, without copying.
 */
#include "platform/lockstep/stream/blocks.h"

#include "core/errors.h"
#include "core/text/format.h"
#include "platform/lockstep/stream/bit_stream.h"

namespace lockstep {

void appendBlock(Bytes& to, ByteView block) {
    for (int shift = 0; shift < 32; shift += 8) to.push_back(static_cast<std::uint8_t>(block.size() >> shift));
    to.insert(to.end(), block.begin(), block.end());
}

ByteView takeBlock(ByteView& rest) {
    const auto size = BitStream::reader(rest).read<std::uint32_t>();
    const auto body = rest.subspan(sizeof size);
    if (size > body.size()) fail<FormatException>("A block of {0} bytes ends after {1}.", size, body.size());
    // Moved only once the length has proved to fit, so a block cut short leaves `rest` as it was.
    rest = body.subspan(size);
    return body.first(size);
}

} // namespace lockstep
