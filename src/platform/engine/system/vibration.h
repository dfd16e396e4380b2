#pragma once

#include "platform/engine/loop/signal.h"

namespace kestrum::Vibration {

/// Where a device that can vibrate listens. A desktop has none.
inline Signal<>& onRequest() {
    static auto& instance = *new Signal<>;
    return instance;
}

/// Asks for one short buzz.
inline void vibrate() { onRequest().emit(); }

} // namespace kestrum::Vibration
