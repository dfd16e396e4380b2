#pragma once

#include "menus/framework/event_stream.h"
#include "menus/framework/popup.h"
#include "online/records/inbox_messages.h"
#include "online/session/session_action.h"
#include "platform/engine/text/text.h"
#include "platform/engine/ui/controls/input_field.h"
#include "reactive/trackers/disposable_tracker.h"
#include "reactive/values/rx_ref.h"
#include "toolkit/references/scene_node_state.h"
#include "toolkit/references/tag_template.h"

namespace menus {

/// One of the three answers.
class FeedbackButton final : public SceneComponent {
public:
    Handle<Text> text;
    QEL_FIELDS(text)

    Observable<Unit> click();
    void setActive(bool active) { node().setActive(active); }
};

/// Asks the player to rate the game, good, meh or bad, and to say why.
class FeedbackPopup final : public SceneComponent {
public:
    class Init;
    using Rating = SessionAction::CollectFeedback::Rating;

    Handle<SceneNode> closeButton, overlay, submitButton;
    Handle<FeedbackButton> buttonGood, buttonMeh, buttonBad;
    Handle<Text> description, title, fillDescription;
    Handle<InputField> inputField;
    /// The look once a rating is chosen: the comment field and the submit button.
    SceneNodeStates onRatingSet;
    QEL_FIELDS(closeButton, overlay, submitButton, buttonGood, buttonMeh, buttonBad, description, title,
               fillDescription, inputField, onRatingSet)
};

using FeedbackPopupTemplate = TagTemplate<FeedbackPopup>;

class FeedbackPopup::Init final : public IPopup {
public:
    /// Hidden until `show`; the texts are the configuration's.
    Init(Handle<FeedbackPopup> backing, EventStream events, IDisposableTracker& tracker, const Feedback& texts);

    /// Without the close button, only submitting leaves it.
    void show(bool showCloseButton);
    void close() override { backing->node().setActive(false); }
    void enable() { backing->node().setActive(true); }

    const Handle<FeedbackPopup> backing;
    RxRef<Option<Rating>> ratingIsSet{None};
    bool canClose = false;
};

} // namespace menus
