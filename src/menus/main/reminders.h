#pragma once

#include "core/time/unix_time.h"
#include "menus/base.h"
#include "online/records/config/chests_config.h"
#include "online/session/player_values.h"
#include "online/session/push_messaging.h"

namespace menus {

/// The four phone reminders that the main screen keeps scheduled while it lives: a full battle-token pool, new
/// daily missions, and (twice) free items in the shop. Each is cancelled and scheduled anew on every change.
class MainScreenReminders {
public:
    struct Reminder {
        std::int32_t id;
        std::string_view text;
        std::string_view channel;
    };
    static constexpr Reminder poolFull{1, "Your battle tokens are fully replenished! Time to head into battle!",
                                       GameNotifications::channelIdChests};
    static constexpr Reminder newMissions{2, "You got new missions to complete!",
                                          GameNotifications::channelIdDailyQuestRefresh};
    static constexpr Reminder freeOffers{3, "You have free stuff to claim in the shop!",
                                         GameNotifications::channelIdFreeOffer};
    static constexpr Reminder freeOffersSoon{4, "Do not miss out on your free items! Visit the shop now!",
                                             GameNotifications::channelIdFreeOffer};
    /// Reminder 4 comes this long before the offers refresh.
    static constexpr std::int64_t freeOffersSoonSeconds = 2 * 60 * 60;

    struct Sources {
        RxVal<ChestKeys> currentPoolKeysRx;
        RxVal<MaxChestKeys> maxChestKeys;
        RxVal<PassiveIncomeChestKeysPerSecond> passiveIncomePerSecond;
        GameStateRx gameStateRx;
        RxVal<bool> hasFreeShopOffersRx;
    };
    /// Now, in whole seconds of Unix time.
    using Clock = std::function<UnixTime()>;

    MainScreenReminders(IDisposableTracker& tracker, const Sources& sources, const GameNotifications& notifications,
                        Clock now = &UnixTime::now);

    /// Seconds until the pool is full, rounded up; none when it never fills (no refill) or is over its maximum.
    static Option<std::int64_t> secondsUntilPoolFull(ChestKeys current, MaxChestKeys max,
                                                     PassiveIncomeChestKeysPerSecond rate);

private:
    /// Cancels the reminder and schedules it for `target` unless that is none or past.
    void reschedule(const Reminder& reminder, Option<UnixTime> target) const;

    const GameNotifications& notifications_;
    Clock now_;
};

} // namespace menus
