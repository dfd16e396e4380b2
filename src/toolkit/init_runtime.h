#pragma once

#include "toolkit/base.h"

namespace vrk {

/// Call on the main thread at start-up, and again after `FrameLoop::reset`. Chooses the default logger from the
/// application's flags, records the main thread and starts draining its queue every frame. It wires the console, the
/// logs and the disposal of textures, so it stands above the folders that use `untilReset`.
void initRuntime();

} // namespace vrk
