#pragma once

namespace kestrum {

/// Registers the UI and text classes and hooks events and layout into the frame.
void registerUi();

} // namespace kestrum
