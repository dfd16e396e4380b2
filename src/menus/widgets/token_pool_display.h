#pragma once

#include "menus/base.h"
#include "online/session/player_values.h"
#include "platform/engine/text/text.h"
#include "reactive/trackers/disposable_tracker.h"

namespace menus {

/// The chest-key pool: the keys in it against its maximum, and the refill rate per hour.
class TokenPoolDisplay final : public SceneComponent {
public:
    Handle<Text> poolText, rateText;
    std::string poolTextTemplate = "<color=#ffffff>{0}</color>/{1}";
    std::string rateTextTemplate = "+{0} tokens/h";
    QEL_FIELDS(storedAs(poolText, "_poolText"), storedAs(rateText, "_rateText"),
               storedAs(poolTextTemplate, "_poolTextTemplate"), storedAs(rateTextTemplate, "_rateTextTemplate"))

    /// Follows the pool and the rate for as long as `tracker` lives.
    void init(IDisposableTracker& tracker, const online::PlayerValues& session);
    /// The same from the three values; the rate is keys per second.
    void init(IDisposableTracker& tracker, const RxVal<ChestKeys>& currentPoolKeys,
              const RxVal<online::MaxChestKeys>& maxChestKeys,
              const RxVal<online::PassiveIncomeChestKeysPerSecond>& passiveIncomePerSecond);
    /// Both as whole numbers.
    void setPoolText(float current, float max) const;
    void setRateText(float perHour) const;
};

} // namespace menus
