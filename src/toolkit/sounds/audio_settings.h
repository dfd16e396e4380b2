#pragma once

#include "reactive/values/rx_ref.h"
#include "toolkit/base.h"

namespace vrk {

enum class AudioType : std::uint8_t { Sound = 0, Music = 1 };
QEL_ENUM_NAMES(AudioType, Sound, Music)

/// The device's switches for sound effects and music, kept as "sounds-enabled" and "music-enabled", on at first.
namespace AudioSettings {

RxRef<bool> soundsEnabled();
RxRef<bool> musicEnabled();
/// Throws `ArgumentOutOfRangeException` for a type outside the two.
RxRef<bool> audioEnabled(AudioType type);

} // namespace AudioSettings
} // namespace vrk
