#pragma once

#include <memory>

#include "core/functional/lazy.h"
#include "platform/engine/scene/node.h"
#include "toolkit/base.h"

namespace vrk {

/// What a lazily made screen does as soon as it is made, before anyone shows it.
namespace ScreenExts {

/// Hides the node of the component that `lazy` makes, as soon as it makes it. Returns `lazy`.
template <class Component>
LazyValPtr<Handle<Component>> disableOnInitC(LazyValPtr<Handle<Component>> lazy) {
    (void)lazy->onComplete([](const Handle<Component>& component) { component->node().setActive(false); });
    return lazy;
}

/// Runs the leave hook of the screen that `lazy` makes, as soon as it makes it, so that it starts as a screen left.
/// Returns `lazy`.
template <class Screen>
LazyValPtr<std::shared_ptr<Screen>> disableOnInit(LazyValPtr<std::shared_ptr<Screen>> lazy) {
    (void)lazy->onComplete([](const std::shared_ptr<Screen>& screen) { screen->onLeave(); });
    return lazy;
}

} // namespace ScreenExts
} // namespace vrk
