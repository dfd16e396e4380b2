/*
 * Fills the one reusable message dialog from a `Settings` value and takes it down again.
 * Constructing an `Init` stops a close animation left by the message before, resets the panel,
 * sets the texts, buttons and icons, and subscribes the clicks. Clicks push an event, and the
 * owner answers by calling `close`, which runs the close callback, ends the subscriptions and
 * hides the dialog, at once or after shrinking it. The component outlives the `Init`, so it holds
 * the running animation.
 */
#include "menus/framework/message_popup.h"

#include "menus/framework/screen_events.h"
#include "platform/engine/text/text.h"
#include "platform/engine/ui/graphics/image.h"
#include "platform/engine/ui/layout/rect_transform.h"
#include "reactive/streams/observable_ops.h"
#include "toolkit/nodes/ui_exts.h"
#include "toolkit/tweens/builders.h"
#include "toolkit/tweens/eases.h"
#include "toolkit/tweens/timeline.h"
#include "toolkit/tweens/tween_manager.h"

namespace menus {

const MessagePopup::Settings MessagePopup::Settings::temporaryConnectionFailure{
    .message = "Connection failure, please try again."};

// Copies its text from the constant above, so it has to stay below it: constants of one source
// file are initialized in the order of their definitions.
const MessagePopup::Settings MessagePopup::Settings::relayUnreachable{
    .message = temporaryConnectionFailure.message,
    .info = some(std::string("The relay of online matches cannot be reached."))};

// The parameter `settings` is moved from at once, so the callback and the whole body read the
// member through `this->settings`.
MessagePopup::Init::Init(Handle<MessagePopup> backing, EventStream events, Settings settings)
    : backing(backing), settings(std::move(settings)), events_(std::move(events)), onClose_(this->settings.onClose) {
    backing->node().setActive(true);
    // An animation still running would go on shrinking the panel and, at its end, hide the node
    // that now shows this message.
    if (backing->lastManager) {
        const DisposablePtr previous = std::move(backing->lastManager);
        previous->Dispose();
    }
    // A close towards a target leaves the panel at scale zero and at the target's position, so
    // both are put back.
    backing->messagePanel->setLocalScale(Vector3::one);
    backing->messagePanel->setAnchoredPosition(Vector2::zero);
    backing->messageText->setText(this->settings.message);

    setUpButton(backing->okButton, backing->okButtonText, this->settings.confirmButton);
    setUpButton(backing->secondButton, backing->secondButtonText, this->settings.secondButton);
    // Their row keeps its height with neither button in it: an info line alone would stand over an empty band.
    if (const auto row = backing->okButton->parent();
        row && row == backing->secondButton->parent() && row != backing->foot)
        row->setActive(this->settings.confirmButton.isSome() || this->settings.secondButton.isSome());

    backing->infoTextWithButton->node().setActive(this->settings.info.isSome());
    if (this->settings.info.isSome()) backing->infoTextWithButton->setText(this->settings.info.get());
    const auto showIcon = [](Handle<Image> image, const Option<Handle<Sprite>>& sprite) {
        image->node().setActive(sprite.isSome());
        if (sprite.isSome()) image->setSprite(sprite.get());
    };
    showIcon(backing->messageIconRight, this->settings.icon);
    showIcon(backing->messageIconBottom, this->settings.iconBottom);
    if (backing->foot.get()) {
        const auto& shown = this->settings;
        // The right icon does not count here: a message with that icon alone still hides the foot.
        backing->foot->setActive(shown.confirmButton.isSome() || shown.secondButton.isSome() || shown.info.isSome() ||
                                 shown.iconBottom.isSome());
    }

    // A message may come over a guided step or a prize that holds the rest of the menu back: its close, like the back
    // key, answers all the same. Its buttons' actions stay held back.
    ObservableOps::join(UIExts::uiClick(backing->closeButton), UIExts::uiClick(backing->overlay))
        .subscribe(tracker_, [events = events_](Unit) {
            const auto& push = events.pushPastBlock ? events.pushPastBlock : events.push;
            push(ScreenEvents::MessagePopupClicked::instance);
        });
}

void MessagePopup::Init::setUpButton(Handle<SceneNode> button, Handle<Text> label, const Option<Button>& data) {
    button->setActive(data.isSome());
    if (data.isNone()) return;
    label->setText(data.get().text);
    // The push closes this popup, which ends the subscription: the click keeps its own copies.
    UIExts::uiClick(button).subscribe(tracker_, [events = events_, onClick = data.get().onClick](Unit) {
        if (events.push(ScreenEvents::MessagePopupClicked::instance)) onClick();
    });
}

void MessagePopup::Init::close() {
    // Runs first and on both paths, while the dialog is still visible.
    onClose_();
    tracker_.Dispose();
    if (settings.scaleOutTarget.isNone()) {
        backing->node().setActive(false);
        return;
    }
    const Handle<RectTransform> panel = backing->messagePanel;
    const float duration = backing->easeOutDuration;
    const auto timeline =
        TweenTimeline::Builder::create()
            .insert(0, Tweener<>::tweenScale(panel, Vector3::one, Vector3::zero, Eases::linear, duration))
            .insert(0, Tweener<>::tweenPosition(panel, panel->position(), settings.scaleOutTarget.get()->position(),
                                                Eases::linear, duration))
            .build();
    const auto manager = TweenManagerExts::managed(timeline);
    // Captures the node and not `this`, since the `Init` may be gone before the animation ends;
    // the check covers a node destroyed meanwhile.
    manager->addOnEndCallback([node = Handle<SceneNode>(&backing->node())](TweenCallback::Event) {
        if (node) node->setActive(false);
    });
    manager->play();
    backing->lastManager = manager;
}

} // namespace menus
