#pragma once

#include "platform/lockstep/assets/asset_link.h"
#include "platform/lockstep/stream/bytes.h"
#include "sim/base.h"

namespace lockstep {
class BitStream;
struct Map;
struct SimulationConfig;
} // namespace lockstep

namespace detrix {

/// What is recorded during a session.
enum class RecordingFlags : std::int32_t { None = 0, Input = 1, Checksums = 2, Default = 3, All = 255 };
QEL_ENUM_NAMES(RecordingFlags, None, Input, Checksums, Default, All)

constexpr bool hasFlag(RecordingFlags flags, RecordingFlags flag) {
    return (static_cast<int>(flags) & static_cast<int>(flag)) == static_cast<int>(flag);
}

/// What a simulation starts from. Replays store it.
struct RuntimeConfig {
    /// Of the frame's main random session.
    std::int32_t Seed = 0;
    AssetLink<lockstep::Map> Map;
    AssetLink<lockstep::SimulationConfig> SimulationConfig;
    detrix::RecordingFlags RecordingFlags{};

    void Serialize(BitStream& stream);
    static Bytes ToByteArray(RuntimeConfig config);
    /// Throws `FormatException` when the bytes are too few.
    static RuntimeConfig FromByteArray(ByteView bytes);

    bool operator==(const RuntimeConfig&) const = default;
    std::string ToString() const;
};

} // namespace detrix
