/*
 * Collects marked rectangles and rebuilds their layouts, the least deep first. Marking climbs
 * through parents that arrange their children and lists the topmost one, so a change deep inside
 * nested layouts leads to one rebuild from the outside. A rebuild finishes the width before it
 * starts on the height; on each axis it measures from the leaves up, then arranges from the root
 * down. The mark list and the stack of running rebuilds are shared state, and a mark whose climb
 * meets a running rebuild is dropped.
 */
#include "platform/engine/ui/layout/layout.h"

#include <algorithm>

#include "platform/engine/system/debug.h"
#include "platform/engine/ui/layout/layout_group.h"

namespace kestrum {
namespace {

/// Layouts that keep marking each other are cut off here and go on in the next frame.
constexpr int maxRebuildsPerFlush = 4096;

struct Marked {
    Handle<RectTransform> rect;
    int depth;
};

// `rebuilding` is a stack, so that a `rebuildNow` made from within a rebuild can nest.
struct State {
    std::vector<Marked> marked;
    std::vector<const RectTransform*> rebuilding;
    int64_t rebuilds = 0;
};

State& state() {
    static auto& instance = *new State;
    return instance;
}

bool hasController(const RectTransform& rect, bool ofChildrenOnly) {
    bool found = false;
    forEachEnabled<LayoutController>(rect.node(),
                                     [&](auto& one) { found |= !ofChildrenOnly || one.arrangesChildren(); });
    return found;
}

void runControllers(const RectTransform& rect, Axis axis, bool ofChildren) {
    forEachEnabled<LayoutController>(rect.node(), [&](auto& controller) {
        if (controller.arrangesChildren() == ofChildren) controller.applyLayout(axis);
    });
}

// The descent ends at a node without an enabled controller that arranges children; a layout
// further down needs a mark of its own. The count is read again at each step, as a visit may
// change the children.
void forEachArrangedChild(RectTransform& rect, Axis axis, void (*visit)(RectTransform&, Axis)) {
    if (!hasController(rect, true)) return;
    for (int i = 0; i < rect.node().childCount(); ++i) {
        auto* child = RectTransform::of(rect.node().child(i));
        if (child && child->node().activeInHierarchy()) visit(*child, axis);
    }
}

// Children come first, because a group reads the sizes they have just stored.
void measure(RectTransform& rect, Axis axis) {
    forEachArrangedChild(rect, axis, measure);
    forEachEnabled<LayoutGroup>(rect.node(), [&](auto& group) { group.measure(axis); });
    // Already on the way up, so that a group sees the fitted size of a child that keeps its own.
    runControllers(rect, axis, false);
}

// The node takes its own size before its children are placed within it.
void arrange(RectTransform& rect, Axis axis) {
    runControllers(rect, axis, false);
    runControllers(rect, axis, true);
    forEachArrangedChild(rect, axis, arrange);
}

void rebuild(RectTransform& root) {
    ++state().rebuilds;
    state().rebuilding.push_back(&root);
    Debug::guarded(
        [&] {
            for (const auto axis : bothAxes) {
                measure(root, axis);
                arrange(root, axis);
            }
        },
        root.id());
    state().rebuilding.pop_back();
}

/// Rebuilds what is marked inside `scope`, or everywhere for null; outer layouts first, as they resize inner ones.
void rebuildMarked(const SceneNode* scope) {
    auto& marked = state().marked;
    for (int i = 0; i < maxRebuildsPerFlush; ++i) {
        // Searched afresh each time, since a rebuild can add marks and so invalidate iterators.
        // Among equal depths the earliest mark wins.
        auto next = marked.end();
        for (auto entry = marked.begin(); entry != marked.end(); ++entry) {
            // With a scope, entries whose rectangle is gone stay listed; a run for null picks them
            // and drops them without a rebuild.
            if (scope && !(entry->rect && entry->rect->node().isChildOf(*scope))) continue;
            if (next == marked.end() || entry->depth < next->depth) next = entry;
        }
        if (next == marked.end()) return;
        auto* rect = next->rect.get();
        marked.erase(next);
        if (rect) rebuild(*rect);
    }
}

int depthOf(const SceneNode& node) { return node.parent() ? depthOf(*node.parent()) + 1 : 0; }

} // namespace

void Layout::markForRebuild(RectTransform& rect) {
    auto* root = &rect;
    while (true) {
        if (std::ranges::find(state().rebuilding, root) != state().rebuilding.end()) return;
        auto* above = root->parentRect();
        if (!above || !hasController(*above, true)) break;
        root = above;
    }
    // The climb may end where it began, on a node that at most sizes itself. Without even such a
    // controller there is nothing to rebuild.
    if (!hasController(*root, false)) return;
    const Handle<RectTransform> handle(root);
    auto& marked = state().marked;
    if (std::ranges::find(marked, handle, &Marked::rect) == marked.end()) {
        marked.push_back({handle, depthOf(root->node())});
    }
}

void Layout::rebuildNow(RectTransform& rect) {
    rebuild(rect);
    rebuildMarked(&rect.node());
    // The layout around it has yet to learn of its new size.
    if (auto* above = rect.parentRect()) markForRebuild(*above);
}

void Layout::flush() { rebuildMarked(nullptr); }
int64_t Layout::rebuildCount() { return state().rebuilds; }

LayoutSizes Layout::sizesOf(const RectTransform& rect, Axis axis) {
    // Each of the three sizes is voted on separately, so a source can decide one and leave the
    // others. If a group votes a preferred 120 at priority 0 and a `LayoutElement` votes min 50
    // and preferred -1 at priority 1, the result is min 50 and preferred 120. Without a vote the
    // size stays 0.
    struct Vote {
        float size = 0;
        int priority = std::numeric_limits<int>::min();

        void cast(float other, int otherPriority) {
            if (other < 0 || otherPriority < priority) return;
            size = otherPriority > priority ? other : std::max(size, other);
            priority = otherPriority;
        }
    } min, preferred, flexible;
    forEachEnabled<LayoutSource>(rect.node(), [&](auto& source) {
        const auto sizes = source.layoutSizes(axis);
        min.cast(sizes.min, source.layoutPriority());
        preferred.cast(sizes.preferred, source.layoutPriority());
        flexible.cast(sizes.flexible, source.layoutPriority());
    });
    return {min.size, std::max(min.size, preferred.size), flexible.size};
}

void LayoutBehaviour::setLayoutDirty() {
    if (isActiveAndEnabled()) Layout::markForRebuild(rectTransform());
}

LayoutSizes LayoutElement::layoutSizes(Axis axis) {
    const int i = indexOf(axis);
    return {min[i], preferred[i], flexible[i]};
}

void SizeFitter::applyLayout(Axis axis) {
    if (!(axis == Axis::Horizontal ? width : height)) return;
    auto& rect = rectTransform();
    // Reads what the sources report, so the node's group must have measured this axis before.
    rect.setSizeWithCurrentAnchors(axis, Layout::sizesOf(rect, axis).preferred);
}

unsigned DrivenRects::propertiesOf(Handle<RectTransform> rect) const {
    unsigned properties = 0;
    // Several entries may name the same rectangle, and their bits add up: `Anchors` (2) and
    // `SizeDeltaX` (4) give 6.
    for (const auto& [driven, some] : entries_) properties |= driven == rect ? some : 0;
    return properties;
}

} // namespace kestrum
