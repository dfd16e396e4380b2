#include "sim/data/match/runtime_config.h"

#include "platform/lockstep/stream/bit_stream.h"

namespace detrix {
namespace {

/// The bits of the switches' first byte; a set bit is followed by that switch's value.
enum SwitchBit : std::uint8_t { botsDriveEveryone = 1, forcedTarget = 2, teamBMoveTo = 4, knownSwitches = 7 };

} // namespace

void DeveloperSwitches::Serialize(BitStream& stream) {
    std::uint8_t present = (BotsDriveEveryone ? botsDriveEveryone : 0) | (ForcedTarget ? forcedTarget : 0) |
                           (TeamBMoveTo ? teamBMoveTo : 0);
    stream.Serialize(present);
    // A switch of a newer build would change the match in a way that this one cannot follow.
    if ((present & ~knownSwitches) != 0)
        fail<FormatException>("Unknown developer switches {0} in a runtime configuration.", present);
    BotsDriveEveryone = (present & botsDriveEveryone) != 0;
    if ((present & forcedTarget) != 0) {
        FPVector2 target = ForcedTarget.unsafeGet();
        stream.Serialize(target.x.raw);
        stream.Serialize(target.y.raw);
        ForcedTarget = some(target);
    }
    if ((present & teamBMoveTo) != 0) {
        MoveTo weights = TeamBMoveTo.unsafeGet();
        weights.Serialize(stream);
        TeamBMoveTo = some(std::move(weights));
    }
}

bool DeveloperSwitches::operator==(const DeveloperSwitches& other) const {
    return BotsDriveEveryone == other.BotsDriveEveryone && ForcedTarget == other.ForcedTarget &&
           TeamBMoveTo.isSome() == other.TeamBMoveTo.isSome() &&
           (TeamBMoveTo.isNone() || TeamBMoveTo.get() == other.TeamBMoveTo.get());
}

std::string DeveloperSwitches::ToString() const {
    return format("DeveloperSwitches[BotsDriveEveryone: {0}, ForcedTarget: {1}, TeamBMoveTo: {2}]", BotsDriveEveryone,
                  ForcedTarget, TeamBMoveTo ? "set" : "none");
}

void RuntimeConfig::Serialize(BitStream& stream) {
    stream.Serialize(Seed);
    // A link without a guid travels as a missing text.
    stream.SerializeOrMissing(Map.guid);
    stream.SerializeOrMissing(SimulationConfig.guid);
    stream.Serialize(RecordingFlags);
    // What is left of a reader past the fields above is less than a byte of padding, unless switches follow.
    if (stream.writing() ? Switches.any() : stream.bitsLeft() >= 8) Switches.Serialize(stream);
}

Bytes RuntimeConfig::ToByteArray(RuntimeConfig config) {
    // The fields bound the bytes of every match to these; a developer's switches bring room of their own, as the
    // team-B weights are 50 numbers and their weapon scores.
    constexpr std::size_t maxBytes = 1024;
    constexpr std::size_t withSwitches = 64 * 1024;
    BitStream stream = BitStream::writer(config.Switches.any() ? withSwitches : maxBytes);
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
    std::string text = format("RuntimeConfig[Seed: {0}, Map: {1}, SimulationConfig: {2}, RecordingFlags: {3}", Seed,
                              Map.guid, SimulationConfig.guid, RecordingFlags);
    if (Switches.any()) text += format(", Switches: {0}", Switches.ToString());
    return text + "]";
}

} // namespace detrix
