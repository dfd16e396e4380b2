/*
 * Turns changes in the player's values into phone notifications. The constructor subscribes to the
 * token pool and the game state, works out a target time for each reminder and hands it to
 * reschedule. The object must outlive the tracker's subscriptions, which capture it, and the
 * notifications it refers to.
 */
#include "menus/main/reminders.h"

#include <cmath>

#include "reactive/values/rx_val_ops.h"

namespace menus {

Option<std::int64_t> MainScreenReminders::secondsUntilPoolFull(ChestKeys current, MaxChestKeys max,
                                                               PassiveIncomeChestKeysPerSecond rate) {
    // An overfull pool or no refill never fills up: nothing to remind of.
    if (current.keys > max.v || !(rate.v > 0)) return None;
    // With 70 of 100 keys and a rate of 4 per second this is 30 / 4 = 7.5, so 8 seconds. Narrowing
    // to float before ceil drops a tiny excess such as 100.0000001, which would otherwise become
    // 101.
    const double seconds = static_cast<double>(max.v - current.keys) / rate.v;
    return some(static_cast<std::int64_t>(std::ceil(static_cast<float>(seconds))));
}

MainScreenReminders::MainScreenReminders(IDisposableTracker& tracker, const Sources& sources,
                                         const GameNotifications& notifications, Clock now)
    : notifications_(notifications), now_(std::move(now)) {
    RxValOps::zip(sources.currentPoolKeysRx, sources.maxChestKeys, sources.passiveIncomePerSecond,
                  [](ChestKeys current, MaxChestKeys max, PassiveIncomeChestKeysPerSecond rate) {
                      return secondsUntilPoolFull(current, max, rate);
                  })
        .subscribe(tracker, [this](const Option<std::int64_t>& seconds) {
            reschedule(poolFull,
                       seconds.map([this](std::int64_t s) { return UnixTime(static_cast<std::int64_t>(now_()) + s); }));
        });
    sources.gameStateRx.subscribe(
        tracker, [this, freeShopOffers = sources.hasFreeShopOffersRx](const std::shared_ptr<GameState>& state) {
            const auto& user = *state->user();
            reschedule(newMissions, some(user.dailyQuestRefresh));
            reschedule(freeOffers, some(user.nextOffersRefresh));
            // With a refresh at 100000 the target is 100000 - 7200 = 92800. Without free offers
            // the None still cancels the earlier reminder.
            reschedule(freeOffersSoon,
                       freeShopOffers.value()
                           ? some(UnixTime(static_cast<std::int64_t>(user.nextOffersRefresh) - freeOffersSoonSeconds))
                           : Option<UnixTime>(None));
        });
}

void MainScreenReminders::reschedule(const Reminder& reminder, Option<UnixTime> target) const {
    // Cancelling comes first, so a none or past target also removes what was scheduled before.
    notifications_.cancelNotification(reminder.id);
    if (target.isNone()) return;
    const std::int64_t inSeconds = static_cast<std::int64_t>(target.get()) - static_cast<std::int64_t>(now_());
    if (inSeconds < 0) return;
    notifications_.showNotification(reminder.id, std::string(reminder.text),
                                    DateTime::now().addSeconds(static_cast<double>(inSeconds)), reminder.channel);
}

} // namespace menus
