#pragma once

#include <span>

#include "core/data/range.h"
#include "core/data/serializable_guid.h"
#include "core/math/color.h"
#include "game/base.h"
#include "sim/state/fields/flat_option.h"
#include "sim/values/colors.h"
#include "sim/values/duration.h"
#include "sim/values/game_mode.h"
#include "sim/values/qguid.h"
#include "sim/values/ranges.h"
#include "toolkit/references/kestrum_option.h"

namespace game {

class RandomnessTableAsset;

/// Between the simulation's ids and the client's.
namespace Conversions {

/// The id that the GUID's text spells, so that both print alike.
QGuid toQGuid(const SerializableGUID& guid);
/// The two halves, big-endian, at `offset` and `offset + 8`.
void toByteArray(QGuid id, std::span<std::uint8_t> buffer, std::int32_t offset);
/// The 16 big-endian bytes in Base64 without its padding: 22 characters.
std::string toShortUUIDString(QGuid id);

} // namespace Conversions

namespace detrix_bind::DurationExts {

/// Simulation frames a second.
inline constexpr std::int32_t FPS = 60;

qel::lib::Duration toVRK(detrix::Duration duration);
inline float toSeconds(detrix::Duration duration) { return static_cast<float>(duration.frames) / FPS; }
inline float toSeconds(std::int32_t frames, std::int32_t simulationRate) {
    return static_cast<float>(frames) / static_cast<float>(simulationRate);
}

} // namespace detrix_bind::DurationExts

namespace FPRangeExts {

inline FRange toFRange(const FPRange& range) { return FRange(range.from.asFloat(), range.to.asFloat()); }
/// From radians.
inline FRange toFRangeDeg(const FPRange& range) {
    return FRange((range.from * FP::rad2Deg).asFloat(), (range.to * FP::rad2Deg).asFloat());
}

} // namespace FPRangeExts

namespace detrix_bind::UColorExts {

/// Each channel clamped to 0..1 and rounded to a byte.
inline UColor toUColor(Color color) {
    const Color32 bytes(color);
    return {bytes.r, bytes.g, bytes.b, bytes.a};
}

} // namespace detrix_bind::UColorExts

namespace detrix_bind::OptionExts {

inline FlatOption<FP> nullableNonGeneric(const Option<FP>& value) { return FlatOption<FP>(value); }

} // namespace detrix_bind::OptionExts

namespace detrix_bind::GameModeExts {

/// "Capture The Flag" and the like; throws `ArgumentOutOfRangeException` for a value that is no mode.
std::string_view asString(GameMode gm);

} // namespace detrix_bind::GameModeExts

/// Optional simulation values that data assets can hold.
using KestrumOptionFP = KestrumOption<FP>;
using KestrumOptionDuration = KestrumOption<detrix::Duration>;
using KestrumOptionRandomnessTable = KestrumOption<Handle<RandomnessTableAsset>>;

} // namespace game
