#pragma once

#include "menus/base.h"
#include "platform/engine/ui/controls/scroll_view.h"
#include "reactive/trackers/disposable_tracker.h"
#include "reactive/values/rx_ref.h"
#include "toolkit/code_events/code_event.h"
#include "toolkit/references/scene_node_state.h"
#include "toolkit/tweens/serialization/serialized_ease.h"

namespace menus {

/// One tab button with an active and an inactive look.
class ScreenTab final : public SceneComponent {
public:
    std::vector<Handle<CodeEvent>> active, inactive;
    SceneNodeStates states;
    QEL_FIELDS(storedAs(active, "_active"), storedAs(inactive, "_inactive"), storedAs(states, "_states"))

    /// The states as set when active, inverted when not.
    void setState(bool isActive);
    void invokeActive() { setState(true); }
    void invokeInactive() { setState(false); }
};

/// A row of tabs over one vertical scroll view with a section per tab: a click glides to the tab's section, and the
/// tab of the section nearest the top is the active one.
class ScrollWithTabs final : public SceneComponent {
public:
    /// One tab. Tabs are told apart by their place in the list.
    struct InitTab {
        /// The tab's section in the scroll view's content, asked anew each time.
        std::function<Handle<RectTransform>()> content;
        /// True shows the tab as the active one.
        std::function<void(bool)> setState;
        Observable<Unit> onClick;
    };

    Handle<ScrollView> scrollRect;
    SimpleSerializedEase scrollEase = SimpleSerializedEase::QuadOut;
    /// Seconds.
    float scrollDuration = 0.35f;
    /// Canvas units kept between the top of the view and a section's top after a glide.
    float scrollOffset = 0;
    QEL_FIELDS(storedAs(scrollRect, "_scrollRect"), storedAs(scrollEase, "_scrollEase"),
               storedAs(scrollDuration, "_scrollDuration"), storedAs(scrollOffset, "_scrollOffset"))

    /// The first tab starts active; there is at least one.
    void init(IDisposableTracker& tracker, std::vector<InitTab> tabs);
    /// A glide under way stops where it is.
    void stopAnimation();

private:
    void glideTo(const InitTab& tab);
    std::size_t nearestTab() const;

    DisposablePtr animation;
    std::vector<InitTab> tabs_;
    RxRef<std::size_t> activeTab_{0};
};

} // namespace menus
