/*
 * Copies the tips into a shared, shuffled pile and deals from its back, singly through `popTip` or
 * on a timer through `showTips`.
 */
#include "progression/data/game_tips.h"

#include "core/exts/list_exts.h"
#include "core/values/rng.h"
#include "toolkit/async/frame_observables.h"

namespace game {

// Works on a copy, so shuffling and popping leave the asset's own list as it was.
GameTipsSO::Init::Init(const GameTipsSO& backing)
    : showFor_(backing.showFor), tips_(std::make_shared<std::vector<std::string>>(backing.tips)) {
    Rng rng = Rng::now();
    Extensions::IListExts::shuffle(*tips_, rng);
}

Option<std::string> GameTipsSO::Init::popTip() const {
    if (tips_->empty()) return None;
    auto tip = some(std::move(tips_->back()));
    tips_->pop_back();
    return tip;
}

SubscriptionPtr GameTipsSO::Init::showTips(IDisposableTracker& tracker,
                                           std::function<void(const std::string&)> setTipText) const {
    // The lambda holds a copy of this object, which keeps the shared pile alive after the original
    // is gone.
    return FrameObservables::interval(showFor_).subscribe(
        tracker, [pile = *this, setTipText](const DateTime&, const SubscriptionPtr& subscription) {
            if (const auto tip = pile.popTip()) return setTipText(tip.get());
            // An empty pile ends the timer, one tick after the last tip.
            subscription->unsubscribe();
        });
}

} // namespace game
