/*
 * Shows one row of the social screen by switching its child nodes on and off to match the row's
 * data, and hands out the click streams of its buttons. setup reads which side of the Either is
 * filled, fills the player card that both sides share, and passes the status on to the setter for
 * that side. Both setters drive some of the same nodes, such as pendingIn and pendingOut, so the
 * last call decides what is visible.
 */
#include "menus/social/social_screen_entry.h"

#include "toolkit/nodes/ui_exts.h"

namespace menus {

namespace {

// Builds the stream on the first call and keeps it in the caller's field. Later calls return the
// stored stream and do not look at node again.
Observable<Unit> clicksOf(Option<Observable<Unit>>& cached, Handle<SceneNode> node) {
    if (cached.isNone()) cached = some(UIExts::uiClick(node));
    return cached.get();
}

} // namespace

std::int32_t SocialScreenEntry::FindFriendUserWithStatus::GetHashCode() const {
    return combineHash(hashOf(user), static_cast<std::int32_t>(status));
}

std::string SocialScreenEntry::FindFriendUserWithStatus::ToString() const {
    return format("FindFriendUserWithStatus(user: {0}, status: {1})", user, status);
}

std::int32_t SocialScreenEntry::FriendWithStatusAndRequestOngoing::GetHashCode() const {
    return combineHash(hashOf(friend_), hashOf(requestOngoing));
}

std::string SocialScreenEntry::FriendWithStatusAndRequestOngoing::ToString() const {
    return format("FriendWithStatusAndRequestOngoing(friend: {0}, requestOngoing: {1})", friend_,
                  requestOngoing ? "True" : "False");
}

Observable<Unit> SocialScreenEntry::requestFriendshipClicked() {
    return clicksOf(requestFriendshipClicked_, requestFriendship);
}
Observable<Unit> SocialScreenEntry::cancelFriendshipRequestClicked() {
    return clicksOf(cancelFriendshipRequestClicked_, cancelFriendshipRequest);
}
Observable<Unit> SocialScreenEntry::cancelIncomingRequestClicked() {
    return clicksOf(cancelIncomingRequestClicked_, cancelIncomingRequest);
}
Observable<Unit> SocialScreenEntry::acceptIncomingRequestClicked() {
    return clicksOf(acceptIncomingRequestClicked_, acceptIncomingRequest);
}
Observable<Unit> SocialScreenEntry::removeFriendClicked() { return clicksOf(removeFriendClicked_, removeFriend); }

const UserId& SocialScreenEntry::userId(const Row& data) {
    // The right side nests twice: the row holds a friend with a status, and that holds the friend
    // with the id.
    return data.isLeft() ? data.unsafeGetLeft().user.id : data.unsafeGetRight().friend_.friend_.id;
}

std::string SocialScreenEntry::shownName(const Row& data) {
    // A search hit shows its name as it is, while a friend's name first goes through
    // FriendStatusEntry::name.
    return data.isLeft() ? data.unsafeGetLeft().user.name
                         : FriendStatusEntry::name(data.unsafeGetRight().friend_.friend_.name);
}

void SocialScreenEntry::setup(const Row& data, const GetIconForRank& getIconForRank) {
    // Exactly one of these two nodes is on after setup, whatever the row showed before.
    showIfAddFriend->setActive(data.isLeft());
    showIfFriend->setActive(data.isRight());
    if (data.isLeft()) {
        const auto& found = data.unsafeGetLeft();
        friendStatusEntry->setup(Friend(found.user), found.status != AddFriendUserStatus::AlreadyFriended,
                                 getIconForRank);
        setAddFriendUserStatus(found.status);
    } else {
        const auto& row = data.unsafeGetRight();
        friendStatusEntry->setup(row.friend_, getIconForRank);
        // setFriendStatus does not touch this node, so it is set here from the same flag.
        requestEnRoute->setActive(row.requestOngoing);
        setFriendStatus(row.friend_.status.type(), row.requestOngoing);
    }
}

// Sets all eight nodes on each call, so a reused row keeps nothing of its former status.
// FriendshipPendingIncoming, for example, turns on pendingIn and its cancel and accept buttons and
// turns the other five off.
void SocialScreenEntry::setAddFriendUserStatus(AddFriendUserStatus status) {
    using S = AddFriendUserStatus;
    requestFriendship->setActive(status == S::Initial);
    requestEnRoute->setActive(status == S::RequestEnRoute);
    alreadyFriended->setActive(status == S::AlreadyFriended);
    const bool incoming = status == S::FriendshipPendingIncoming, outgoing = status == S::FriendshipPendingOutgoing;
    pendingIn->setActive(incoming);
    cancelIncomingRequest->setActive(incoming);
    acceptIncomingRequest->setActive(incoming);
    pendingOut->setActive(outgoing);
    cancelFriendshipRequest->setActive(outgoing);
}

void SocialScreenEntry::setFriendStatus(FriendStatus::Type type, bool requestOngoing) {
    // While a request is ongoing all six nodes below go off, so the row offers no second action
    // until it ends.
    const bool idle = !requestOngoing;
    const bool incoming = idle && type == FriendStatus::Type::PendingIncoming;
    const bool outgoing = idle && type == FriendStatus::Type::PendingOutgoing;
    removeFriend->setActive(idle && FriendStatus::isConfirmed(type));
    pendingIn->setActive(incoming);
    cancelIncomingRequest->setActive(incoming);
    acceptIncomingRequest->setActive(incoming);
    cancelFriendshipRequest->setActive(outgoing);
    pendingOut->setActive(outgoing);
}

} // namespace menus
