/*
 * Keeps an endless-looking list cheap by holding entries only for elements that overlap the mask,
 * as seen in the container's coordinates. Scrolling runs a pass over the data that creates and
 * disposes views; a new mask rectangle or total height drops them and runs the pass afresh. A pass
 * ends by publishing the height it measured, and the constructor's subscription feeds that back
 * into the container's size. Entries are keyed by element address and remember the index, so both
 * the data order and the element objects matter to the bookkeeping.
 */
#include "toolkit/widgets/dynamic_vertical_layout.h"

#include "platform/engine/system/debug.h"
#include "reactive/values/rx_val_ops.h"
#include "toolkit/components/forwarders.h"
#include "toolkit/geometry/rect_utils.h"

namespace vrk {
namespace {

/// Strictly: rectangles that only touch do not overlap.
bool overlaps(Rect a, Rect b) {
    a = a.ordered();
    b = b.ordered();
    // Needs ordered rectangles, since a negative size would swap min and max. A row from -20 to 0
    // and a window from -40 to -20 share only an edge: -20 < -20 fails, so no view is made.
    return a.xMin() < b.xMax() && b.xMin() < a.xMax() && a.yMin() < b.yMax() && b.yMin() < a.yMax();
}

} // namespace

using Init = DynamicVerticalLayout::Init;

// A missing part leaves the object marked as disposed, so later passes and `Dispose` return at
// once. Otherwise the mask rectangle is stored before the subscriptions are set up, and each of
// them is tied to `dt_` because their callbacks capture `this`.
Init::Init(Handle<DynamicVerticalLayout> backing, std::vector<ElementPtr> layoutData, bool renderLatestItemsFirst)
    : backing(backing), renderLatestItemsFirst(renderLatestItemsFirst), layoutData_(std::move(layoutData)) {
    if (!backing || !backing->container_ || !backing->maskRect_ || !backing->scrollRect_) {
        Debug::logError(
            "A dynamic vertical layout needs its scroll view, container and mask rectangle; the list "
            "stays empty.",
            backing);
        disposed_ = true;
        return;
    }
    const Handle<RectTransform> mask = backing->maskRect_;
    maskRectangle_.setValue(mask->rect());
    const auto forwarder = mask->node().ensureComponent<OnRectTransformDimensionsChangeForwarder>();
    forwarder->rectDimensionsChanged().subscribe(dt_, [this, mask] {
        if (mask) maskRectangle_.setValue(mask->rect());
    });
    // A new mask rectangle lays the list out again too, not only a new total height.
    RxValOps::zip(maskRectangle_.asVal(), containerHeight_.asVal(),
                  [](const Rect& rect, float height) { return std::pair(rect, height); })
        .subscribe(
            dt_, [this](const std::pair<Rect, float>& maskAndHeight) { rebuild(maskAndHeight.second); },
            CallerData{"Init", "Assets/Vendor/VRKLib/core/Components/ui/DynamicVerticalLayout", 134});

    const Handle<ScrollView> scroll = backing->scrollRect_;
    const auto listener = scroll->onValueChanged.add([this](Vector2) { updateLayout(); });
    // The scroll view's own event has no tracker argument, so its listener is removed by a tracked
    // action. The handle is tested because the scroll view may be gone by then.
    dt_.track([scroll, listener] {
        if (scroll) scroll->onValueChanged.remove(listener);
    });
}

// Outer None means the element is not held; an inner None means it is held but has no view, as
// with a spacer inside the window.
Option<Option<DynamicVerticalLayout::ViewPtr>> Init::get(const ElementPtr& element) const {
    const auto found = items_.find(element.get());
    return found == items_.end() ? None : some(found->second.view);
}

// Passing false lets a caller append many elements and pay for a single pass at the end.
void Init::appendDataIntoLayoutData(ElementPtr element, bool update) {
    layoutData_.push_back(std::move(element));
    if (update) updateLayout();
}

// With no elements left the pass visits nothing and removes no entries itself. It sets the height
// to 0, and that change reaches `clearLayout` through `rebuild`.
void Init::clearLayoutData() {
    layoutData_.clear();
    updateLayout();
}

void Init::clearLayout() {
    // Both members are emptied before the first `Dispose`, so code called from a view's disposal
    // finds no half-cleared state.
    const auto order = std::exchange(itemOrder_, {});
    auto items = std::exchange(items_, {});
    for (const auto* element : order) {
        const auto& view = items[element].view;
        if (view.isSome()) view.unsafeGet()->Dispose();
    }
}

int Init::viewCount() const {
    int count = 0;
    for (const auto& [element, held] : items_) count += held.view.isSome() ? 1 : 0;
    return count;
}

// The container is resized first because the pass reads its rectangle. Views are dropped rather
// than kept because a pass does not move a view it already holds.
void Init::rebuild(float height) {
    if (disposed_ || !backing->container_) return;
    backing->container_->setSizeWithCurrentAnchors(Axis::Vertical, height);
    clearLayout();
    updateLayout();
}

void Init::updateLayout() {
    if (disposed_ || !backing || !backing->container_ || !backing->maskRect_) return;
    auto& container = *backing->container_;
    const Handle<Transform> mask = static_cast<Transform*>(backing->maskRect_.get());
    const Rect visible = RectUtils::convertCoordinateSystem(backing->maskRect_->rect(), mask, container);
    const Rect area = container.rect();
    const float width = area.width;
    // Element rectangles are measured from the container's top left corner.
    const Vector2 topLeft(area.xMin(), area.yMax());

    float x = 0, rowTop = 0, rowHeight = 0;
    const auto place = [&](std::size_t index) {
        const IElementData& element = *layoutData_[index];
        const float share = element.width().value();
        const float height = element.height();
        // Widths 0.5, 0.5, 0.5 with heights 10, 20, 30: the first two reach exactly 1 and share a
        // row of height 20. The third would reach 1.5, so it starts a row at 20, and the total
        // becomes 50.
        float next = x + share;
        if (next > 1) {
            rowTop += rowHeight;
            x = 0;
            next = share;
            rowHeight = height;
        } else {
            rowHeight = std::max(rowHeight, height);
        }
        // Y grows upwards while rows go down, so the rectangle starts at its lower edge: row top
        // 20 and height 30 give -50 to -20.
        const Rect rect(x * width, -rowTop - height, share * width, height);
        x = next;
        const auto* key = &element;
        const bool inWindow = overlaps(Rect(rect.position() + topLeft, rect.size()), visible);
        // Only the elements between the first and the last held one can be held, so the others need no search.
        if (!inWindow && (items_.empty() || index < heldFrom_ || index > heldTo_)) return;
        const auto held = items_.find(key);
        if (inWindow) {
            if (held != items_.end()) return;
            // Making a view may change `layoutData_`; this copy keeps the element alive meanwhile,
            // even if the list is cleared.
            const ElementPtr pinned = layoutData_[index];
            Option<ViewPtr> view;
            if (const auto* withView = pinned->asElementWithView()) {
                auto made = withView->createItem(container);
                auto& viewRect = made->rectTransform();
                viewRect.setAnchors({0, 1}, {0, 1});
                viewRect.setLocalPosition({0, 0, 0});
                // Anchored to the container's top left corner, the view takes the centre as it is,
                // without the `topLeft` shift that the overlap test needs.
                viewRect.setAnchoredPosition(rect.center());
                view = some(std::move(made));
            }
            // Elements without a view are entered too, so that `get` reports them as visible.
            items_.emplace(key, Held{index, std::move(view)});
            itemOrder_.push_back(key);
        } else if (held != items_.end()) {
            // The view is taken out and both records are erased before `Dispose`, so a call back
            // into the list no longer finds the element.
            const auto view = std::move(held->second.view);
            items_.erase(held);
            std::erase(itemOrder_, key);
            if (view.isSome()) view.unsafeGet()->Dispose();
        }
    };
    // By index and over the elements there were at the start, since making a view may append to the list.
    const size_t count = layoutData_.size();
    // With three elements and `renderLatestItemsFirst` the indexes run 2, 1, 0, which puts the
    // newest at the top.
    for (size_t i = 0; i < count && i < layoutData_.size(); ++i) place(renderLatestItemsFirst ? count - 1 - i : i);
    // Recomputed for the next pass. With nothing held the range stays reversed, which is why
    // `place` tests for empty `items_` first.
    heldFrom_ = std::numeric_limits<std::size_t>::max();
    heldTo_ = 0;
    for (const auto& [element, held] : items_) {
        heldFrom_ = std::min(heldFrom_, held.index);
        heldTo_ = std::max(heldTo_, held.index);
    }
    // Set last: a changed height leads to `rebuild`, which runs a pass of its own and needs the
    // entries and the held range to agree.
    containerHeight_.setValue(rowTop + rowHeight);
}

// Views go first, then the subscriptions. A second call, such as the destructor's after an
// explicit one, does nothing.
void Init::Dispose() {
    if (disposed_) return;
    clearLayout();
    disposed_ = true;
    dt_.Dispose();
}

} // namespace vrk
