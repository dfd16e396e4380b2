#pragma once

#include "core/data/duration.h"
#include "platform/engine/content/asset.h"
#include "progression/base.h"
#include "reactive/trackers/disposable_tracker.h"

namespace game {

class GameTipsSO final : public Asset {
public:
    /// Deals the tips in a random order, each once. Copies share the pile.
    class Init {
    public:
        explicit Init(const GameTipsSO& backing);

        qel::lib::Duration showFor() const { return showFor_; }
        Option<std::string> popTip() const;
        /// One now and the next every `showFor`, until none is left.
        SubscriptionPtr showTips(IDisposableTracker& tracker, std::function<void(const std::string&)> setTipText) const;

    private:
        qel::lib::Duration showFor_;
        std::shared_ptr<std::vector<std::string>> tips_;
    };

    qel::lib::Duration showFor{5000};
    std::vector<std::string> tips;
    QEL_FIELDS(showFor, tips)
};

} // namespace game
