#pragma once

#include "menus/base.h"
#include "platform/engine/ui/controls/scroll_view.h"
#include "platform/engine/ui/graphics/graphic.h"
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

class ScrollWithTabs;

/// Put on the content of a `ScrollWithTabs` view by `holdPressesWhileGliding`: the sections take no press until they
/// are at rest (`ScrollWithTabs::sectionsAtRest`).
class SectionPressGuard final : public SceneComponent, public HitFilter {
public:
    Handle<ScrollWithTabs> view;

    bool acceptsHit(Vector2 screenPoint, Handle<Camera> camera) override;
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
    /// From now on the sections take no press until they are at rest, for a view where a press that lands on another
    /// entry than the one the player saw costs him (a shop's). After `init`.
    void holdPressesWhileGliding();
    /// Whether a glide moves the content now.
    bool gliding() const { return gliding_; }
    /// Whether a press may reach the sections: no glide moves them, and the frame before this one showed them where
    /// they are. A press is tested against the frame being made, which is one later than the frame the player saw:
    /// at a low frame rate a glide moves a section by half its height from one frame to the next, so that a press on
    /// one entry would land on another.
    bool sectionsAtRest() const;

private:
    void glideTo(const InitTab& tab);
    std::size_t nearestTab() const;
    void glideEnded();

    DisposablePtr animation;
    bool gliding_ = false;
    /// The frame in which a glide last moved the content; long before the first frame at the start.
    int glideMovedAt_ = -2;
    std::vector<InitTab> tabs_;
    RxRef<std::size_t> activeTab_{0};
};

} // namespace menus
