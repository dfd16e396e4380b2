#pragma once

#include <random>

#include "platform/lockstep/stream/bytes.h"

namespace lockstep::test {

/// `packet` cut short, padded with noise, or with a few bytes changed.
inline Bytes mutated(Bytes packet, std::mt19937& random) {
    switch (random() % 8) {
        case 0: packet.resize(random() % (packet.size() + 1)); break;
        case 1:
            for (auto extra = random() % 64; extra > 0; --extra) packet.push_back(static_cast<std::uint8_t>(random()));
            break;
        default:
            for (auto changes = 1 + random() % 3; changes > 0 && !packet.empty(); --changes) {
                const auto at = random() % packet.size();
                const auto noise = random();
                packet[at] = static_cast<std::uint8_t>(noise % 4 == 0 ? 0xFF : packet[at] ^ 1u << (noise >> 8) % 8);
            }
    }
    return packet;
}

} // namespace lockstep::test
