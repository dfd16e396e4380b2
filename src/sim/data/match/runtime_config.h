#pragma once

#include "platform/lockstep/assets/asset_link.h"
#include "platform/lockstep/math/fp_vector.h"
#include "platform/lockstep/stream/bytes.h"
#include "sim/base.h"
#include "sim/data/bots/move_to.h"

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

/// Developers' switches for one match. They change the simulation, so every peer and a replay must see the same ones,
/// and an online match has none.
struct DeveloperSwitches {
    /// Bots drive every character, the players' own too.
    bool BotsDriveEveryone = false;
    /// Every character is driven, and goes here.
    Option<FPVector2> ForcedTarget;
    /// Team B's bots choose where to go by these weights instead of their own.
    MoveToOption TeamBMoveTo;

    bool any() const { return BotsDriveEveryone || ForcedTarget.isSome() || TeamBMoveTo.isSome(); }
    /// Whether every character is driven by a bot.
    bool botsDriveEveryCharacter() const { return BotsDriveEveryone || ForcedTarget.isSome(); }

    void Serialize(BitStream& stream);
    bool operator==(const DeveloperSwitches& other) const;
    std::string ToString() const;
};

/// What a simulation starts from. Replays store it.
struct RuntimeConfig {
    /// Of the frame's main random session.
    std::int32_t Seed = 0;
    AssetLink<lockstep::Map> Map;
    AssetLink<lockstep::SimulationConfig> SimulationConfig;
    detrix::RecordingFlags RecordingFlags{};
    /// Written only when one is set, so that the bytes of a match without them are those of older builds.
    DeveloperSwitches Switches;

    void Serialize(BitStream& stream);
    /// Throws `OverflowException` beyond 1,024 bytes, unless developer's switches are set.
    static Bytes ToByteArray(RuntimeConfig config);
    /// Throws `FormatException` when the bytes are too few.
    static RuntimeConfig FromByteArray(ByteView bytes);

    bool operator==(const RuntimeConfig&) const = default;
    std::string ToString() const;
};

} // namespace detrix
