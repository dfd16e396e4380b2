#pragma once

#include <string_view>

#include "platform/engine/base.h"

namespace kestrum {

/// The engine's own version, which developer read-outs show beside the game's.
inline constexpr std::string_view ENGINE_VERSION = "0.1.0";

/// Registers the engine's own components, assets and file loaders and hooks its modules into the frame. Calling it
/// again does nothing.
void registerEngineTypes();

} // namespace kestrum
