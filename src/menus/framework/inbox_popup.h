#pragma once

#include "menus/framework/event_stream.h"
#include "menus/framework/popup.h"
#include "online/records/inbox_messages.h"
#include "online/session/logged_in_session.h"
#include "platform/engine/text/text.h"
#include "reactive/trackers/disposable_tracker.h"
#include "toolkit/nodes/scene_node_pool.h"
#include "toolkit/references/tag_template.h"

namespace menus {

/// One message of the inbox, with its claim button.
class InboxMessageView final : public SceneComponent {
public:
    Handle<Text> rewardNumber, description, time;
    QEL_FIELDS(storedAs(rewardNumber, "_rewardNumber"), storedAs(description, "_description"), storedAs(time, "_time"),
               storedAs(claimButton_, "_claimButton"))

    Handle<SceneNode> claimButton() const { return claimButton_; }
    /// `keysToSpin` chest keys make one spin of the wheel; 0 counts no spins.
    void setup(const InboxMessage& message, std::uint32_t keysToSpin, DateTime now = DateTime::utcNow());

private:
    Handle<SceneNode> claimButton_;
};

/// The messages that the game server keeps for the player, to claim one by one or all at once.
class InboxPopup final : public SceneComponent {
public:
    class Init;

    Handle<InboxMessageView> messageTemplate;
    Handle<SceneNode> closeButton, overlay, buttonClaimAll, textEmpty, messagesPanel;
    QEL_FIELDS(storedAs(messageTemplate, "_messageTemplate"), storedAs(closeButton, "_closeButton"),
               storedAs(overlay, "_overlay"), storedAs(buttonClaimAll, "_buttonClaimAll"),
               storedAs(textEmpty, "_textEmpty"), storedAs(messagesPanel, "_messagesPanel"))

    /// The rows, kept across openings.
    const SceneNodePoolPtr<Handle<InboxMessageView>>& pool();
    /// Makes the list as tall as that many rows, up to its height in the template, past which it scrolls.
    void fitList(std::size_t rows);

protected:
    void awake() override;

private:
    SceneNodePoolPtr<Handle<InboxMessageView>> pool_;
    /// The list's height in the template, in canvas units.
    float fullHeight_ = 0;
};
using InboxPopupTemplate = TagTemplate<InboxPopup>;

class InboxPopup::Init final : public IPopup {
public:
    /// Follows the player's inbox live; `keysToSpin` is the server's chest configuration's.
    Init(Handle<InboxPopup> backing, EventStream events, GameStateRx gameStateRx, std::uint32_t keysToSpin);
    Init(Handle<InboxPopup> backing, EventStream events, const LoggedInSession& session);

    void close() override;

    const Handle<InboxPopup> backing;

private:
    EventStream events_;
    DisposableTracker tracker_;
};

} // namespace menus
