#pragma once

#include <functional>
#include <vector>

#include "game/base.h"
#include "toolkit/prefs/pref_val_storage.h"

namespace game {

/// Watches a rising number and reports each mark that it passes, once: first the marks of a list, then one every
/// `interval` after the last of them (after 0 for an empty list).
class AnalyticsCounter {
public:
    using Report = std::function<void(std::int32_t mark)>;

    /// Marks up to `currentValue` count as passed; nothing is reported here. `firstNumbers` ascend, `interval` >= 1.
    AnalyticsCounter(Report reportNewValue, std::int32_t currentValue, std::vector<std::int32_t> firstNumbers,
                     std::int32_t interval);

    /// A larger value reports every mark up to it, in ascending order; any other does nothing.
    void setValueIfBigger(std::int32_t value);
    void increaseValue(std::int32_t amount);

    std::int32_t currentValue() const { return currentValue_; }

private:
    std::int64_t mark() const;

    Report reportNewValue_;
    std::vector<std::int32_t> firstNumbers_;
    std::int32_t interval_;
    /// Of the next mark to report, counted from the first of the list.
    std::int64_t next_ = 0;
    std::int32_t currentValue_;
};

/// An `AnalyticsCounter` whose value lives in an integer preference, so that no mark is reported twice across runs.
class StoredAnalyticsCounter {
public:
    StoredAnalyticsCounter(const PrefValStorage& storage, const std::string& prefValName,
                           AnalyticsCounter::Report reportNewValue, Option<std::vector<std::int32_t>> firstNumbers,
                           std::int32_t interval, std::int32_t defaultValue = 0);

    /// Stores a larger value before it reports, so that a failed report leaves the value stored.
    void setValueIfBigger(std::int32_t value);
    void increaseValue(std::int32_t amount);

    std::int32_t value() const { return savedValue_.value(); }

private:
    PrefVal<std::int32_t> savedValue_;
    AnalyticsCounter analyticsCounter_;
};

} // namespace game
