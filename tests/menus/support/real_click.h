#pragma once

#include "menus/framework/screen_events.h"
#include "platform/engine/input/input.h"
#include "platform/engine/loop/frame_loop.h"
#include "platform/engine/scene/scene.h"
#include "platform/engine/ui/layout/layout.h"
#include "platform/engine/ui/layout/rect_transform.h"

namespace menus::testing {

inline Handle<SceneNode> topOf(Handle<SceneNode> node) {
    while (node->parent()) node = node->parent();
    return node;
}

/// A press and release of the primary button over the control, as the window feeds them, a frame each; `at` is the
/// point within its rectangle from the lower left corner, in fractions of its size. Answers the point, in pixels.
inline Vector2 pressAndRelease(Handle<SceneNode> control, Vector2 at = {0.5f, 0.5f}) {
    Layout::rebuildNow(*topOf(control)->getComponent<RectTransform>());
    const auto corners = control->getComponent<RectTransform>()->worldCorners();
    const Vector2 point(corners[0].x + (corners[2].x - corners[0].x) * at.x,
                        corners[0].y + (corners[2].y - corners[0].y) * at.y);
    InputFeed::mouseMove(point);
    FrameLoop::stepFrames(1, 1 / 60.f);
    InputFeed::key(KeyCode::Mouse0, true);
    FrameLoop::stepFrames(1, 1 / 60.f);
    InputFeed::key(KeyCode::Mouse0, false);
    FrameLoop::stepFrames(1, 1 / 60.f);
    return point;
}

/// The kind and fields of an event; a button's identity event shows its type.
inline std::string describe(const ScreenEventPtr& event) {
    if (const auto* button = dynamic_cast<const ScreenEvents::SimpleButton*>(event.get()))
        return format("SimpleButton(type: {0})", button->type);
    return screenEventText(*event);
}

inline std::vector<std::string> describeAll(const std::vector<ScreenEventPtr>& events) {
    std::vector<std::string> texts;
    for (const auto& event : events) texts.push_back(describe(event));
    return texts;
}

} // namespace menus::testing
