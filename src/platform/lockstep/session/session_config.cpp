/*
 * Checks session settings against fixed ranges and moves them through a bit stream, with one
 * function for both directions. The protocol version comes first and must match before the
 * settings are read. Settings that were read are range-checked at the end, when all of them are in
 * place.
 */
#include "platform/lockstep/session/session_config.h"

#include "core/errors.h"
#include "core/text/format.h"
#include "platform/lockstep/session/player_ref.h"
#include "platform/lockstep/stream/bit_stream.h"

namespace lockstep {
namespace {

constexpr std::string_view protocolVersion = "1.2.3.1";

void requireRange(std::string_view name, std::int32_t value, std::int32_t low, std::int32_t high) {
    if (value < low || value > high) fail<ArgumentException>("{0} is {1}, outside {2} to {3}.", name, value, low, high);
}

} // namespace

void DeterministicSessionConfig::validate() const {
    requireRange("PlayerCount", PlayerCount, 0, maxPlayers);
    requireRange("simulationRate", simulationRate, 1, maxSimulationRate);
    requireRange("inputPacking", inputPacking, 1, 4);
    requireRange("checksumInterval", checksumInterval, 0, 3600);
    requireRange("rollbackWindow", rollbackWindow, 1, 60);
    requireRange("inputDelayMin", inputDelayMin, 0, 30);
    // The minimum has passed its own check by now and serves as the lower bound: with a minimum of
    // 4, a maximum of 3 fails.
    requireRange("inputDelayMax", inputDelayMax, inputDelayMin, 30);
    requireRange("backgroundThreadPriority", static_cast<std::int32_t>(backgroundThreadPriority), 0,
                 static_cast<std::int32_t>(ThreadPriority::Highest));
}

void DeterministicSessionConfig::Serialize(BitStream& stream) {
    // Writing leaves this text as it is, so the comparison below can fail only when reading has
    // replaced it.
    std::string version(protocolVersion);
    stream.Serialize(version);
    if (version != protocolVersion) fail<FormatException>("The protocol version is not {0}.", protocolVersion);

    // The order of this list is part of the stream's format.
    for (auto* number : {&PlayerCount, &simulationRate, &inputPacking, &checksumInterval, &rollbackWindow,
                         &inputDelayMin, &inputDelayMax})
        stream.Serialize(*number);
    stream.Serialize(crossPlatformChecksum);
    stream.Serialize(runInBackgroundThread);
    stream.Serialize(backgroundThreadPriority);
    if (stream.reading()) validate();
}

} // namespace lockstep
