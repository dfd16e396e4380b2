#pragma once

#include <array>
#include <cstdint>

#include "platform/relay/base.h"

/// A ping is one bare datagram to the relay's port: a tag and four bytes of the sender's choice. The answer has the
/// same size, so it amplifies nothing, and another tag, so two relays cannot be set to answer each other.
namespace corvex::wire {

using PingTag = std::array<std::uint8_t, 8>;

constexpr PingTag pingTag{0xFF, 0xFF, 'c', 'x', 'p', 'i', 'n', 'g'};
constexpr PingTag pongTag{0xFF, 0xFF, 'c', 'x', 'p', 'o', 'n', 'g'};

using PingDatagram = std::array<std::uint8_t, pingTag.size() + 4>;

/// A relay answers a datagram of a connection that it does not know, as after a restart, with this tag, the
/// datagram's 2-byte peer field and its 4-byte checksum, as they came. The checksum proves to the client that the
/// answer is to a datagram that it sent; the answer is no larger than what it answers.
constexpr PingTag unknownTag{0xFF, 0xFF, 'c', 'x', 'g', 'o', 'n', 'e'};

using UnknownDatagram = std::array<std::uint8_t, unknownTag.size() + 2 + 4>;

} // namespace corvex::wire
