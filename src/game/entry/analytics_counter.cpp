/*
 * Turns a rising number into one report for each threshold it passes. A cursor walks an endless
 * ascending row of marks, first a list and then fixed steps; construction moves it past what the
 * starting value covers, and each rise moves it on, reporting as it goes. The stored variant saves
 * a rise before handing it to its inner counter.
 */
#include "game/entry/analytics_counter.h"

#include <algorithm>

namespace game {
namespace {

std::int32_t saturatingSum(std::int32_t a, std::int32_t b) {
    // Added in 64 bits, so the sum cannot overflow before the clamp: 2147483647 + 1 stays
    // 2147483647.
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(std::int64_t{a} + b, INT32_MIN, INT32_MAX));
}

} // namespace

// An interval below 1 becomes 1, since marks that do not grow would keep the loop here from
// ending.
AnalyticsCounter::AnalyticsCounter(Report reportNewValue, std::int32_t currentValue,
                                   std::vector<std::int32_t> firstNumbers, std::int32_t interval)
    : reportNewValue_(std::move(reportNewValue)),
      firstNumbers_(std::move(firstNumbers)),
      interval_(std::max(interval, 1)),
      currentValue_(currentValue) {
    while (mark() <= currentValue_) ++next_;
}

// With the list {60, 120} and an interval of 3600, `next_` 1 gives 120 and `next_` 2 gives 120 + 1
// * 3600 = 3720. The 64-bit result can exceed any counter value, which lets the loops over it end.
std::int64_t AnalyticsCounter::mark() const {
    if (next_ < std::ssize(firstNumbers_)) return firstNumbers_[next_];
    const std::int64_t last = firstNumbers_.empty() ? 0 : firstNumbers_.back();
    return last + (next_ - std::ssize(firstNumbers_) + 1) * interval_;
}

void AnalyticsCounter::setValueIfBigger(std::int32_t value) {
    if (value <= currentValue_) return;
    currentValue_ = value;
    while (mark() <= currentValue_) {
        // A mark whose report throws stays under the cursor, to be reported at the next rise.
        reportNewValue_(static_cast<std::int32_t>(mark()));
        ++next_;
    }
}

void AnalyticsCounter::increaseValue(std::int32_t amount) { setValueIfBigger(saturatingSum(currentValue_, amount)); }

// `savedValue_` is declared before `analyticsCounter_`, so it is ready to supply the inner
// counter's starting value.
StoredAnalyticsCounter::StoredAnalyticsCounter(const PrefValStorage& storage, const std::string& prefValName,
                                               AnalyticsCounter::Report reportNewValue,
                                               Option<std::vector<std::int32_t>> firstNumbers, std::int32_t interval,
                                               std::int32_t defaultValue)
    : savedValue_(storage.integer(prefValName, defaultValue)),
      analyticsCounter_(std::move(reportNewValue), savedValue_.value(), firstNumbers.getOrElse({}), interval) {}

void StoredAnalyticsCounter::setValueIfBigger(std::int32_t value) {
    if (savedValue_.value() >= value) return;
    savedValue_.setValue(value);
    analyticsCounter_.setValueIfBigger(value);
}

void StoredAnalyticsCounter::increaseValue(std::int32_t amount) {
    setValueIfBigger(saturatingSum(savedValue_.value(), amount));
}

} // namespace game
