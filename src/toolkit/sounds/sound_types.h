#pragma once

namespace vrk {

/// Lets files name the sound definitions and players, and engine event lists play them.
void registerSoundTypes();

} // namespace vrk
