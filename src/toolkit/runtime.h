#pragma once

#include <memory>

#include "platform/engine/loop/frame_loop.h"
#include "toolkit/base.h"

namespace vrk {

/// The one `T` of the process, made at its first use and dropped by `FrameLoop::reset`.
template <class T>
T& untilReset() {
    static auto& slot = *new std::unique_ptr<T>;
    [[maybe_unused]] static const ListenerId listener = FrameLoop::onReset().add([] { slot.reset(); });
    if (!slot) slot = std::make_unique<T>();
    return *slot;
}

} // namespace vrk
