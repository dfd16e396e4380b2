/*
 * Runs the highlight of a tutorial step. Enabling or disabling the node drives isActive, Init
 * passes that value on to the stream's blockEvents, and a press refused meanwhile comes back as a
 * call to show the hint, which update hides again. An Init must exist before the highlight is
 * shown, or its click does nothing.
 */
#include "menus/widgets/tutorial_click_button.h"

#include "platform/engine/loop/time.h"
#include "toolkit/nodes/ui_exts.h"

namespace menus {

void UiTutorialClickButton::showRefusedHint() {
    if (!refusedHint) return;
    refusedHint->setActive(true);
    hintSecondsLeft_ = refusedHintSeconds;
}

void UiTutorialClickButton::onEnable() {
    if (refusedHint) refusedHint->setActive(false);
    isActive.setValue(true);
}

void UiTutorialClickButton::onDisable() {
    // A zero makes update return at once, so a hint cut short here does not run on after the next
    // enable.
    hintSecondsLeft_ = 0;
    if (refusedHint) refusedHint->setActive(false);
    isActive.setValue(false);
}

void UiTutorialClickButton::update() {
    if (hintSecondsLeft_ <= 0) return;
    // Real time: a reward sequence may have sped the clock up.
    hintSecondsLeft_ -= Time::unscaledDeltaTime();
    if (hintSecondsLeft_ <= 0 && refusedHint) refusedHint->setActive(false);
}

UiTutorialClickButton::Init::Init(Handle<UiTutorialClickButton> backing,
                                  Either<ScreenEventPtr, std::function<void()>> eventOnClick,
                                  IDisposableTracker& tracker, EventStream eventStream)
    : backing(backing), isActive(backing->isActive) {
    backing->node().setActive(false);
    const Ref<bool> blocker = eventStream.blockEvents.takeRef();
    isActive.subscribe(tracker, [blocker](bool active) { blocker.setValue(active); });
    // A press that the highlight held back gets its answer from the highlight that is shown.
    eventStream.refusedWhileBlocked.subscribe(tracker, [backing](const ScreenEventPtr&) {
        if (backing && backing->isActive.value()) backing->showRefusedHint();
    });
    UIExts::uiClick(backing->clickReceiver)
        .subscribeForOneEvent(tracker, [backing, eventOnClick = std::move(eventOnClick),
                                        forcePush = eventStream.forcePush, onClose = onClose_](Unit) {
            // The highlight still blocks the stream at this point, so an ordinary push would be
            // refused. The handler may destroy the highlight, hence the test of backing after it;
            // onClose comes last, when the node is hidden.
            eventOnClick.voidFold([&](const ScreenEventPtr& event) { forcePush(event); },
                                  [](const std::function<void()>& action) { action(); });
            if (backing) backing->node().setActive(false);
            onClose.push(Unit());
        });
}

} // namespace menus
