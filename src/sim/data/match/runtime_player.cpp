/*
 * Packs a player's join data into bytes and back, with one `Serialize` that writes or reads
 * depending on the stream.
 */
#include "sim/data/match/runtime_player.h"

#include "platform/lockstep/stream/bit_stream.h"

namespace detrix {

void RuntimePlayer::Serialize(BitStream& stream) {
    // This order is the byte format, so both ends must share it.
    userId.Serialize(stream);
    nonce.Serialize(stream);
}

Bytes RuntimePlayer::ToByteArray(RuntimePlayer player) {
    constexpr std::size_t maxBytes = 8192;
    BitStream stream = BitStream::writer(maxBytes);
    player.Serialize(stream);
    return stream.toBytes();
}

RuntimePlayer RuntimePlayer::FromByteArray(ByteView bytes) {
    BitStream stream = BitStream::reader(bytes);
    RuntimePlayer player;
    player.Serialize(stream);
    return player;
}

} // namespace detrix
