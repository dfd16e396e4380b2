#include "menus/widgets/tutorial_click_button.h"

#include "toolkit/nodes/ui_exts.h"

namespace menus {

UiTutorialClickButton::Init::Init(Handle<UiTutorialClickButton> backing,
                                  Either<ScreenEventPtr, std::function<void()>> eventOnClick,
                                  IDisposableTracker& tracker, EventStream eventStream)
    : backing(backing), isActive(backing->isActive) {
    backing->node().setActive(false);
    const Ref<bool> blocker = eventStream.blockEvents.takeRef();
    isActive.subscribe(tracker, [blocker](bool active) { blocker.setValue(active); });
    UIExts::uiClick(backing->clickReceiver)
        .subscribeForOneEvent(tracker, [backing, eventOnClick = std::move(eventOnClick),
                                        forcePush = eventStream.forcePush, onClose = onClose_](Unit) {
            eventOnClick.voidFold([&](const ScreenEventPtr& event) { forcePush(event); },
                                  [](const std::function<void()>& action) { action(); });
            if (backing) backing->node().setActive(false);
            onClose.push(Unit());
        });
}

} // namespace menus
