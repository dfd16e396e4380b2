/*
 * Keeps the timing and limits of a ranged weapon: waits as frame numbers, heat whose sign marks
 * overheating, and the countdown to a pick-up. The countdown is fed by `registerTouchingItem` and
 * read through `shouldPickUp`, both against the game clock.
 */
#include "sim/state/records/weapon_state.h"

#include "sim/data/assets/game_config.h"
#include "sim/data/assets/weapon_data.h"
#include "sim/state/frame.h"

namespace detrix {

WaitState::WaitState(WeaponType weaponType, WaitType type, const Frame& f, Duration wait)
    : WaitState(weaponType, type, f.NumberGame(), f.NumberGame() + wait.frames) {}

std::string WaitState::ToString() const {
    return format("WaitState[weaponType: {0}, type: {1}, startedAt: {2}, endsAt: {3}, ]", weaponType, type, startedAt,
                  endsAt);
}

void WeaponHeat::addHeat(FP heatAdded, FP overheatAt) {
    if (isOverheated()) return;
    const FP heated = signedHeat + heatAdded;
    // With a limit of 10, heat 8 plus 3 becomes -11. From then on shots add nothing until the
    // weapon has cooled.
    signedHeat = heated >= overheatAt ? -heated : heated;
}

void WeaponHeat::reduceHeat(FP heatReduced) {
    // Both branches move towards zero and stop there. Without the clamp, cooling -2 by 3 would
    // leave a heat of 1, and cooling 2 by 3 would mark the weapon as overheated.
    signedHeat = isOverheated() ? FPMath::min(signedHeat + heatReduced, 0) : FPMath::max(signedHeat - heatReduced, 0);
}

bool RangedWeaponState::hasAmmoForShot() const { return ammoInClip >= weapon->ammoPerShot; }

void PickingUpWeapon::registerTouchingItem(const Frame& f, const Character& character, EntityRefItem touched) {
    if (!character.canMove(f)) return setToNotPickingUp();
    // Of two weapons that lie together the first counts, or each would restart the other's wait in every step.
    if (lastTouchThisFrame(f) && touched != item && f.GetItem(item)) return;
    const bool isSlow = FPMath::abs(character.dynamicBody.velocity.x) <= f.gameConfig().items.pickUpVelocityUnder;
    lastTouchFrame = f.NumberGame();
    // While the character is fast the start moves along with the clock. A touch in frame 100 sets
    // 101, and a pick-up time of 30 frames makes it due in frame 131. Adding one also keeps a
    // touch in frame 0 from storing 0, which means no pick-up.
    if (!isSlow || touched != item) pickUpStartFrame = f.NumberGame() + 1;
    item = touched;
}

bool PickingUpWeapon::lastTouchThisFrame(const Frame& f) const { return lastTouchFrame == f.NumberGame(); }

bool PickingUpWeapon::touchedSameItemLastFrame(const Frame& f, EntityRefItem touched) const {
    return f.NumberGame() == lastTouchFrame + 1 && item == touched;
}

Option<int32_t> PickingUpWeapon::pickUpFrame(const Frame& f) const {
    return pickUpStartFrame == 0 ? None : some(pickUpStartFrame + f.gameConfig().items.pickUpTime.frames);
}

bool PickingUpWeapon::shouldPickUp(const Frame& f) const {
    return pickUpFrame(f).exists([&](int32_t due) { return f.NumberGame() >= due; });
}

std::string Inventory::ToString() const {
    return format("Inventory[\n  ranged=[weapon: {0}, ammoInClip: {1}, heat: {2}]]", ranged.weapon, ranged.ammoInClip,
                  ranged.heat.signedHeat);
}

} // namespace detrix
