#pragma once

#include "sim/data/match/match_values.h"

namespace detrix {

/// What a player sends to join a match.
struct RuntimePlayer {
    QGuid userId;
    Nonce nonce;

    void Serialize(BitStream& stream);
    /// The same as `Serialize`: the form in which the player-data channel carries it.
    void SerializeUserData(BitStream& stream) { Serialize(stream); }
    static Bytes ToByteArray(RuntimePlayer player);
    /// Throws `FormatException` when the bytes are too few.
    static RuntimePlayer FromByteArray(ByteView bytes);

    bool operator==(const RuntimePlayer&) const = default;
    std::string ToString() const { return format("RuntimePlayer[{0}, nonce={1}]", userId, nonce); }
};

} // namespace detrix
