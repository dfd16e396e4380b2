#pragma once

#include "menus/framework/event_stream.h"
#include "online/session/player_values.h"
#include "platform/engine/text/text.h"
#include "reactive/trackers/disposable_tracker.h"
#include "reactive/values/rx_ref.h"
#include "toolkit/references/scene_node_state.h"
#include "toolkit/tweens/serialization/serialized_timeline.h"
#include "toolkit/tweens/tween_manager.h"

namespace menus {

/// One entry of the drop-down menu.
class DropDownMenuItem final : public SceneComponent {
public:
    Handle<FunTweenTimeline> animation() const { return animation_; }
    Handle<SceneNode> visualAndClickArea() const { return visualAndClickArea_; }
    Handle<Text> label() const { return label_; }
    QEL_FIELDS(storedAs(animation_, "_animation"), storedAs(visualAndClickArea_, "_visualAndClickArea"),
               storedAs(label_, "_label"))

private:
    Handle<FunTweenTimeline> animation_;
    Handle<SceneNode> visualAndClickArea_;
    Handle<Text> label_;
};

/// Hangs below the top bar's menu button: inbox, leaderboards, feedback, settings and quit.
class DropDownMenu final : public SceneComponent {
public:
    class Init;

    Handle<FunTweenTimeline> animation;
    SceneNodeStates onExitingScreenAllowed;
    Handle<SceneNode> overlay;
    /// Between the entries' animations.
    qel::lib::Duration interval{60};
    Handle<DropDownMenuItem> inbox, buttonLeaderboards, buttonSettings, buttonQuit, buttonFeedback;
    Handle<SceneNode> inboxNotificationCircle;
    Handle<Text> inboxNotificationNumber;
    QEL_FIELDS(storedAs(animation, "_animation"), storedAs(onExitingScreenAllowed, "_onExitingScreenAllowed"),
               storedAs(overlay, "_overlay"), storedAs(interval, "_interval"), storedAs(inbox, "_inbox"),
               storedAs(buttonLeaderboards, "_buttonLeaderboards"), storedAs(buttonSettings, "_buttonSettings"),
               storedAs(buttonQuit, "_buttonQuit"), storedAs(buttonFeedback, "_buttonFeedback"),
               storedAs(inboxNotificationCircle, "_inboxNotificationCircle"),
               storedAs(inboxNotificationNumber, "_inboxNotificationNumber"))

    /// In animation order.
    std::array<Handle<DropDownMenuItem>, 5> entries() const {
        return {inbox, buttonLeaderboards, buttonFeedback, buttonSettings, buttonQuit};
    }
};

class DropDownMenu::Init {
public:
    /// `toggleMenu` opens or closes it; `onScreenChanged` closes it. The quit entry shows only when `showQuit`.
    Init(Handle<DropDownMenu> backing, IDisposableTracker& tracker, Observable<bool> allowExitingRx, EventStream events,
         GameStateRx gameStateRx, Observable<Unit> toggleMenu, Observable<Unit> onScreenChanged, bool showQuit);

    /// True while open.
    Observable<bool> state() const { return state_; }
    bool isOpen() const { return state_.value(); }
    /// Closes it, as a back press does; true when it was open.
    bool close();

private:
    RxRef<bool> state_{false};
    TweenManagerPtr open_, close_;
};

} // namespace menus
