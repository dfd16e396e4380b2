#pragma once

#include <functional>

#include "menus/widgets/small_widgets.h"
#include "online/friends/friend_records.h"
#include "platform/engine/render/assets/sprite.h"
#include "platform/engine/text/text.h"
#include "platform/engine/ui/graphics/image.h"
#include "reactive/trackers/disposable_tracker.h"
#include "reactive/values/rx_ref.h"

namespace menus {

/// The rank icon of a rating.
using GetIconForRank = std::function<Handle<Sprite>(MMR)>;

/// How a search hit stands to the player.
enum class AddFriendUserStatus : std::uint8_t {
    Initial,
    /// A request of the social screen for that user is in flight.
    RequestEnRoute,
    FriendshipPendingIncoming,
    FriendshipPendingOutgoing,
    AlreadyFriended,
};
QEL_ENUM_NAMES(AddFriendUserStatus, Initial, RequestEnRoute, FriendshipPendingIncoming, FriendshipPendingOutgoing,
               AlreadyFriended)

namespace AddFriendUserStatus_ {
/// Pending requests keep their direction; every confirmed status is `AlreadyFriended`. Throws on "type" for a number
/// outside the enumeration.
AddFriendUserStatus fromToAddFriendUserStatus(FriendStatus::Type type);
/// Throws on "s" for a number outside the enumeration.
bool isFriendshipPending(AddFriendUserStatus s);
} // namespace AddFriendUserStatus_

/// A player's card in the friends lists and the party invitations: icon, name, level, rank, and while a friend plays,
/// how long the match has left.
class FriendStatusEntry final : public SceneComponent {
public:
    static constexpr std::string_view NAME_NOT_SET = "not set";

    Handle<UserNameLevelAndIcon> userData;
    Handle<Image> rankIcon;
    Handle<Text> statusText, textOvertime, textMatchTime;
    Handle<SceneNode> onlineIndicator, offlineIndicator;
    Color textColorActive, textColorInactive, textNicknameActive, textNicknameInactive, textColorLevelActive,
        textColorLevelInactive;
    std::string strOffline = "Offline", strOnline = "Online", strInMatch = "In a match",
                strMatchStarting = "Match starting", strMatchEnding = "Match ending";
    /// {0}: seconds, below a minute; {0}: whole minutes otherwise.
    std::string inMatchTimeLeftSecondsTemplate = "{0}s left", inMatchTimeLeftMinutesTemplate = "{0} min left";
    QEL_FIELDS(userData, rankIcon, statusText, textOvertime, textMatchTime, onlineIndicator, offlineIndicator,
               textColorActive, textColorInactive, textNicknameActive, textNicknameInactive, textColorLevelActive,
               textColorLevelInactive, strOffline, strOnline, strInMatch, strMatchStarting, strMatchEnding,
               inMatchTimeLeftSecondsTemplate, inMatchTimeLeftMinutesTemplate)

    /// The name every friend and party member is shown by: "not set" for none.
    static std::string name(const Option<std::string>& name);

    /// A player who is not a friend: no status, active or inactive colours.
    void setup(const Friend& user, bool useActiveColours, const GetIconForRank& getIconForRank);
    void setup(const FriendWithStatus& friendWithStatus, const GetIconForRank& getIconForRank);
    void setFriendStatus(FriendStatus::Type type);
    /// The match time of the shown friend at `now`; `update` calls it with the clock.
    void refreshMatchTime(UnixTime now);

    /// Seconds left in the shown friend's match: exact below a minute, else whole minutes.
    RxRef<std::uint32_t> inMatchTimeLeft{0};

protected:
    void awake() override;
    void update() override { refreshMatchTime(UnixTime::now()); }

private:
    void setCard(const Friend& user, const GetIconForRank& getIconForRank);
    void setColours(bool active);

    Option<IFriendStatusOnlineInMatch> maybeInMatch_;
    /// Last: the time label's subscription.
    DisposableTracker tracker_;
};

} // namespace menus
