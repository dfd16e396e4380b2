#pragma once

#include "platform/engine/base.h"

namespace kestrum {

/// Registers the engine's own components, assets and file loaders and hooks its modules into the frame. Calling it
/// again does nothing.
void registerEngineTypes();

} // namespace kestrum
