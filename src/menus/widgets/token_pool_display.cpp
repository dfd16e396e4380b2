/*
 * Shows the current and maximum keys of the pool in one label and the passive income as an hourly
 * rate in another. Each label has its own subscription, so a change of rate does not rewrite the
 * pool text, and the tracker ends both.
 */
#include "menus/widgets/token_pool_display.h"

#include "core/math/scalar.h"
#include "reactive/values/rx_val_ops.h"

namespace menus {

namespace math = qel::lib::math;

void TokenPoolDisplay::init(IDisposableTracker& tracker, const online::PlayerValues& session) {
    init(tracker, session.currentPoolKeysRx, session.maxChestKeys, session.passiveIncomePerSecond);
}

void TokenPoolDisplay::init(IDisposableTracker& tracker, const RxVal<ChestKeys>& currentPoolKeys,
                            const RxVal<online::MaxChestKeys>& maxChestKeys,
                            const RxVal<online::PassiveIncomeChestKeysPerSecond>& passiveIncomePerSecond) {
    const Handle<TokenPoolDisplay> self(this);
    // Zipped so that a change of either value rewrites the text with both.
    RxValOps::zip(currentPoolKeys, maxChestKeys, [](ChestKeys keys, online::MaxChestKeys max) {
        return std::pair(keys.keys, max.v);
    }).subscribe(tracker, [self](std::pair<std::uint32_t, std::uint32_t> pool) {
        // The tracker may outlive the component, so the handle is checked before use.
        if (self) self->setPoolText(static_cast<float>(pool.first), static_cast<float>(pool.second));
    });
    passiveIncomePerSecond
        .map([](online::PassiveIncomeChestKeysPerSecond rate) {
            // From seconds to hours: a rate of 2 gives 7200.
            return math::round(static_cast<float>(rate.v * 60 * 60));
        })
        .subscribe(tracker, [self](float perHour) {
            if (self) self->setRateText(perHour);
        });
}

void TokenPoolDisplay::setPoolText(float current, float max) const {
    poolText->setText(format(poolTextTemplate, math::roundToInt(current), math::roundToInt(max)));
}

void TokenPoolDisplay::setRateText(float perHour) const {
    rateText->setText(format(rateTextTemplate, math::roundToInt(perHour)));
}

} // namespace menus
