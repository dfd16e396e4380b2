#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

#include "core/binary/bytes.h"
#include "platform/lockstep/stream/crc64.h"
#include "platform/relay/base.h"

namespace corvex::test {

/// The transport's commands, by their number on the wire.
enum class Command : std::uint8_t {
    Acknowledge = 1,
    Connect = 2,
    VerifyConnect = 3,
    Disconnect = 4,
    Ping = 5,
    SendReliable = 6,
    SendUnreliable = 7,
    SendFragment = 8,
    SendUnsequenced = 9,
    BandwidthLimit = 10,
    ThrottleConfigure = 11,
    SendUnreliableFragment = 12,
};

/// Where the datagram's 32-bit checksum lies: after a 16-bit peer field whose top bit says that a 16-bit time follows.
inline std::size_t checksumAt(const Bytes& datagram) { return datagram[0] & 0x80 ? 4 : 2; }

/// Where its first command starts.
inline std::size_t commandsAt(const Bytes& datagram) { return checksumAt(datagram) + 4; }

/// The size of an acknowledgement, which carries no data.
constexpr std::size_t acknowledgeSize = 8;

/// Offsets in the handshake's first command: the channel count, the connection's number and the protocol version.
/// Numbers are big-endian, but for the connection's number, which goes as its sender keeps it.
constexpr std::size_t connectChannelCountAt = 16, connectIdAt = 40, connectDataAt = 44;

using ConnectId = std::array<std::uint8_t, 4>;

/// The datagram with the checksum that the transport puts on it for the connection `id`: zero until the handshake
/// has given one. A CRC-64 of the datagram with `id` in place of the checksum, cut to its low 32 bits.
inline Bytes sealed(Bytes datagram, const ConnectId& id) {
    const auto at = datagram.begin() + static_cast<std::ptrdiff_t>(checksumAt(datagram));
    std::ranges::copy(id, at);
    const auto checksum = static_cast<std::uint32_t>(lockstep::crc64(datagram));
    std::memcpy(&*at, &checksum, sizeof checksum);
    return datagram;
}

/// The commands of one datagram of the transport, in order, up to the first that cannot be read.
inline std::vector<Command> commandsOf(const Bytes& datagram) {
    // Each command starts with its number in the low four bits, and those with data give its length, big-endian, at
    // a fixed place.
    std::vector<Command> commands;
    if (datagram.size() < 2) return commands;
    std::size_t at = commandsAt(datagram);
    const auto lengthAt = [&](std::size_t offset) -> std::size_t {
        if (at + offset + 2 > datagram.size()) return datagram.size();
        return static_cast<std::size_t>(datagram[at + offset] << 8 | datagram[at + offset + 1]);
    };
    while (at + 4 <= datagram.size()) {
        const auto command = static_cast<Command>(datagram[at] & 0x0F);
        std::size_t size = 0;
        switch (command) {
            case Command::Acknowledge:
            case Command::Disconnect: size = 8; break;
            case Command::Connect: size = 48; break;
            case Command::VerifyConnect: size = 44; break;
            case Command::Ping: size = 4; break;
            case Command::SendReliable: size = 6 + lengthAt(4); break;
            case Command::SendUnreliable:
            case Command::SendUnsequenced: size = 8 + lengthAt(6); break;
            case Command::SendFragment:
            case Command::SendUnreliableFragment: size = 24 + lengthAt(6); break;
            case Command::BandwidthLimit: size = 12; break;
            case Command::ThrottleConfigure: size = 16; break;
            default: return commands;
        }
        if (at + size > datagram.size()) return commands;
        commands.push_back(command);
        at += size;
    }
    return commands;
}

inline bool carries(const Bytes& datagram, Command command) {
    return std::ranges::count(commandsOf(datagram), command) > 0;
}

} // namespace corvex::test
