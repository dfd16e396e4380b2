#pragma once

#include "core/binary/serialized_rw.h"
#include "core/lifetime/subscription.h"
#include "core/time/date_time.h"
#include "menus/base.h"
#include "reactive/futures/future.h"

// Small records that several menu screens and the menu controller share.
namespace menus {

/// The daily-quest reward animations that run: the count to set at their end and the count shown so far.
struct RunningQuestRewardsAnimationsState {
    std::uint32_t toSetOnEnd = 0;
    std::uint32_t current = 0;
    /// Completes when the animations are done.
    Future<Unit> completionFuture;
    /// The wait for all of them; may be absent.
    SubscriptionPtr allAnimationsCompletedSubscription;

    RunningQuestRewardsAnimationsState addedToCurrentCount(std::uint32_t count) const {
        auto copy = *this;
        copy.current += count;
        return copy;
    }
    QEL_RECORD(RunningQuestRewardsAnimationsState, toSetOnEnd, current, completionFuture,
               allAnimationsCompletedSubscription)
};

/// The special offer that the player saw last, and on which day.
struct SpecialOfferSeenLast {
    DateTime day;
    std::int32_t id = 0;
    QEL_RECORD(SpecialOfferSeenLast, day, id)

    /// The day in the date-time form, then the id as a 32-bit integer.
    static const ISerializedRW<SpecialOfferSeenLast>& rw();
};

} // namespace menus
