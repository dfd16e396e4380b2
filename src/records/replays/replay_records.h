#pragma once

#include <vector>

#include "core/binary/bytes.h"
#include "core/data/forward.h"
#include "platform/lockstep/session/session_config.h"
#include "platform/lockstep/session/tick_input.h"
#include "records/base.h"
#include "sim/data/match/runtime_config.h"
#include "sim/data/match/server_game_data.h"

/// The replay stream: a `MatchStart`, then records to its end. The header is little-endian, the records big-endian.
namespace qel::replays::ReplayRecorder {

/// The byte before each record of a stream that has them.
enum class Tag : std::uint8_t { Update = 'u', EverySecond = 's', Tick = 't' };

/// All that it takes to start the same match again.
struct MatchStart {
    DeterministicSessionConfig sessionConfig;
    RuntimeConfig runtimeConfig;
    IServerGameData::Ptr serverGameData;
    QGuid localPlayerId;
    /// False when only tick blocks follow, without tags.
    bool inputsWithDiscriminator = true;

    static const ISerializedRW<MatchStart>& rw();
};

/// How the recording client was doing; for display only.
struct UpdateData {
    /// Milliseconds.
    std::uint8_t ping = 0;
    std::uint8_t fps = 0;
    std::uint8_t resolutionFactorEncoded = 0;
    QEL_RECORD(UpdateData, ping, fps, resolutionFactorEncoded)

    float resolutionFactor() const { return decodeResolutionFactor(resolutionFactorEncoded); }
    static std::uint8_t encodeResolutionFactor(float factor);
    static float decodeResolutionFactor(std::uint8_t encoded) { return static_cast<float>(encoded) / 255; }

    /// The record's body, without its tag, and its length.
    static std::pair<UpdateData, int> readFrom(ByteSpan bytes, int offset);
};

/// Milliseconds spent and ticks run during the last second; for display only.
struct UpdateEverySecondData {
    std::uint16_t simulateTimePerSecond = 0;
    std::uint16_t simulateFramesPerSecond = 0;
    std::uint16_t viewTimePerSecond = 0;
    QEL_RECORD(UpdateEverySecondData, simulateTimePerSecond, simulateFramesPerSecond, viewTimePerSecond)

    static std::pair<UpdateEverySecondData, int> readFrom(ByteSpan bytes, int offset);
};

template <class Data>
struct WithFrame {
    std::int32_t frameNo = 0;
    Data data;
};
using UpdateDataWithFrame = WithFrame<UpdateData>;
using SecondsUpdateDataWithFrame = WithFrame<UpdateEverySecondData>;

/// Appends the body of a tick record: its length, then its bits.
void appendTickBlock(Bytes& stream, const DeterministicTickInputSet& inputs);

struct Records {
    std::vector<DeterministicTickInputSet> inputSets;
    std::vector<UpdateDataWithFrame> updates;
    std::vector<SecondsUpdateDataWithFrame> updatesEverySecond;
    /// Why reading stopped early; what came before is kept.
    Option<std::string> maybeError;
};

/// Over two hours of play. A tick takes far more room in memory than in a stream, which may come from a stranger.
inline constexpr std::size_t maxReplayTicks = 1 << 18;

/// Reads what follows the header.
Records deserialize(ByteSpan data, bool onlyTicks);

} // namespace qel::replays::ReplayRecorder
