#pragma once

#include "menus/framework/event_stream.h"
#include "reactive/streams/subject.h"
#include "reactive/values/rx_ref.h"
#include "toolkit/components/pointer_forwarders.h"

namespace menus {

/// A tutorial step's highlight over one control. While it shows, the rest of the menu's events are refused; its own
/// click does what the control would do, hides it and ends the step.
class UiTutorialClickButton final : public SceneComponent {
public:
    class Init;

    Handle<InvisibleUIClickEventsReceiver> clickReceiver;
    /// Shown for a while when the menu refuses a press elsewhere, so that the press is answered: it says what to do.
    Handle<SceneNode> refusedHint;
    /// Seconds of real time the hint stays.
    float refusedHintSeconds = 2.5f;
    QEL_FIELDS(storedAs(clickReceiver, "_clickReceiver"), refusedHint, refusedHintSeconds)

    /// True exactly while the highlight is shown.
    RxRef<bool> isActive{false};

    /// Shows the hint, or keeps it up for its full time again.
    void showRefusedHint();
    bool refusedHintShows() const { return refusedHint && refusedHint->activeSelf(); }

protected:
    void onEnable() override;
    void onDisable() override;
    void update() override;

private:
    float hintSecondsLeft_ = 0;
};

/// One use of the highlight: it reacts to the first click after its construction.
class UiTutorialClickButton::Init {
public:
    /// The event goes past every gate of the stream; the action is run as it is.
    Init(Handle<UiTutorialClickButton> backing, Either<ScreenEventPtr, std::function<void()>> eventOnClick,
         IDisposableTracker& tracker, EventStream eventStream);

    void show() const { backing->node().setActive(true); }
    /// Once, after the click was handled and the highlight hidden.
    Observable<Unit> onClose() const { return onClose_; }

    const Handle<UiTutorialClickButton> backing;
    const RxVal<bool> isActive;

private:
    Subject<Unit> onClose_;
};

} // namespace menus
