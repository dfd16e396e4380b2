#pragma once

#include "platform/engine/ui/events/pointer_event.h"

namespace kestrum {

/// Turns the mouse and the fingers into pointer events, before `update`. It is always there; a scene adds nothing.
namespace EventSystem {

/// Off, presses under way are let go without a click and no others begin.
bool enabled();
void setEnabled(bool enabled);

/// The node that takes typing, or null. A press anywhere else clears it.
Handle<SceneNode> focus();
void setFocus(Handle<SceneNode> node);

/// The nearest node from `node` upwards that handles presses, clicks or drags, or null.
Handle<SceneNode> controlAround(Handle<SceneNode> node);
/// Has the finger fed as `source` meet only that node, wherever it is and whatever covers it.
void aimFingerAt(int64_t source, Handle<SceneNode> node);

void process();
void reset();

} // namespace EventSystem
} // namespace kestrum
