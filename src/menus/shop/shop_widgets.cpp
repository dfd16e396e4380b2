/*
 * Fills in shop badges and moves a button's shine along its frame, working from engine time rather
 * than stored progress.
 */
#include "menus/shop/shop_widgets.h"

#include <cmath>

#include "platform/engine/loop/time.h"

namespace menus {

void ShopBadge::setup(const ShopBadgeData& data) const {
    baseImage->setColor(data.backgroundColor);
    dotsImage->setColor(data.foregroundColor);
    text->setColor(data.foregroundColor);
    text->setText(data.text);
}

void ShopBadge::setup(const Option<ShopBadgeData>& data) const {
    root->setActive(data.isSome());
    if (data) setup(data.get());
}

float ShinyButton::calcValue(float t, float periodSeconds, float delaySeconds) {
    const float cycle = periodSeconds + delaySeconds;
    // A zero period has no sweep: the shine rests at the far side.
    if (periodSeconds <= 0 || cycle <= 0) return 1;
    // With a period and a delay of 1, t = 2.25 gives 0.25 and t = 1.5 gives 1.
    const float c = std::fmod(t, cycle);
    return c < periodSeconds ? c / periodSeconds : 1;
}

void ShinyButton::update() {
    const float progress = calcValue(Time::time(), period.seconds(), delay.seconds());
    const auto position = toMove->anchoredPosition();
    // The path is both widths together: a frame of 200 and a shine of 50 give 250 at progress 1.
    toMove->setAnchoredPosition({(frame->rect().width + toMove->rect().width) * progress, position.y});
}

} // namespace menus
