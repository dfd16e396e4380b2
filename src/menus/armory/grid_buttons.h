#pragma once

#include <span>
#include <vector>

#include "menus/base.h"
#include "platform/engine/ui/layout/rect_transform.h"

namespace menus {

/// A grid of buttons copied from one template, which lies in the grid itself and is hidden once the copies are made.
template <class Button>
class GridButtons : public SceneComponent {
public:
    /// The grid's own rectangle: what a tab scrolls to.
    Handle<RectTransform> rt;
    Handle<Button> itemUI;
    QEL_FIELDS(storedAs(rt, "_rt"), storedAs(itemUI, "_itemUI"))

    /// For each item in order, a copy of the template appended to the template's parent and `f` of the item and the
    /// copy; the results in item order.
    template <class Item, class F>
    auto init(std::span<const Item> items, F f) const {
        using Result = std::invoke_result_t<F&, const Item&, Handle<Button>>;
        std::vector<Result> results;
        results.reserve(items.size());
        for (const Item& item : items) {
            const Handle<Button> copy = instantiate(itemUI, itemUI->node().parent());
            results.push_back(f(item, copy));
        }
        itemUI->node().setActive(false);
        return results;
    }
};

} // namespace menus
