/*
 * Compares each active row's world corners with the widened view and switches the row's body on or
 * off, counting those left on.
 */
#include "menus/social/scroll_list_culler.h"

#include "platform/engine/ui/layout/rect_transform.h"

namespace menus {

void ScrollListCuller::cull() {
    const Handle<RectTransform> content = scrollView->content;
    // Without a viewport of its own, the scroll view's own rectangle is the view.
    const Handle<RectTransform> viewport = scrollView->viewport ? scrollView->viewport : scrollView->rectTransform();
    if (!content || !viewport) return;
    const auto view = viewport->worldCorners();
    // The view's vertical extent in world units, widened by the margin in the view's own scale.
    const float scale = viewport->rect().height > 0 ? (view[1].y - view[0].y) / viewport->rect().height : 1;
    const float bottom = view[0].y - margin * scale, top = view[1].y + margin * scale;
    shown_ = 0;
    for (SceneNode* row : content->node().childPointers()) {
        if (!row->activeSelf()) continue;
        const Handle<SceneNode> body = row->find(bodyName);
        const auto* rect = row->getComponent<RectTransform>().get();
        if (!body || !rect) continue;
        const auto corners = rect->worldCorners();
        // A row shows if it overlaps the range at all: with a range of 0 to 10, one from 9 to 12
        // stays and one from 11 to 14 goes.
        const bool visible = corners[1].y >= bottom && corners[0].y <= top;
        body->setActive(visible);
        shown_ += visible;
    }
}

} // namespace menus
