/*
 * Takes one weapon through its attack cycle: idle, warm-up, attack, then either a pause before the
 * next attack or an attack frame and a cool-down. `WeaponSystem::stateMachine` builds an
 * `AttackStep` for a single call, and just `waitState` survives it, where none means idle.
 */
#include "sim/data/assets/weapon_data.h"
#include "sim/state/frame.h"
#include "sim/systems/weapons/weapon_system.h"

namespace detrix {
namespace {

/// One step of one weapon. Each operation that gives a `bool` tells whether the user attacked.
struct AttackStep {
    Frame& f;
    AttackUser& user;
    WaitStateOption& waitState;
    WeaponType weaponType;
    const WeaponData& weapon;

    bool run() {
        if (waitState.isNone()) return wantsToInitiate() && initiate();
        const WaitState wait = waitState.value();
        if (wait.weaponType == weaponType) return continueWaiting(wait);

        // The wait belongs to another weapon type. An attack with this one may replace it;
        // otherwise just a finished weapon switch is cleared, and other waits are left to their
        // own type.
        if (wantsToInitiate()) return initiate();
        if (wait.type == WaitType::WeaponSwitch && f.NumberGame() >= wait.endsAt) goToIdle();
        return false;
    }

    bool continueWaiting(const WaitState& wait) {
        // Letting go during the warm-up cancels a ranged attack. A melee attack carries on and
        // strikes even with the button up.
        if (weaponType == WeaponType::Ranged && wait.type == WaitType::BeforeAttacks && !user.attackButton(f).isDown) {
            goToIdle();
            return false;
        }
        if (f.NumberGame() < wait.endsAt) return false;

        switch (wait.type) {
            case WaitType::BeforeAttacks:
            case WaitType::BetweenAttacks: return attackTime(weapon.isMelee());
            case WaitType::AttackFrame: goToAfterAttack(); return false;
            case WaitType::WeaponSwitch:
            case WaitType::AfterAttacks: goToIdle(); return false;
        }
        failUnknownValue("type", wait.type);
    }

    bool wantsToInitiate() {
        const ButtonState button = user.attackButton(f);
        return weapon.automatic ? button.isDown : button.wasPressed;
    }

    bool initiate() {
        const Duration warmUp = periodOf(WaitType::BeforeAttacks);
        // Without a warm-up the attack comes at once. It is forced, because the press has already
        // been accepted.
        if (warmUp < 1) return attackTime(true);
        startWait(WaitType::BeforeAttacks, warmUp);
        return false;
    }

    bool attackTime(bool mustAttack) {
        const bool held = user.attackButton(f).isDown;
        if (held || mustAttack) user.attack(f);
        if (weapon.automatic && held) {
            startWait(WaitType::BetweenAttacks, periodOf(WaitType::BetweenAttacks));
        } else {
            // Set without `startWait`, so the user gets no `onStateSwitch` for the attack frame.
            waitState = WaitState(weaponType, WaitType::AttackFrame, f, Duration(0));
        }
        return held || mustAttack;
    }

    void goToAfterAttack() {
        const Duration coolDown = periodOf(WaitType::AfterAttacks);
        if (coolDown < 1) return goToIdle();
        startWait(WaitType::AfterAttacks, coolDown);
    }

    void goToIdle() { waitState = None; }

    void startWait(WaitType type, Duration duration) {
        user.onStateSwitch(f, type);
        waitState = WaitState(weaponType, type, f, duration);
    }

    Duration periodOf(WaitType type) const { return weapon.periodFor(type, user.getReloadSpeedMultiplier(f, weapon)); }
};

} // namespace

bool WeaponSystem::stateMachine(Frame& f, AttackUser& user, WaitStateOption& waitState, WeaponType weaponType) {
    return AttackStep{f, user, waitState, weaponType, user.getCfg()}.run();
}

} // namespace detrix
