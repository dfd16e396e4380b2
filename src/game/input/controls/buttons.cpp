/*
 * Keeps the state and look of the on-screen buttons and fills. `DownUpButton` changes on pointer
 * events, while `TouchButton` just collects pointers and works out its state when asked.
 * `AbilityButton` is fed a frame and a character: `updateState` writes the ability's id and
 * readiness into reactive values, and the subscriptions made in `awake` repaint the icon from
 * them, while the fill is set directly.
 */
#include "game/input/controls/buttons.h"

#include "progression/data/assets/ability_assets.h"
#include "progression/data/database/kestrum_db.h"
#include "sim/data/assets/ability_data.h"
#include "sim/data/assets/character_data.h"
#include "sim/state/frame.h"
#include "sim/systems/abilities/character_ability_system.h"

namespace game {

void DownUpButton::setHighlight(bool active) const {
    if (highlighted) highlighted->setActive(active);
    if (normal) normal->setActive(!active);
}

void DownUpButton::onPointerDown(PointerEventData&) {
    // A toggleable button goes on with the first press and off with the second, so `isOn` outlasts
    // the release in between. For any other button this writes false.
    isToggledRx_.setValue(toggleable && !isToggled());
    isDown_ = true;
    updateColor();
}

void DownUpButton::onPointerUp(PointerEventData&) {
    isDown_ = false;
    updateColor();
}

void DownUpButton::start() {
    updateColor();
    setHighlight(false);
}

void DownUpButton::onDisable() {
    PointerDownUp::onDisable();
    // A press does not outlast being disabled. The toggle does when `onDisableUntoggles` is false,
    // and the button then keeps its down colour.
    isDown_ = false;
    if (onDisableUntoggles) isToggledRx_.setValue(false);
    updateColor();
}

void DownUpButton::updateColor() const {
    if (image) image->setColor(isOn() ? downColor : upColor);
}

// Asking also repaints: this class sets the image's colour nowhere else, so the colour follows the
// pointers only while something keeps calling this.
bool TouchButton::isDown() {
    const bool down = std::any_of(pointers_.begin(), pointers_.end(),
                                  [](const PointerEventData* pointer) { return pointer->eligibleForClick; });
    if (image) image->setColor(down ? downColor : upColor);
    return down;
}

void TouchButton::handlePointerEnter(PointerEventData& event) {
    // The event is kept by address, not copied, so `isDown` reads its present `eligibleForClick`.
    if (std::find(pointers_.begin(), pointers_.end(), &event) == pointers_.end()) pointers_.push_back(&event);
}

void TouchButton::handlePointerExit(PointerEventData& event) { std::erase(pointers_, &event); }

void AbilityButton::awake() {
    abilityGuid_.subscribe(tracker_, [this](const std::string& guid) {
        // Empty until the first update.
        if (guid.empty()) return;
        // An ability that no icon asset describes is logged, and the icon shown before stays.
        if (const auto asset = KestrumDB2::FindAssetOrLog<CharacterAbilityAsset>(guid)) {
            if (_icon) _icon->setSprite(asset->abilityIcon);
            if (_iconBackground) _iconBackground->setSprite(asset->abilityIcon);
        }
    });
    active_.subscribe(tracker_, [this](bool active) { setActive(active); });
    // The subscription above also paints the starting value; this one skips it, so the tween does
    // not play merely because the button awoke.
    active_.subscribeWithoutEmit(tracker_, [this](bool active) {
        if (active && _onBecameActive) _onBecameActive->playForwards();
    });
}

void AbilityButton::updateState(const Frame& f, const Character& c) {
    const CharacterAbility* ability = c.data->ability.instance();
    // A character without an ability leaves icon, fill and readiness as they were last set.
    if (!ability) return;
    abilityGuid_.setValue(ability->guid);
    const std::int32_t clock = f.NumberGame();
    // Frames left until the end mark, which ends the effect while the ability is active and the
    // cooldown otherwise. Zero or less means that the mark is reached.
    const std::int32_t remainder = c.ability.endMarkFrame - clock;
    const Technologies& techs = c.techs(f);
    float fill;
    bool active;
    if (c.ability.active) {
        const std::int32_t duration = ability->duration(techs).frames;
        // Drains while the effect runs: 30 frames left of 120 give 0.25. A duration of 0 is caught
        // before the division.
        fill = duration == 0 ? 0 : static_cast<float>(remainder) / static_cast<float>(duration);
        active = true;
    } else {
        const std::int32_t cooldown = ability->cooldown(techs).frames;
        // Fills up as the cooldown runs: 75 frames left of 300 give 1 - 0.25 = 0.75. Without a
        // cooldown it is full at once.
        fill = cooldown == 0 ? 1 : 1 - static_cast<float>(remainder) / static_cast<float>(cooldown);
        // For the three kinds of ability singled out below, a finished cooldown is not enough: the
        // ability system must allow the use as well, so the icon can be full and still inactive.
        if (remainder > 0) {
            active = false;
        } else if (const auto* lizard = assetCast<CharacterAbilityFireLizard>(ability)) {
            fill = 1;
            active = CharacterAbilitySystem::canUseFireLizardAbility(f, c, *lizard);
        } else if (const auto* ghost = assetCast<CharacterAbilityGhost>(ability)) {
            fill = 1;
            active = CharacterAbilitySystem::canUseGhostAbility(f, c, *ghost);
        } else if (const auto* teleport = assetCast<CharacterAbilityTeleport>(ability)) {
            fill = 1;
            active = CharacterAbilitySystem::canUseTeleportAbility(f, c, *teleport);
        } else {
            active = true;
        }
    }
    if (_fill) _fill->setFillAmount(fill);
    active_.setValue(active);
}

// Paints only; `active_` keeps its value.
void AbilityButton::setActive(bool active) const {
    const Color color = active ? _activeColor : _inactiveColor;
    if (_icon) _icon->setColor(color);
    if (_fill) _fill->setColor(color);
    if (_iconBackground) _iconBackground->setColor(active ? _activeColorBackground : _inactiveColorBackground);
}

void ProgressVisual::setFill(float amount) const {
    const float clamped = math::clamp01(amount);
    _image->setFillAmount(clamped);
    // Compared with a tolerance, so that a fill a rounding error below 1 gets the full colour. An
    // amount of 1.2 is clamped to 1 and counts as full too.
    _image->setColor(math::approximately(clamped, 1) ? _full : _filling);
}

} // namespace game
