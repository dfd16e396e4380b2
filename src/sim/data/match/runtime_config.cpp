#include "sim/data/match/runtime_config.h"

#include "platform/lockstep/stream/bit_stream.h"

namespace detrix {

void RuntimeConfig::Serialize(BitStream& stream) {
    stream.Serialize(Seed);
    stream.Serialize(Map.guid);
    stream.Serialize(SimulationConfig.guid);
    stream.Serialize(RecordingFlags);
}

Bytes RuntimeConfig::ToByteArray(RuntimeConfig config) {
    constexpr std::size_t maxBytes = 1024;
    BitStream stream = BitStream::writer(maxBytes);
    config.Serialize(stream);
    return stream.toBytes();
}

RuntimeConfig RuntimeConfig::FromByteArray(ByteView bytes) {
    BitStream stream = BitStream::reader(bytes);
    RuntimeConfig config;
    config.Serialize(stream);
    return config;
}

std::string RuntimeConfig::ToString() const {
    return format("RuntimeConfig[Seed: {0}, Map: {1}, SimulationConfig: {2}, RecordingFlags: {3}]", Seed, Map.guid,
                  SimulationConfig.guid, RecordingFlags);
}

} // namespace detrix
