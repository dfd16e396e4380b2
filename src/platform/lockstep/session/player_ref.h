#pragma once

#include <cstdint>

#include "platform/lockstep/base.h"

namespace lockstep {

constexpr int maxPlayers = 8;

/// A player slot as it is stored in a frame. All zero is no player.
struct PlayerRef {
    /// The slot plus one.
    std::int32_t _index = 0;

    static const PlayerRef None;

    static constexpr PlayerRef fromSlot(int slot) { return {slot + 1}; }

    constexpr bool isValid() const { return _index > 0; }
    /// -1 for no player.
    constexpr int slot() const { return _index - 1; }

    constexpr std::int32_t GetHashCode() const { return _index; }
    friend constexpr bool operator==(PlayerRef, PlayerRef) = default;
};

inline constexpr PlayerRef PlayerRef::None{};

} // namespace lockstep
