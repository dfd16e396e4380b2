/*
 * Joins an open-or-closed flag to the menu's animations and clicks. The toggle stream, a screen
 * change, a click on the overlay or on an entry, and `close()` only write the flag. One
 * subscription to it then switches the overlay, the raycasts and the two timelines, which is why
 * both timelines are built before it.
 */
#include "menus/widgets/drop_down_menu.h"

#include "menus/framework/screen_events.h"
#include "online/records/state/game_state.h"
#include "platform/engine/ui/graphics/canvas_group.h"
#include "toolkit/nodes/ui_exts.h"
#include "toolkit/tweens/timeline.h"

namespace menus {

DropDownMenu::Init::Init(Handle<DropDownMenu> backing, IDisposableTracker& tracker, Observable<bool> allowExitingRx,
                         EventStream events, GameStateRx gameStateRx, Observable<Unit> toggleMenu,
                         Observable<Unit> onScreenChanged, bool showQuit) {
    gameStateRx.map([](const std::shared_ptr<GameState>& state) { return state->inboxMessages().list().size(); })
        .subscribe(tracker, [backing](std::size_t count) {
            backing->inboxNotificationCircle->setActive(count > 0);
            backing->inboxNotificationNumber->setText(toText(count));
        });

    const auto entries = backing->entries();
    const float interval = backing->interval.seconds();
    auto opening = TweenTimeline::Builder::create();
    opening.insert(0, backing->animation->timeline().timeline());
    std::vector<TweenTimelineElementPtr> closingEntries;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const auto& timeline = entries[i]->animation()->timeline().timeline();
        timeline->applyStateAt(0);
        // Each entry starts one interval after the one before: at 0.06 seconds the five start at
        // 0, 0.06, 0.12, 0.18 and 0.24. Closing has no such stagger: the reversed entries run
        // together, and the panel's own animation is reversed after them.
        opening.insert(interval * static_cast<float>(i), timeline);
        closingEntries.push_back(TweenSequenceExts::reversed(timeline));
    }
    const auto openingTimeline = opening.build();
    const auto closingTimeline = TweenTimeline::Builder::create()
                                     .append(TweenTimeline::parallelEnumerable(closingEntries).build())
                                     .append(TweenSequenceExts::reversed(backing->animation->timeline().timeline()))
                                     .build();
    open_ = TweenManagerExts::managed(openingTimeline);
    openingTimeline->applyStateAt(0);
    close_ = TweenManagerExts::managed(closingTimeline);
    closingTimeline->applyStateAt(0);
    tracker.track(open_);
    tracker.track(close_);

    backing->overlay->setActive(false);
    // Closed, the entries hang faded out over the screen below: the pointer passes through them to what lies there.
    const Handle<CanvasGroup> panel = backing->animation->node().getComponent<CanvasGroup>();
    if (panel) panel->setBlocksRaycasts(false);
    toggleMenu.subscribe(tracker, [state = state_](Unit) { state.setValue(!state.value()); });
    onScreenChanged.subscribe(tracker, [state = state_](Unit) { state.setValue(false); });
    UIExts::uiClick(backing->overlay).subscribe(tracker, [state = state_](Unit) { state.setValue(false); });

    // Swallows the value that arrives on subscribing, so that building the menu does not play the
    // closing animation.
    bool first = true;
    state_.subscribe(tracker, [backing, panel, open = open_, close = close_, first](bool isOpen) mutable {
        if (std::exchange(first, false)) return;
        backing->overlay->setActive(isOpen);
        if (panel) panel->setBlocksRaycasts(isOpen);
        if (isOpen) {
            // Both timelines drive the same entries, so the opposite one is stopped first; after a
            // quick second toggle they would otherwise run against each other.
            close->stop();
            open->play();
        } else {
            open->stop();
            close->play();
        }
    });

    using Type = ScreenEvents::SimpleButton::Type;
    const auto entry = [&](Handle<DropDownMenuItem> item, Type type) {
        UIExts::uiClick(item->visualAndClickArea()).subscribe(tracker, [state = state_, events, type](Unit) {
            // The flag drops before the event goes out, so a handler of the event already finds
            // the menu closed.
            state.setValue(false);
            events.push(toEvent(type));
        });
    };
    entry(backing->buttonLeaderboards, Type::Leaderboards);
    entry(backing->buttonSettings, Type::Settings);
    entry(backing->buttonQuit, Type::PowerOff);
    entry(backing->inbox, Type::Inbox);
    entry(backing->buttonFeedback, Type::Feedback);
    // The quit entry keeps its place in the timelines and its click subscription even when hidden.
    // It is the last to start, so hiding it leaves no gap between the others.
    backing->buttonQuit->node().setActive(showQuit);

    allowExitingRx.subscribe(tracker, [backing](bool allowed) { backing->onExitingScreenAllowed.apply(allowed); });
}

bool DropDownMenu::Init::close() {
    if (!state_.value()) return false;
    // This write alone starts the closing animation, through the subscription made in the
    // constructor.
    state_.setValue(false);
    return true;
}

} // namespace menus
