/*
 * Runs the popup for inviting friends to a party and the notification of a received invitation.
 * The popup combines the friends, two sets of tracked requests and the party's users into `rows`,
 * binds these to pooled entries and fits the list's height to them. A click on an entry sends the
 * invitation and feeds both trackers, which changes `rows` and so the entry's own status. The
 * notification keeps a shown flag whose changes play its animations, so `init` has to run before
 * `show` for the first one to play.
 */
#include "menus/social/party_invitations.h"

#include <algorithm>

#include "menus/framework/screen_events.h"
#include "menus/social/request_tracking.h"
#include "menus/social/social_screen.h"
#include "platform/engine/ui/layout/layout.h"
#include "progression/data/assets/character_data_asset.h"
#include "reactive/streams/observable_ops.h"
#include "reactive/values/rx_val_ops.h"
#include "toolkit/async/async.h"
#include "toolkit/nodes/kestrum_bind.h"
#include "toolkit/nodes/node_exts.h"
#include "toolkit/nodes/timeline_exts.h"
#include "toolkit/nodes/ui_exts.h"

namespace menus {

std::int32_t InviteToPartyPopupEntry::FriendWithStatusAndRequestOngoing::GetHashCode() const {
    // Both fields go into the hash, so a change of status alone normally gives the row another
    // hash.
    return combineHash(hashOf(friend_), static_cast<std::int32_t>(status));
}

std::string InviteToPartyPopupEntry::FriendWithStatusAndRequestOngoing::ToString() const {
    return format("FriendWithStatusAndRequestOngoing(friend: {0}, status: {1})", friend_, status);
}

Observable<Unit> InviteToPartyPopupEntry::inviteToPartyClicked() {
    // Created on the first call and kept, so an entry that is bound again to another friend goes
    // on using the same click stream.
    if (inviteToPartyClicked_.isNone()) inviteToPartyClicked_ = some(UIExts::uiClick(inviteButton));
    return inviteToPartyClicked_.get();
}

void InviteToPartyPopupEntry::setup(const FriendWithStatusAndRequestOngoing& row,
                                    const GetIconForRank& getIconForRank) {
    friendStatusEntry->setup(row.friend_, getIconForRank);
    setStatus(row.status);
}

// Each node is tied to one status, so one of the four shows at a time and the button is there only
// while an invitation can be sent.
void InviteToPartyPopupEntry::setStatus(Status status) {
    inviteButton->setActive(status == Status::InvitationNotSent);
    requestOngoing->setActive(status == Status::RequestOngoing);
    invitePending->setActive(status == Status::WaitingForResponse);
    alreadyInParty->setActive(status == Status::InParty);
}

void InviteToPartyPopup::awake() {
    entryTemplate->node().setActive(false);
    // The height the list has before any fitting becomes its upper limit, so it must be read
    // before `fitList` first resizes the list.
    tallestList_ = list->sizeDelta().y;
}

void InviteToPartyPopup::fitList() {
    // Hidden, nothing in it is measured: its rows would count as no height, and a popup that has never shown has not
    // yet read the most the list takes. It fits as it shows.
    if (!isActiveAndEnabled()) return;
    Layout::rebuildNow(*listContent);
    // The list shrinks to its content but never grows past the limit: with a limit of 500, content
    // of 300 gives 300 and content of 900 gives 500.
    list->setSizeWithCurrentAnchors(Axis::Vertical, std::min(listContent->rect().height, tallestList_));
}

const SceneNodePoolPtr<Handle<InviteToPartyPopupEntry>>& InviteToPartyPopup::pool() {
    if (!pool_) {
        using Pool = SceneNodePool<Handle<InviteToPartyPopupEntry>>;
        const auto original = entryTemplate;
        pool_ = Pool::a(Pool::Init::noReparenting("InviteToPartyPopup", [original] {
            // Clones go beside the template, under the same parent.
            return ComponentExts::clone(original, {.parent = original->node().parent()});
        }));
    }
    return pool_;
}

// Lists the friends who can be invited: pending requests and members of the current party are left
// out. Without a state the result is empty, which also shows the panel for having no friends.
std::vector<FriendWithStatus> InviteToPartyPopup::Init::invitable(const Option<FriendsState>& state) {
    std::vector<FriendWithStatus> friends;
    if (state.isNone()) return friends;
    const auto& maybeParty = state.get().maybeParty;
    const auto inParty = [&](const UserId& id) {
        // The right side may be read only after `isRight` has held; the short circuit ensures
        // that.
        return maybeParty.isRight() && maybeParty.unsafeGetRight().state.users.contains(id);
    };
    for (const auto& f : state.get().friends) {
        const auto type = f.status.type();
        if (type == FriendStatus::Type::PendingIncoming || type == FriendStatus::Type::PendingOutgoing) continue;
        if (!inParty(f.friend_.id)) friends.push_back(f);
    }
    // Friends that compare equal keep the order they have in the state, so they do not swap places
    // between updates.
    std::stable_sort(friends.begin(), friends.end(), &SocialScreen::Init::friendListComparer);
    return friends;
}

InviteToPartyPopup::Init::Init(IDisposableTracker& tracker, Handle<InviteToPartyPopup> backing,
                               std::shared_ptr<FriendServiceManager> friendService, EventStream events,
                               std::function<void()> onClose, GetIconForRank getIconForRank)
    : backing(backing), onClose_(std::move(onClose)) {
    ObservableOps::join(UIExts::uiClick(backing->closeButton), UIExts::uiClick(backing->overlay))
        .subscribe(tracker, [this](Unit) { close(); });

    const RxVal<std::vector<FriendWithStatus>> friends = friendService->state().map(&invitable);
    UIExts::uiClick(backing->addFriendsButton).subscribe(tracker, [this, events](Unit) {
        // Closes first, so `onClose_` has run before the event asks for the add-friends screen.
        close();
        events.push(toEvent(ScreenEvents::SimpleButton::Type::SocialAddFriends));
    });
    friends.subscribe(tracker, [backing](const std::vector<FriendWithStatus>& list) {
        backing->noFriendsPanel->setActive(list.empty());
    });

    // Recomputed from the latest of all four inputs, so nothing else needs to write a row's
    // status.
    rows = RxValOps::zip(friends, requestTracker.rx(), invitationTracker.rx(), friendService->maybePartyUsersRx,
                         [](const std::vector<FriendWithStatus>& list, const ImmutableHashSet<UserId>& requesting,
                            const ImmutableHashSet<UserId>& invited, const Option<IPartyUsers>& partyUsers) {
                             std::vector<Row> result;
                             result.reserve(list.size());
                             for (const auto& f : list) {
                                 const UserId& id = f.friend_.id;
                                 auto status = InviteToPartyPopupEntry::Status::InvitationNotSent;
                                 // The order of the tests sets the priority. A friend whose id is
                                 // in both sets shows the ongoing request, and the wait for a
                                 // response appears once the id has left the first set.
                                 if (requesting.contains(id)) {
                                     status = InviteToPartyPopupEntry::Status::RequestOngoing;
                                 } else if (invited.contains(id)) {
                                     status = InviteToPartyPopupEntry::Status::WaitingForResponse;
                                 } else if (partyUsers.isSome() && partyUsers.get().contains(id)) {
                                     status = InviteToPartyPopupEntry::Status::InParty;
                                 }
                                 result.push_back({f, status});
                             }
                             return result;
                         });

    KestrumBind::bindEnumerable(
        backing->pool(), Observable<std::vector<Row>>(rows), tracker,
        [friendService, requests = requestTracker, invitations = invitationTracker, icons = std::move(getIconForRank)](
            Handle<InviteToPartyPopupEntry> entry, const Row& row) -> DisposablePtr {
            entry->setup(row, icons);
            // The subscription is returned to the binding instead of being registered with a
            // tracker, because it belongs to this row: the callback carries this friend's id, and
            // the entry may later serve another friend.
            return entry->inviteToPartyClicked().subscribe(
                NoOpDisposableTracker::instance(),
                [friendService, requests, invitations, id = row.friend_.friend_.id](Unit) {
                    const auto answered = friendService->whenConnectedAndLoggedInF(
                        [requests, id](const FriendServiceManager::ConnectedWithState& c) {
                            // The invitation has two stages: the outer future stands for the
                            // request, and the future inside it for the friend's answer. The outer
                            // one is tracked under `requests`.
                            const auto confirmed = c.connected->inviteToParty(id);
                            trackRequest(requests, id, confirmed);
                            return confirmed.flatMap(
                                [](const FriendServiceManager::Connected::ConfirmationFuture& answer) {
                                    return answer;
                                });
                        });
                    // The flattened future covers both stages, so `invitations` follows the
                    // invitation through to the answer, past the end of the request.
                    trackRequest(invitations, id, answered);
                });
        });
    // Once the rows are bound: a few friends stand on a short panel; the popup fits again as it shows.
    rows.subscribe(tracker, [backing](const std::vector<Row>&) { backing->fitList(); });
}

void InviteToPartyPopup::Init::show() {
    // Activation comes first, because `fitList` returns at once while the popup is inactive.
    backing->node().setActive(true);
    backing->fitList();
}

void InviteToPartyPopup::Init::close() {
    backing->node().setActive(false);
    // The popup is already hidden when the callback runs; an empty callback is allowed.
    if (onClose_) onClose_();
}

void PartyNotification::awake() {
    if (director && animationAppear) TimelinePlayerExts::setInitial(*director, animationAppear, false);
}

Observable<bool> PartyNotification::onAcceptClicked() {
    if (onAcceptClicked_.isNone()) {
        // Merges the two buttons into one stream: true for join, false for decline. It is built
        // once and shared by later callers.
        onAcceptClicked_ = some(ObservableOps::join(UIExts::uiClick(joinButton).map([](Unit) { return true; }),
                                                    UIExts::uiClick(declineButton).map([](Unit) { return false; })));
    }
    return onAcceptClicked_.get();
}

void PartyNotification::show(const std::string& nickname, Level level, Handle<game::CharacterDataAsset> character) {
    node().setActive(true);
    // A missing character gives an empty icon; name and level are still shown.
    invitedByUser->set(character ? character->icon : Handle<Sprite>(), nickname, level);
    panel->setActive(true);
    // The group measures the new name once its texts have been laid out.
    if (relayout_) relayout_->stop();
    relayout_ = ASync::NextFrame(RoutineHost(*this), [group = group] {
        // A frame has passed since the handle was captured, and the group may be gone by then.
        if (!group) return;
        group->setLayoutDirty();
        Layout::rebuildNow(group->rectTransform());
    });
    shown_.setValue(true);
}

void PartyNotification::init(IDisposableTracker& tracker) {
    // Subscribes without the current value, so the initial hidden state does not play the
    // disappear animation; only later changes animate.
    shown_.subscribeWithoutEmit(tracker, [this](bool shown) {
        if (shown) {
            SceneNodeStateExts::invertedApply(requestPending);
            TimelinePlayerExts::playSimple(*director, animationAppear, true);
        } else {
            TimelinePlayerExts::playSimple(*director, animationDisappear, true);
        }
    });
}

} // namespace menus
