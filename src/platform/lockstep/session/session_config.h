#pragma once

#include <cstdint>

#include "core/record.h"
#include "core/text/to_text.h"
#include "platform/lockstep/base.h"

namespace lockstep {

class BitStream;

constexpr std::int32_t maxSimulationRate = 120;

enum class DeterministicGameMode : std::int32_t { Multiplayer, Local, Replay };
QEL_ENUM_NAMES(DeterministicGameMode, Multiplayer, Local, Replay)

enum class ThreadPriority : std::uint8_t { Lowest, BelowNormal, Normal, AboveNormal, Highest };
QEL_ENUM_NAMES(ThreadPriority, Lowest, BelowNormal, Normal, AboveNormal, Highest)

struct DeterministicSessionConfig {
    /// Human players, 0 to 8.
    std::int32_t PlayerCount = 0;
    /// Ticks a second.
    std::int32_t simulationRate = 30;
    /// Ticks of local input sent in one packet.
    std::int32_t inputPacking = 1;
    /// Ticks between two checksums; 0 for none.
    std::int32_t checksumInterval = 20;
    /// Ticks that prediction may run ahead of the verified frame before the session stalls.
    std::int32_t rollbackWindow = 16;
    /// Ticks between polling an input and acting on it online; grows from the first to the second with the ping.
    std::int32_t inputDelayMin = 0;
    std::int32_t inputDelayMax = 6;
    /// Hash the serialized frame instead of its memory.
    bool crossPlatformChecksum = false;
    bool runInBackgroundThread = false;
    ThreadPriority backgroundThreadPriority = ThreadPriority::Normal;

    /// Throws `ArgumentException` naming the first setting that is out of range.
    void validate() const;
    /// Starts with the protocol version; reading refuses another version and settings out of range.
    void Serialize(BitStream& stream);

    QEL_RECORD(DeterministicSessionConfig, PlayerCount, simulationRate, inputPacking, checksumInterval, rollbackWindow,
               inputDelayMin, inputDelayMax, crossPlatformChecksum, runInBackgroundThread, backgroundThreadPriority)
};

} // namespace lockstep
