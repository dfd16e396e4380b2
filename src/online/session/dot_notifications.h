#pragma once

#include "online/session/player_values.h"
#include "toolkit/prefs/pref_val_storage.h"

namespace online {

namespace RedDotNotification {
/// What a menu button's dot shows.
enum class State : std::int32_t { Hidden = 0, ShowExcMark = 1, ShowAP = 2 };
QEL_ENUM_NAMES(State, Hidden, ShowExcMark, ShowAP)
} // namespace RedDotNotification

/// The dots on the buttons of characters and weapons: a locked item that the player can now buy, and an item with
/// more technologies to unlock than the player last looked at. What was seen is kept in the account's preferences.
class DotNotifications {
public:
    DotNotifications(GameStateRx gameStateRx, RxVal<Level> playerLevelRx, const PrefValStorage& prefVal);

    void setNotificationSeen(const QGuid& guid, bool seen);
    void setNotificationSeen(const std::string& key, bool seen);
    PrefVal<bool> getNotificationSeen(const std::string& key);
    RxVal<RedDotNotification::State> calculateAndResetSeenNotificationState(const QGuid& guid, bool shouldShow);
    /// A false `shouldShow` clears the seen mark at once, so that the dot shows again when it next should.
    RxVal<RedDotNotification::State> calculateAndResetSeenNotificationStateStr(const std::string& key, bool shouldShow);
    /// While more technologies are available than were last seen.
    RxVal<bool> technologiesNotificationDotState(const UpgradableGuid& guid, const PlayerValues& session);
    void setTechnologiesNotificationSeen(const UpgradableGuid& guid, const PlayerValues& session);
    /// While the item is locked, affordable and within the player's level, and not marked seen since.
    RxVal<bool> itemCanBeBoughtNotificationShown(const UpgradableGuid& guid, UnlockCostSoft cost,
                                                 Option<Level> levelRequirement);
    RxVal<bool> fromWeaponLockedState(const LockedState& lockedState, const RangedWeaponDataAsset& w,
                                      const PlayerValues& session);

    /// "dn_ns:" and "dn_nt:" are followed by this: 22 characters.
    static std::string shortId(const QGuid& guid);

private:
    GameStateRx gameStateRx_;
    RxVal<Level> playerLevelRx_;
    std::shared_ptr<PrefValDictionary<std::string, bool>> notificationSeen_;
    std::shared_ptr<PrefValDictionary<UpgradableGuid, std::uint32_t>> lastSeenTechnologiesAvailable_;
};

} // namespace online
