/*
 * Keeps a row of tabs and a scroll view in step. A click only starts a glide; the active tab is
 * worked out from the scroll position when the view reports a change, so dragging and gliding take
 * the same path and tabs passed on the way can light up in turn. A glide also stamps the frames in
 * which it moves the content, and the press guard uses the stamp to refuse hits until the sections
 * have settled.
 */
#include "menus/widgets/tabs.h"

#include <cmath>
#include <stdexcept>

#include "platform/engine/loop/time.h"
#include "reactive/streams/observable_ops.h"
#include "toolkit/nodes/event_exts.h"
#include "toolkit/tweens/builders.h"
#include "toolkit/tweens/tween_manager.h"

namespace menus {

void ScreenTab::setState(bool isActive) {
    CodeEventExts::invoke(isActive ? active : inactive);
    states.apply(isActive);
}

bool SectionPressGuard::acceptsHit(Vector2, Handle<Camera>) { return !view || view->sectionsAtRest(); }

void ScrollWithTabs::init(IDisposableTracker& tracker, std::vector<InitTab> tabs) {
    if (tabs.empty()) throw std::invalid_argument("ScrollWithTabs needs at least one tab");
    tabs_ = std::move(tabs);
    // The tracker may outlive the component: each callback checks it is still there.
    const Handle<ScrollWithTabs> self(this);
    for (std::size_t i = 0; i < tabs_.size(); ++i) {
        // The change handler below touches only the previous and the new tab, so every tab is
        // first turned off here.
        tabs_[i].setState(false);
        tabs_[i].onClick.subscribe(tracker, [self, i](Unit) {
            if (self) self->glideTo(self->tabs_[i]);
        });
    }
    activeTab_.setValue(0);
    ObservableOps::changesOpt(static_cast<const Observable<std::size_t>&>(activeTab_))
        .subscribe(tracker, [self](const Tpl<Option<std::size_t>, std::size_t>& change) {
            if (!self) return;
            const auto& [previous, current] = change;
            if (previous.isSome()) self->tabs_[previous.get()].setState(false);
            self->tabs_[current].setState(true);
        });
    KestrumEventExts::subscribe(scrollRect->onValueChanged, tracker, [self](Vector2) {
        if (!self) return;
        if (self->gliding_) self->glideMovedAt_ = Time::frameCount();
        self->activeTab_.setValue(self->nearestTab());
    });
}

void ScrollWithTabs::holdPressesWhileGliding() {
    scrollRect->content->node().ensureComponent<SectionPressGuard>()->view = Handle<ScrollWithTabs>(this);
}

// With the last movement in frame 100, presses are refused in frames 100 and 101 and accepted from
// 102.
bool ScrollWithTabs::sectionsAtRest() const { return !gliding_ && Time::frameCount() - glideMovedAt_ >= 2; }

std::size_t ScrollWithTabs::nearestTab() const {
    const float yReference = -scrollRect->content->localPosition().y;
    std::size_t best = 0;
    float bestDistance = INFINITY;
    for (std::size_t i = 0; i < tabs_.size(); ++i) {
        // Zero when the section is where glideTo puts it: for a section at -600 and an offset of
        // 20 the content glides to 580, and -580 + 600 - 20 = 0.
        const float distance = std::abs(yReference - tabs_[i].content()->localPosition().y - scrollOffset);
        // On a tie the earlier tab stays.
        if (distance < bestDistance) {
            bestDistance = distance;
            best = i;
        }
    }
    return best;
}

void ScrollWithTabs::glideTo(const InitTab& tab) {
    const Handle<RectTransform> content = scrollRect->content;
    const Vector3 from = content->localPosition();
    const Vector3 to{from.x, -tab.content()->localPosition().y - scrollOffset, from.z};
    scrollRect->stopMovement();
    // Has to come before gliding_ is set below, because it ends any earlier glide and clears that
    // flag.
    stopAnimation();
    const auto manager = TweenManagerExts::managed(
        Tweener<>::tweenLocalPosition(content, from, to, SimpleSerializedEase_::toEase(scrollEase), scrollDuration));
    // A glide to where the content already is moves nothing under the pointer.
    gliding_ = to.y != from.y;
    if (gliding_) glideMovedAt_ = Time::frameCount();
    const Handle<ScrollWithTabs> self(this);
    manager->addOnEndCallback([self](TweenCallback::Event) {
        if (self) self->glideEnded();
    });
    manager->play();
    animation = manager;
}

void ScrollWithTabs::glideEnded() {
    if (gliding_) glideMovedAt_ = Time::frameCount();
    gliding_ = false;
}

void ScrollWithTabs::stopAnimation() {
    glideEnded();
    if (!animation) return;
    // Moved out first, so the member is already empty while Dispose runs.
    const DisposablePtr running = std::move(animation);
    running->Dispose();
}

} // namespace menus
