#pragma once

#include "platform/lockstep/stream/bytes.h"

namespace lockstep {

/// Appends a 32-bit little-endian byte count and then `block`.
void appendBlock(Bytes& to, ByteView block);

/// Takes one such block off the front of `rest`. Throws `FormatException` when it is cut short.
ByteView takeBlock(ByteView& rest);

} // namespace lockstep
