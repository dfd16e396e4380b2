#pragma once

#include "game/base.h"
#include "toolkit/async/time_context.h"

namespace game {

/// A pause that a routine yields, which ends early as soon as `continueWaiting` answers false.
class WaitWithCancel final : public CustomWait {
public:
    /// `seconds` on the unscaled clock or the scaled game clock, from now.
    WaitWithCancel(float seconds, std::function<bool()> continueWaiting, bool unscaledTime)
        : continueWaiting_(std::move(continueWaiting)), unscaledTime_(unscaledTime), waitUntil_(getTime() + seconds) {}
    static std::shared_ptr<WaitWithCancel> a(float seconds, std::function<bool()> continueWaiting,
                                             bool unscaledTime = false) {
        return std::make_shared<WaitWithCancel>(seconds, std::move(continueWaiting), unscaledTime);
    }

    /// Seconds on the chosen clock.
    float getTime() const { return TimeScaleExts::now(unscaledTime_ ? TimeScale::UnscaledTime : TimeScale::Kestrum); }
    float waitUntil() const { return waitUntil_; }
    /// The predicate is asked first, so a false one ends the wait at its first check.
    bool keepWaiting() override { return continueWaiting_() && getTime() < waitUntil_; }

private:
    std::function<bool()> continueWaiting_;
    bool unscaledTime_;
    float waitUntil_;
};

} // namespace game
