/*
 * Works out when menu dots show by comparing live game state with marks kept in preferences. Two
 * dictionaries hold the marks: one bool per key for "seen", and one count per item for the
 * technologies last looked at. The results are reactive values, so a dot changes when either the
 * state or its mark does. For weapons, `fromWeaponLockedState` picks between the two kinds of dot.
 */
#include "online/session/dot_notifications.h"

#include "game/binding/conversions.h"
#include "online/progress/not_enough_resources.h"
#include "reactive/values/rx_val_ops.h"

namespace online {
namespace {

// An item without a count gives a constant 0, which is never above the last seen count, so it
// shows no dot.
RxVal<std::uint32_t> availableFor(const UpgradableGuid& guid, const PlayerValues& session) {
    const auto* count = session.availableTechnologiesToUnlock.find(guid);
    return count ? *count : RxVal<std::uint32_t>::constant(0);
}

} // namespace

std::string DotNotifications::shortId(const QGuid& guid) { return Conversions::toShortUUIDString(guid); }

// The defaults, false and 0, make an unknown item unseen: its first available technology already
// shows a dot. The dictionaries are shared pointers so that values handed out can hold them
// weakly.
DotNotifications::DotNotifications(GameStateRx gameStateRx, RxVal<Level> playerLevelRx, const PrefValStorage& prefVal)
    : gameStateRx_(std::move(gameStateRx)),
      playerLevelRx_(std::move(playerLevelRx)),
      notificationSeen_(std::make_shared<PrefValDictionary<std::string, bool>>(prefVal.dictionary<std::string, bool>(
          "dn_ns", [](const std::string& key) { return key; }, SerializedRW::boolean(), false))),
      lastSeenTechnologiesAvailable_(std::make_shared<PrefValDictionary<UpgradableGuid, std::uint32_t>>(
          prefVal.dictionary<UpgradableGuid, std::uint32_t>(
              "dn_nt", [](const UpgradableGuid& guid) { return shortId(guid.guid()); }, SerializedRW::uInteger(),
              0u))) {}

// Goes through the same short key as the item dots, so marking a guid here also hides its "can be
// bought" dot.
void DotNotifications::setNotificationSeen(const QGuid& guid, bool seen) { setNotificationSeen(shortId(guid), seen); }

void DotNotifications::setNotificationSeen(const std::string& key, bool seen) {
    notificationSeen_->get(key).setValue(seen);
}

PrefVal<bool> DotNotifications::getNotificationSeen(const std::string& key) { return notificationSeen_->get(key); }

RxVal<RedDotNotification::State> DotNotifications::calculateAndResetSeenNotificationState(const QGuid& guid,
                                                                                          bool shouldShow) {
    return calculateAndResetSeenNotificationStateStr(shortId(guid), shouldShow);
}

RxVal<RedDotNotification::State> DotNotifications::calculateAndResetSeenNotificationStateStr(const std::string& key,
                                                                                             bool shouldShow) {
    // `shouldShow` is fixed for the returned value, which then follows the mark alone. A caller
    // whose condition changes must ask again.
    const PrefVal<bool> seen = notificationSeen_->get(key);
    if (!shouldShow) seen.setValue(false);
    return seen.map([shouldShow](bool wasSeen) {
        return shouldShow && !wasSeen ? RedDotNotification::State::ShowExcMark : RedDotNotification::State::Hidden;
    });
}

RxVal<bool> DotNotifications::technologiesNotificationDotState(const UpgradableGuid& guid,
                                                               const PlayerValues& session) {
    // With 2 seen and 3 available the dot shows; storing 3 hides it, as 3 < 3 is false. If the
    // available count then falls to 1, the stored 3 stays, and the dot returns only at 4.
    const RxVal<std::uint32_t> lastSeen = lastSeenTechnologiesAvailable_->get(guid);
    return RxValOps::zip(availableFor(guid, session), lastSeen,
                         [](std::uint32_t available, std::uint32_t seen) { return seen < available; });
}

void DotNotifications::setTechnologiesNotificationSeen(const UpgradableGuid& guid, const PlayerValues& session) {
    // Stores the count of this moment; technologies that become available later raise it above the
    // mark again.
    lastSeenTechnologiesAvailable_->get(guid).setValue(availableFor(guid, session).value());
}

RxVal<bool> DotNotifications::itemCanBeBoughtNotificationShown(const UpgradableGuid& guid, UnlockCostSoft cost,
                                                               Option<Level> levelRequirement) {
    const RxVal<bool> canBuy =
        RxValOps::zip(gameStateRx_, playerLevelRx_,
                      [guid, cost, levelRequirement](const std::shared_ptr<GameState>& state, Level playerLevel) {
                          // An item with no state entry counts as locked, so it can still get a
                          // dot.
                          const UpgradableState* upgradable = state->upgradables().find(guid);
                          if (upgradable && upgradable->unlocked) return false;
                          if (NotEnoughResources::check(*state, IUnlockCostShopOffer(cost))) return false;
                          // Without a requirement any level passes; otherwise the player's level
                          // must be equal or higher.
                          return !levelRequirement || playerLevel.level >= levelRequirement.get().level;
                      });
    const std::string key = shortId(guid.guid());
    // Weak: the dictionary belongs to this object, the value to a screen that may outlive it.
    const std::weak_ptr<PrefValDictionary<std::string, bool>> seenMarks = notificationSeen_;
    // Follows the mark for as long as `canBuy` keeps its value. Say the item becomes affordable:
    // the dot shows until it is marked seen. If the money is then spent, `canBuy` turns false and
    // the mark is cleared, so the dot shows again once the item is affordable.
    return canBuy
        .flatMap([key, seenMarks](bool shouldShow) -> RxVal<RedDotNotification::State> {
            const auto marks = seenMarks.lock();
            // After the owner is gone there are no marks to read, so the dot stays hidden.
            if (!marks) return RxVal<RedDotNotification::State>::constant(RedDotNotification::State::Hidden);
            const PrefVal<bool> seen = marks->get(key);
            if (!shouldShow) seen.setValue(false);
            return seen.map([shouldShow](bool wasSeen) {
                return shouldShow && !wasSeen ? RedDotNotification::State::ShowExcMark
                                              : RedDotNotification::State::Hidden;
            });
        })
        .map([](RedDotNotification::State state) { return state == RedDotNotification::State::ShowExcMark; });
}

RxVal<bool> DotNotifications::fromWeaponLockedState(const LockedState& lockedState, const RangedWeaponDataAsset& w,
                                                    const PlayerValues& session) {
    const UpgradableGuid guid(w.link());
    // A locked item can only be bought, an unlocked one can only gain technologies, so one of the
    // two dots applies at a time.
    if (lockedState.isLocked())
        return itemCanBeBoughtNotificationShown(guid, w.unlockCost, lockedState.levelRequirement());
    return technologiesNotificationDotState(guid, session);
}

} // namespace online
