#pragma once

#include <functional>
#include <memory>

#include "menus/framework/event_stream.h"
#include "menus/framework/popup.h"
#include "menus/social/friend_status_entry.h"
#include "online/api/connected_server_api.h"
#include "online/friends/friend_service_manager.h"
#include "platform/engine/animation/timeline.h"
#include "platform/engine/ui/layout/layout_group.h"
#include "reactive/streams/subject.h"
#include "toolkit/async/frame_routine.h"
#include "toolkit/nodes/scene_node_pool.h"
#include "toolkit/references/scene_node_state.h"
#include "toolkit/references/tag_template.h"

namespace game {
class CharacterDataAsset;
}

namespace menus {

/// A friend in the invite popup, with the state of the invitation sent to them.
class InviteToPartyPopupEntry final : public SceneComponent {
public:
    enum class Status : std::uint8_t { InvitationNotSent, RequestOngoing, WaitingForResponse, InParty };

    struct FriendWithStatusAndRequestOngoing {
        FriendWithStatus friend_;
        Status status = Status::InvitationNotSent;

        bool operator==(const FriendWithStatusAndRequestOngoing&) const = default;
        std::int32_t GetHashCode() const;
        std::string ToString() const;
    };

    Handle<FriendStatusEntry> friendStatusEntry;
    Handle<SceneNode> inviteButton, requestOngoing, invitePending, alreadyInParty;
    QEL_FIELDS(friendStatusEntry, inviteButton, requestOngoing, invitePending, alreadyInParty)

    Observable<Unit> inviteToPartyClicked();
    void setup(const FriendWithStatusAndRequestOngoing& row, const GetIconForRank& getIconForRank);
    /// Exactly one of the four nodes shows.
    void setStatus(Status status);

private:
    Option<Observable<Unit>> inviteToPartyClicked_;
};
QEL_ENUM_NAMES(InviteToPartyPopupEntry::Status, InvitationNotSent, RequestOngoing, WaitingForResponse, InParty)

/// The confirmed friends who are not in the player's party, each with an invite button.
class InviteToPartyPopup final : public SceneComponent {
public:
    class Init;

    Handle<InviteToPartyPopupEntry> entryTemplate;
    Handle<SceneNode> closeButton, overlay, noFriendsPanel, addFriendsButton;
    /// The scrolling list and the column of rows in it; the list's height in the template is the most it takes.
    Handle<RectTransform> list, listContent;
    QEL_FIELDS(entryTemplate, closeButton, overlay, noFriendsPanel, addFriendsButton, list, listContent)

    /// The rows, copies of the template beside it.
    const SceneNodePoolPtr<Handle<InviteToPartyPopupEntry>>& pool();
    /// Makes the list as tall as its rows, up to its height in the template, past which it scrolls; the panel around
    /// it follows. Does nothing while the popup is hidden: `Init::show` fits it.
    void fitList();

protected:
    void awake() override;

private:
    SceneNodePoolPtr<Handle<InviteToPartyPopupEntry>> pool_;
    float tallestList_ = 0;
};

class InviteToPartyPopup::Init final : public IPopup {
public:
    using Row = InviteToPartyPopupEntry::FriendWithStatusAndRequestOngoing;

    Init(IDisposableTracker& tracker, Handle<InviteToPartyPopup> backing,
         std::shared_ptr<FriendServiceManager> friendService, EventStream events, std::function<void()> onClose,
         GetIconForRank getIconForRank);

    void show();
    /// Hides it and runs `onClose`.
    void close() override;

    /// The friends who can be invited: confirmed, not in the party, in the friends list's order.
    static std::vector<FriendWithStatus> invitable(const Option<FriendsState>& state);

    const Handle<InviteToPartyPopup> backing;
    /// From the invitation until the service confirms it.
    RequestTracker requestTracker;
    /// From the click until the friend has answered.
    RequestTracker invitationTracker;
    RxVal<std::vector<Row>> rows;

private:
    std::function<void()> onClose_;
};

/// The banner of an invitation into another player's party, with join and decline.
class PartyNotification final : public SceneComponent {
public:
    Handle<SceneNode> joinButton, declineButton, panel;
    Handle<TimelinePlayer> director;
    Handle<TimelineAsset> animationAppear, animationDisappear;
    Handle<UserNameLevelAndIcon> invitedByUser;
    Handle<HorizontalLayout> group;
    /// The waiting look once the player chose to join.
    std::vector<SceneNodeState> requestPending;
    QEL_FIELDS(joinButton, declineButton, panel, director, animationAppear, animationDisappear, invitedByUser, group,
               requestPending)

    /// `nickname` comes through `FriendStatusEntry::name`.
    void show(const std::string& nickname, Level level, Handle<game::CharacterDataAsset> character);
    void hide() { shown_.setValue(false); }
    void setRequestPending() { SceneNodeStateExts::apply(requestPending); }
    /// Plays the animations on later changes of `shown`, for as long as `tracker` lives.
    void init(IDisposableTracker& tracker);

    RxVal<bool> shown() const { return shown_; }
    /// True for join, false for decline.
    Observable<bool> onAcceptClicked();

protected:
    void awake() override;

private:
    RxRef<bool> shown_{false};
    Option<Observable<bool>> onAcceptClicked_;
    FrameRoutinePtr relayout_;
};

using PartyNotificationTemplate = TagTemplate<PartyNotification>;

} // namespace menus
