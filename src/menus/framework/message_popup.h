#pragma once

#include "menus/framework/event_stream.h"
#include "menus/framework/popup.h"
#include "online/session/session_action.h"
#include "platform/engine/render/assets/sprite.h"
#include "platform/engine/text/text.h"
#include "platform/engine/ui/graphics/image.h"
#include "platform/engine/ui/layout/rect_transform.h"
#include "reactive/trackers/disposable_tracker.h"
#include "toolkit/references/tag_template.h"

namespace menus {

/// The menu's general dialog, one component reused for every message. Each click goes through the event stream.
class MessagePopup final : public SceneComponent {
public:
    struct Button {
        std::string text;
        /// Runs once the click was accepted, after the popup closed.
        SessionCallback onClick;
        QEL_RECORD(Button, text, onClick)
    };

    struct Settings {
        std::string message;
        Option<Handle<Sprite>> icon = None;
        Option<Handle<Sprite>> iconBottom = None;
        Option<std::string> info = None;
        Option<Button> confirmButton = None;
        Option<Button> secondButton = None;
        /// When present, closing shrinks the panel towards it.
        Option<Handle<Transform>> scaleOutTarget = None;
        /// Runs whatever closed the popup.
        SessionCallback onClose = SessionCallback([] {});
        QEL_RECORD(Settings, message, icon, iconBottom, info, confirmButton, secondButton, scaleOutTarget, onClose)

        static const Settings temporaryConnectionFailure;
        /// The connection failure, with the relay that hosts online matches named as what cannot be reached.
        static const Settings relayUnreachable;
    };

    class Init;

    Handle<Text> messageText, infoTextWithButton, okButtonText, secondButtonText;
    Handle<Image> messageIconRight, messageIconBottom;
    Handle<SceneNode> okButton, secondButton, closeButton, overlay;
    Handle<RectTransform> messagePanel;
    /// Seconds.
    float easeOutDuration = 0.1f;
    /// Optional: what holds the buttons, the info and the bottom icon below the message, hidden while none of them
    /// shows, so that a message alone stands on a short panel rather than a half empty one.
    Handle<SceneNode> foot;
    QEL_FIELDS(storedAs(messageText, "_messageText"), storedAs(infoTextWithButton, "_infoTextWithButton"),
               storedAs(okButtonText, "_okButtonText"), storedAs(secondButtonText, "_secondButtonText"),
               storedAs(messageIconRight, "_messageIconRight"), storedAs(messageIconBottom, "_messageIconBottom"),
               storedAs(okButton, "_okButton"), storedAs(secondButton, "_secondButton"),
               storedAs(closeButton, "_closeButton"), storedAs(overlay, "_overlay"),
               storedAs(messagePanel, "_messagePanel"), storedAs(easeOutDuration, "_easeOutDuration"),
               storedAs(foot, "_foot"))

    /// The close animation started last, so that the next message can stop it.
    DisposablePtr lastManager;
};

using MessagePopupTemplate = TagTemplate<MessagePopup>;

/// One shown message, from its construction until `close`.
class MessagePopup::Init final : public IPopup {
public:
    /// Shows the message at once. The owner closes the previous message first.
    Init(Handle<MessagePopup> backing, EventStream events, Settings settings);

    void close() override;

    const Handle<MessagePopup> backing;
    const Settings settings;

private:
    void setUpButton(Handle<SceneNode> button, Handle<Text> label, const Option<Button>& data);

    EventStream events_;
    DisposableTracker tracker_;
    SessionCallback onClose_;
};

} // namespace menus
