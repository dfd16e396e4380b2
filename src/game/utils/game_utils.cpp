/*
 * Formats the time left and keeps a live count of the flags that are true.
 */
#include "game/utils/game_utils.h"

namespace game {

std::string GameUtils::timerText(TimeSpan span) {
    // Exactly zero is not yet past: it gives "0m 0s".
    if (span.totalSeconds() < 0) return "last chance";
    if (span.days() > 0) return format("{0}d {1}h", span.days(), span.hours());
    if (span.hours() > 0) return format("{0}h {1}m", span.hours(), span.minutes());
    return format("{0}m {1}s", span.minutes(), span.seconds());
}

RxRef<std::int32_t> GameUtils::enabledCount(std::span<const RxVal<bool>> flags, IDisposableTracker& tracker) {
    const RxRef<std::int32_t> count(0);
    const auto add = [count](int change) { count.setValue(count.value() + change); };
    for (const auto& flag : flags) {
        add(flag.value());
        // The present value is already counted, so an emission on subscribing would count a true
        // flag twice.
        flag.subscribeWithoutEmit(tracker, [add](bool enabled) { add(enabled ? 1 : -1); });
    }
    return count;
}

} // namespace game
