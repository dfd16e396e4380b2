/*
 * Reports the text's preferred size to the UI layout, finds the link under a screen point and
 * draws the label, unless an editor is attached to draw it instead.
 */
#include "platform/engine/text/text.h"

#include "platform/engine/render/painter.h"
#include "platform/engine/ui/layout/rect_utility.h"

namespace kestrum {

LayoutSizes Text::layoutSizes(Axis axis) {
    return {.preferred = axis == Axis::Horizontal ? preferredWidth() : preferredHeight()};
}

int Text::findLink(Vector2 screenPoint, Handle<Camera> camera) {
    const auto point = RectUtility::screenToLocal(transform(), screenPoint, camera);
    // A screen point without a counterpart in the label's space hits no link.
    return point ? linkAt(point.get(), rectTransform().rect()) : -1;
}

void Text::onTextChanged(bool resized) {
    setVerticesDirty();
    if (resized) setLayoutDirty();
}

void Text::paint(Painter& painter) {
    editor ? editor->paintLabel(painter) : paintAt(painter, transform().localToWorld());
}

void Text::paintAt(Painter& painter, const Matrix& transform) const {
    paintText(painter, mesh_, transform, drawnMaterial_.get(), color().a * tint().a);
}

} // namespace kestrum
