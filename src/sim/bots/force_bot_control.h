#pragma once

#include <atomic>

namespace detrix {

/// A developer's switch for the whole process: bots drive every character. Peers must agree on it.
inline std::atomic<bool> editorForceBotControl = false;

} // namespace detrix
