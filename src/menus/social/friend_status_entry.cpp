/*
 * Fills a player's card and keeps its match clock running. Both `setup` overloads write the shared
 * card, store or clear the match data, set the status visuals and then call `refreshMatchTime`,
 * which `update` repeats with the current time. That method only computes a number and puts it
 * into `inMatchTimeLeft`; the subscription made in `awake` turns it into the label's text. The
 * helpers at the top map a friend status to the state of a search hit.
 */
#include "menus/social/friend_status_entry.h"

#include <algorithm>
#include <limits>

#include "progression/data/assets/character_data_asset.h"
#include "progression/data/assets/upgradable.h"
#include "progression/metagame/ids.h"

namespace menus {

namespace AddFriendUserStatus_ {

// The switch has no default, so a compiler can warn when an enumerator is added without a case;
// the throw is reached only by a number that matches none.
AddFriendUserStatus fromToAddFriendUserStatus(FriendStatus::Type type) {
    switch (type) {
        case FriendStatus::Type::PendingIncoming: return AddFriendUserStatus::FriendshipPendingIncoming;
        case FriendStatus::Type::PendingOutgoing: return AddFriendUserStatus::FriendshipPendingOutgoing;
        case FriendStatus::Type::Offline:
        case FriendStatus::Type::OnlineNotInMatch:
        case FriendStatus::Type::OnlinePreMatch:
        case FriendStatus::Type::OnlineInMatch:
        case FriendStatus::Type::OnlineInNotTimedMatch:
        case FriendStatus::Type::OnlinePostMatch: return AddFriendUserStatus::AlreadyFriended;
    }
    throw ArgumentOutOfRangeException("Unknown friend status type", "type", toText(static_cast<int>(type)));
}

bool isFriendshipPending(AddFriendUserStatus s) {
    switch (s) {
        case AddFriendUserStatus::FriendshipPendingIncoming:
        case AddFriendUserStatus::FriendshipPendingOutgoing: return true;
        case AddFriendUserStatus::Initial:
        case AddFriendUserStatus::RequestEnRoute:
        case AddFriendUserStatus::AlreadyFriended: return false;
    }
    throw ArgumentOutOfRangeException("Unknown add-friend status", "s", toText(static_cast<int>(s)));
}

} // namespace AddFriendUserStatus_

namespace {

Handle<Sprite> characterIcon(const UpgradableGuid& character) {
    // A character without an asset yields an empty sprite handle instead of a failure.
    const Handle<CharacterDataAsset> asset = UpgradableGuidU::getCharacterKestrumAsset(character);
    return asset ? asset->icon : Handle<Sprite>();
}

std::int32_t levelNumber(Level level) {
    // Clamped before the cast, so a level above 2147483647 shows as that number and does not turn
    // negative.
    return static_cast<std::int32_t>(
        std::min<std::uint32_t>(level.oneBased(), std::numeric_limits<std::int32_t>::max()));
}

} // namespace

std::string FriendStatusEntry::name(const Option<std::string>& name) {
    // Only a missing name is replaced; a name that is present but empty is returned empty.
    return name.isSome() ? name.get() : std::string(NAME_NOT_SET);
}

void FriendStatusEntry::awake() {
    inMatchTimeLeft.subscribe(tracker_, [this](std::uint32_t seconds) {
        if (seconds < 60) {
            textMatchTime->setText(format(inMatchTimeLeftSecondsTemplate, seconds));
        } else {
            // Whole division: a value of 120 gives "2 min left" with the default template.
            textMatchTime->setText(format(inMatchTimeLeftMinutesTemplate, seconds / 60));
        }
    });
}

void FriendStatusEntry::setCard(const Friend& user, const GetIconForRank& getIconForRank) {
    userData->set(characterIcon(user.character), name(user.name), levelNumber(user.level), user.id.discriminator());
    rankIcon->setSprite(getIconForRank(user.mmr));
}

void FriendStatusEntry::setColours(bool active) {
    userData->nickname->setColor(active ? textNicknameActive : textNicknameInactive);
    userData->level->setColor(active ? textColorLevelActive : textColorLevelInactive);
}

void FriendStatusEntry::setup(const Friend& user, bool useActiveColours, const GetIconForRank& getIconForRank) {
    setCard(user, getIconForRank);
    // Cleared before the refresh below, which then hides both time labels that an earlier friend
    // in this row may have left showing.
    maybeInMatch_ = None;
    statusText->node().setActive(false);
    onlineIndicator->setActive(false);
    offlineIndicator->setActive(false);
    setColours(useActiveColours);
    refreshMatchTime(UnixTime::now());
}

void FriendStatusEntry::setup(const FriendWithStatus& friendWithStatus, const GetIconForRank& getIconForRank) {
    setCard(friendWithStatus.friend_, getIconForRank);
    // Has to be stored before the refresh, which reads the match from here. `setFriendStatus` on
    // its own leaves this value, and so the match clock, unchanged.
    maybeInMatch_ = friendWithStatus.status.asInMatch();
    setFriendStatus(friendWithStatus.status.type());
    refreshMatchTime(UnixTime::now());
}

void FriendStatusEntry::setFriendStatus(FriendStatus::Type type) {
    const bool online = FriendStatus::isOnline(type);
    statusText->setColor(online ? textColorActive : textColorInactive);
    statusText->node().setActive(FriendStatus::isConfirmed(type));
    switch (type) {
        case FriendStatus::Type::Offline: statusText->setText(strOffline); break;
        case FriendStatus::Type::OnlineNotInMatch: statusText->setText(strOnline); break;
        case FriendStatus::Type::OnlinePreMatch: statusText->setText(strMatchStarting); break;
        case FriendStatus::Type::OnlineInMatch:
        // A match without a time limit is a match too; a pooled row must not keep another friend's text.
        case FriendStatus::Type::OnlineInNotTimedMatch: statusText->setText(strInMatch); break;
        case FriendStatus::Type::OnlinePostMatch: statusText->setText(strMatchEnding); break;
        // A pending request writes no text, so the label keeps its old one; its visibility was
        // already decided above.
        case FriendStatus::Type::PendingIncoming:
        case FriendStatus::Type::PendingOutgoing: break;
    }
    setColours(online);
    onlineIndicator->setActive(online);
    // Compared with Offline itself rather than taken as "not online", so a pending request does
    // not light the offline indicator.
    offlineIndicator->setActive(type == FriendStatus::Type::Offline);
}

void FriendStatusEntry::refreshMatchTime(UnixTime now) {
    const FriendStatus::InMatch* inMatch = nullptr;
    // The pointer stays null without a match and also when the variant holds another alternative;
    // either way no time is shown.
    if (maybeInMatch_.isSome()) inMatch = std::get_if<FriendStatus::InMatch>(&maybeInMatch_.get().v);
    if (inMatch == nullptr) {
        textMatchTime->node().setActive(false);
        textOvertime->node().setActive(false);
        return;
    }
    const bool overtime = inMatch->inOvertime(now);
    textMatchTime->node().setActive(true);
    textOvertime->node().setActive(overtime);
    // In overtime the countdown runs to the end of overtime, otherwise to the regular end.
    const std::int64_t target =
        overtime ? inMatch->overtimeEndsAt().secondsSinceEpoch : inMatch->matchEndsAt.secondsSinceEpoch;
    // The subtraction is signed and 64 bits wide, so an end that has passed gives a negative
    // number and does not wrap round.
    const std::int64_t left = target - static_cast<std::int64_t>(now.secondsSinceEpoch);
    // Below a minute the exact seconds count, never less than 0; above it the value drops to the
    // full minute. So 59 stays 59, 125 becomes 120 and -3 becomes 0, and the stored value changes
    // once a minute until the last one.
    const std::int64_t shown = left < 60 ? std::max<std::int64_t>(left, 0) : left / 60 * 60;
    inMatchTimeLeft.setValue(
        static_cast<std::uint32_t>(std::min<std::int64_t>(shown, std::numeric_limits<std::uint32_t>::max())));
}

} // namespace menus
