/*
 * Declares a row that holds either a search hit or a friend, together with the nodes that present
 * it. Row carries the data and setup applies it to the nodes; the two status setters can also be
 * called alone to change only the buttons. The click methods share one pattern: the first call
 * creates a stream and stores it in the matching private Option, and later calls reuse it.
 */
#pragma once

#include "core/values/either.h"
#include "menus/social/friend_status_entry.h"
#include "platform/engine/ui/layout/rect_transform.h"
#include "reactive/streams/observable.h"

namespace menus {

/// One row of the social screen: a player card and the buttons that fit how the player stands to it.
class SocialScreenEntry final : public SceneComponent {
public:
    /// A search hit.
    struct FindFriendUserWithStatus {
        FindFriendUser user;
        AddFriendUserStatus status = AddFriendUserStatus::Initial;

        // Compares both fields, the same two that GetHashCode combines; a field added to the
        // struct joins this comparison by itself but not the hash.
        bool operator==(const FindFriendUserWithStatus&) const = default;
        std::int32_t GetHashCode() const;
        std::string ToString() const;
    };

    /// A friend of the list.
    struct FriendWithStatusAndRequestOngoing {
        FriendWithStatus friend_;
        // True hides the row's action buttons and shows requestEnRoute instead.
        bool requestOngoing = false;

        bool operator==(const FriendWithStatusAndRequestOngoing&) const = default;
        std::int32_t GetHashCode() const;
        std::string ToString() const;
    };

    using Row = Either<FindFriendUserWithStatus, FriendWithStatusAndRequestOngoing>;

    Handle<FriendStatusEntry> friendStatusEntry;
    Handle<RectTransform> rowTransform;
    // requestEnRoute and the pending, cancel and accept nodes serve both kinds of row;
    // showIfFriend and showIfAddFriend follow the kind alone.
    Handle<SceneNode> requestEnRoute, cancelFriendshipRequest, cancelIncomingRequest, acceptIncomingRequest, pendingIn,
        pendingOut, showIfFriend, removeFriend, showIfAddFriend, requestFriendship, alreadyFriended;
    // rowTransform is listed under the name "transform", not its member name.
    QEL_FIELDS(friendStatusEntry, storedAs(rowTransform, "transform"), requestEnRoute, cancelFriendshipRequest,
               cancelIncomingRequest, acceptIncomingRequest, pendingIn, pendingOut, showIfFriend, removeFriend,
               showIfAddFriend, requestFriendship, alreadyFriended)

    Observable<Unit> requestFriendshipClicked();
    Observable<Unit> cancelFriendshipRequestClicked();
    Observable<Unit> cancelIncomingRequestClicked();
    Observable<Unit> acceptIncomingRequestClicked();
    Observable<Unit> removeFriendClicked();

    void setup(const Row& data, const GetIconForRank& getIconForRank);
    void setAddFriendUserStatus(AddFriendUserStatus status);
    // Leaves requestEnRoute as it is; setup sets that node itself.
    void setFriendStatus(FriendStatus::Type type, bool requestOngoing);

    /// The row's player.
    static const UserId& userId(const Row& data);
    /// The name the row shows.
    static std::string shownName(const Row& data);

private:
    // Each stays none until its click method is first called.
    Option<Observable<Unit>> requestFriendshipClicked_, cancelFriendshipRequestClicked_, cancelIncomingRequestClicked_,
        acceptIncomingRequestClicked_, removeFriendClicked_;
};

} // namespace menus
