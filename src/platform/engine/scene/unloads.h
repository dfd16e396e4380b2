#pragma once

namespace kestrum {

/// The scenes unloaded so far, which outlasts the scene manager's reset: caches that serve whatever is loaded watch it.
int scenesUnloaded();

} // namespace kestrum
