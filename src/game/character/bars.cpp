/*
 * Shows a character's health, armor and ammo as fills, bullet icons and grade marks. `initBars`
 * has to run first, since it creates the icons that `showAmmo` indexes and hooks up the armor
 * tween. `updateBars` redraws fills and marks only when a status has changed, but sets the colors
 * on each call, because the player's own health color moves with time.
 */
#include "game/character/bars.h"

#include "core/math/color_exts.h"
#include "platform/engine/loop/time.h"
#include "toolkit/tweens/serialization/fun_tween_manager.h"

namespace game {
namespace {

constexpr int maxBulletIcons = 12;
constexpr float lowHealth = 0.3f, midHealth = 0.5f;

} // namespace

void BarGrades::update(std::int32_t now, std::int32_t maxVal) {
    if (gradeStep == 0) fail<InvalidOperationException>("The grade step of '{0}' must be above 0", container->name());
    const float count = static_cast<float>(std::max(now, maxVal)) / gradeStep;
    while (grades_.size() < count) grades_.push_back(instantiate(template_, container->node()));
    // The width of one grade step. A bar of 100 with a step of 30 has a count of 3.33: marks show
    // at 30, 60 and 90 percent, and the fourth is off. With a step of 25 the mark at the very end
    // is off too, as 4 - 1 > 3 is false.
    const float spacing = count > 0 ? container->rect().width / count : 0;
    for (size_t i = 0; i < grades_.size(); ++i) {
        auto& mark = grades_[i]->rectTransform();
        mark.setAnchoredPosition({spacing * (i + 1), mark.anchoredPosition().y});
        mark.node().setActive(count - 1 > i);
    }
}

void CharacterBars::initBars(IDisposableTracker& tracker) {
    armor->setActive(false);
    if (armorHideTween) {
        auto& manager = armorHideTween->manager();
        tracker.track(manager.shared_from_this());
        // By handle: the manager may run on after the bars are gone.
        const Handle<SceneNode> node = armor;
        // Shared with `showArmor`, so the callbacks see the armor at the time they run. Armor
        // regained during the hiding tween keeps the node visible.
        const auto now = armorNow_;
        manager.addOnEndCallback([node, now](TweenCallback::Event) {
            if (*now < 1 && node) node->setActive(false);
        });
        manager.addOnStartCallback([node, now](TweenCallback::Event) {
            if (*now > 0 && node) node->setActive(true);
        });
    }
    for (int i = 0; i < maxBulletIcons; ++i) bullets_.push_back(instantiate(bulletTemplate, bulletContainer->node()));
    destroy(Handle<SceneNode>(bulletTemplate->node()));
    healthBarGrades.init();
    armorBarGrades.init();
}

void CharacterBars::showAmmo(WeaponAmmoStatus ammo) const {
    const int icons = std::min<int>(maxBulletIcons, ammo.maxAmmo);
    for (int i = 0; i < maxBulletIcons; ++i) {
        bullets_[i]->node().setActive(i < icons);
        // With 5 of 24 rounds on 12 icons the scaled ammo is 2.5, so the third icon gets 0.5. A
        // `maxAmmo` of 0 gives no icons and never reaches this division.
        if (i < icons) bullets_[i]->setFill(static_cast<float>(icons) / ammo.maxAmmo * ammo.currentAmmo - i);
    }
}

void CharacterBars::updateBars(HealthStatus health, ArmorStatus armorStatus, Relation relation) {
    if (std::exchange(health_, health) != health) showHealth();
    if (std::exchange(armor_, armorStatus) != armorStatus) showArmor();

    const auto choose = [relation](Color you, Color teammate, Color enemy) {
        return relation == Relation::You ? you : relation == Relation::Teammate ? teammate : enemy;
    };
    hpFill->setColor(choose(ownHealthColor(), healthBarTeammate, healthBarEnemy));
    armorFill->setColor(choose(armorBarYou, armorBarTeammate, armorBarEnemy));
    overhealthFill->setColor(choose(overhealthBarYou, overhealthBarTeammate, overhealthBarEnemy));
}

void CharacterBars::showHealth() {
    healthBarGrades.update(health_.hp, health_.maxHp);
    // With 120 health of 100 the whole is 120: the health fill is 1 and the overhealth fill 20 /
    // 120.
    const float whole = std::max(health_.hp, health_.maxHp);
    hpFill->setFillAmount(health_.hp / whole);
    overhealthFill->setFillAmount((health_.hp - health_.maxHp) / whole);
}

void CharacterBars::showArmor() {
    armorBarGrades.update(armor_.armor, armor_.maxArmor);
    armorFill->setFillAmount(static_cast<float>(armor_.armor) / armor_.maxArmor);
    *armorNow_ = armor_.armor;
    // `armorNow_` is already updated here, as the tween callbacks read it to switch the node.
    if (armorHideTween) {
        armorHideTween->manager().resume(armor_.armor > 0);
    } else {
        armor->setActive(armor_.armor > 0);
    }
}

Color CharacterBars::ownHealthColor() const {
    const float fill = hpFill->fillAmount();
    // Below 0.3 the color swings between mid and low, from there to below 0.5 between healthy and
    // mid. From 0.5 up both ends are equal, so it stands still.
    const bool low = fill < lowHealth;
    const Color from = low ? healthBarYouMidHpLeft : healthBarYou;
    const Color to = low ? healthBarYouLowHpLeft : fill < midHealth ? healthBarYouMidHpLeft : healthBarYou;
    const float period = (low ? healthBarFlickPeriodOnLowHp : healthBarFlickPeriodOnMidHp).seconds();
    const float t = math::pingPong(Time::unscaledTime(), period) / period;
    return ColorExts::HSVToRGB(Color::lerp(ColorExts::RGBToHSV(from), ColorExts::RGBToHSV(to), t));
}

} // namespace game
