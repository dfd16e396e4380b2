/*
 * Runs the turrets: `GameUpdate` wraps each one that has a parent in a short-lived `TurretStep`,
 * which updates the lock, points the arm and then lets the weapon state machine decide about
 * firing. What lasts between steps is in `turret_.state`: the angle, the lock and the wait state.
 * The lock must be handled before the state machine runs, because `attackButton` reads the lock
 * and `attack` reads the arm.
 */
#include "sim/systems/turrets/turrets_system.h"

#include "platform/lockstep/session/log.h"
#include "sim/data/assets.h"
#include "sim/data/match/technologies.h"
#include "sim/data/targeting/shooter.h"
#include "sim/state/frame_exts.h"
#include "sim/systems/clock.h"
#include "sim/systems/physics_queries.h"
#include "sim/systems/turrets/turret_creation.h"
#include "sim/systems/weapons/attack_user.h"
#include "sim/systems/weapons/weapon_system.h"
#include "sim/values/fp_exts.h"

namespace detrix {
namespace {

/// One turret during one step.
class TurretStep final : public AttackUser {
public:
    // A turret without a body gets position zero and rotation 0, so `armBasePosition` then counts
    // as a place in the world. The later members are computed from `data_` and `body_`, which must
    // therefore stay declared before them.
    TurretStep(Frame& f, WeaponSystem& weapons, Turret& turret, const TurretParent<AnchorableBody>& parent)
        : f_(f),
          weapons_(weapons),
          turret_(turret),
          data_(*parent.data),
          body_(parent.body),
          armBase_(data_.armBasePosition + (body_ ? body_->transform2D.position : FPVector2::zero)),
          bodyRotation_(body_ ? body_->transform2D.rotation : 0),
          isCheckStep_(isEvery(f, data_.kestrum.checkForLockEvery)) {}

    void run() {
        handleLock();
        f_.gameConfig().debugDraw.turrets.arm.arrow(armBase_, arm_);
        WeaponSystem::stateMachine(f_, *this, turret_.state.waitState, WeaponType::Ranged);
    }

    const WeaponData& getCfg() const override { return *data_.kestrum.weapon; }

    FP getReloadSpeedMultiplier(const Frame& f, const WeaponData&) const override {
        const Character* owner = turret_.ownerCharacterOut(f);
        return owner ? owner->techs(f).turretReloadSpeedMultiplier : 1;
    }

    // Both fields stay set while the lock lasts. A weapon that is not automatic starts on
    // `wasPressed`, so it attacks again each time it returns to idle.
    ButtonState attackButton(Frame&) override { return {lock().isLocked(), lock().isLocked()}; }

    void attack(Frame& f) override {
        const Shooter shooter(turret_.entityRef(), armBase_, armBase_ + arm_, armRotation_,
                              body_ ? &body_->dynamicBody : nullptr);
        weapons_.shootWithRangedWeapon(f, shooter, *data_.kestrum.weapon, true);
    }

private:
    TurretLock& lock() { return turret_.state.lockedTo; }

    // Each path must end in `aimAt` or `sweep`, since these alone set `arm_` and `armRotation_`.
    // Loss of life or of the right to be targeted ends a lock in any step, but sight is tested
    // just in check steps, which saves casts.
    void handleLock() {
        if (lock().type == TurretLockType::Turret) {
            const AnchorableBody* target = castToTurretAndGetBody(f_, lock().turretOut(f_));
            if (!target) return loseTarget();
            follow(*target, target->health.isAlive());
        } else if (const Character* character = lock().characterOut(f_)) {
            follow(*character, character->canBeTargeted());
        } else if (lock().type == TurretLockType::Mob) {
            const Mob* mob = lock().mobOut(f_);
            if (!mob || mob->health.isDead() || (isCheckStep_ && !isVisible(*mob))) return loseTarget();
            aimAt(mob->transform2D.position);
        } else {
            sweep();
            // A lock found here turns the arm from the next step on; in this step it stays where
            // the sweep put it.
            if (isCheckStep_) tryToLock();
        }
    }

    void follow(const auto& target, bool stillValid) {
        aimAt(target.transform2D.position);
        // The arm keeps pointing at the target for the rest of this step, and the sweep goes on
        // from that angle in the next.
        if (!stillValid || (isCheckStep_ && !isVisible(target))) lock() = TurretLock::nothing();
    }

    void loseTarget() {
        lock() = TurretLock::nothing();
        sweep();
    }

    void aimAt(FPVector2 point) {
        const FPVector2 toPoint = point - armBase_;
        armRotation_ = FPVector2Exts::angle(toPoint);
        // Stored relative to the body, so that the turret turns along with it: a target at 1.2
        // seen from a body rotated by 0.5 gives 0.7.
        turret_.state.angle = armRotation_ - bodyRotation_;
        arm_ = toPoint.normalized() * data_.kestrum.armLength;
    }

    void sweep() {
        turret_.state.addStep(f_.DeltaTime(), data_);
        armRotation_ = bodyRotation_ + turret_.state.angle;
        arm_ = rotate(data_.kestrum.armDirection(), armRotation_);
    }

    bool isVisible(const auto& target) const {
        const FPVector2 position = target.transform2D.position;
        // The range test comes first because it is cheaper than a cast.
        if (distanceSquared(armBase_, position) > data_.kestrum.sqrLockingRange()) return false;
        const auto hit = DynamicSceneExts::linecast(f_.Scene(), Layers::MASK_NOT_ITEMS, armBase_, position,
                                                    f_.gameConfig().debugDraw.turrets.raycast);
        // The target must be the first thing the line meets, so a wall or another body in between
        // hides it. Map triggers do not, as `linecast` passes over them.
        return hit && hit.get().template entityAs<Entity>() == &target;
    }

    void tryToLock() {
        const auto hostileTurret = [&](Turret& other) {
            if (!turret_.isEnemyWith(f_, data_, other)) return false;
            const AnchorableBody* body = castToTurretAndGetBody(f_, &other);
            return body && isVisible(*body);
        };
        const auto hostileCharacter = [&](const Character& other) {
            return other.canBeTargeted() && turret_.isEnemyWith(f_, data_, other) && isVisible(other);
        };
        const auto livingMob = [&](const Mob& mob) {
            return FrameExts::isDefender(f_) && mob.health.isAlive() && isVisible(mob);
        };

        // Turrets go before characters, and characters before mobs. Within a group the search
        // takes a match without comparing distances, so a nearer enemy has no priority.
        if (const Turret* turret = f_.GetAllTurrets().find(hostileTurret)) {
            lock() = TurretLock::turret(turret->entityRef());
        } else if (const Character* character = f_.GetAllCharacters().find(hostileCharacter)) {
            lock() = TurretLock::character(character->entityRef());
        } else if (const Mob* mob = f_.GetAllMobs().find(livingMob)) {
            lock() = TurretLock::mob(mob->entityRef());
        }
    }

    Frame& f_;
    WeaponSystem& weapons_;
    Turret& turret_;
    const TurretData& data_;
    AnchorableBody* body_;
    FPVector2 armBase_;
    FP bodyRotation_;
    bool isCheckStep_;
    /// In the world.
    FP armRotation_;
    FPVector2 arm_;
};

bool carriesBuiltTurret(const AnchorableBody& body) {
    const GameBodyReference* built = body.gameBodyOut();
    return built && built->maybeTurret;
}

} // namespace

void TurretsSystem::FirstOnEnable(Frame& f) {
    for (int32_t index = 0; index < std::ssize(f.mapExtras().turrets); ++index) {
        Turret* turret = f.CreateTurret();
        // Ends the whole setup: the map's remaining turrets are not created either.
        if (!turret) return gameLog().error("Out of turrets!");
        turret->type = TurretType::Static;
        turret->typeData = TurretIndex{index};
        initTurretState(f, *turret);
    }
}

void TurretsSystem::GameUpdate(Frame& f) {
    for (Turret& turret : f.GetAllTurrets()) {
        // A turret without a parent is skipped, and its state stays as it was.
        if (const auto parent = turret.getParent(f)) TurretStep(f, weapons_, turret, parent.get()).run();
    }
}

void TurretsSystem::OnCollisionDynamicAnchorableBodyCharacter(Frame&, AnchorableBody& body, Character&,
                                                              DynamicCollisionInfo info) {
    if (carriesBuiltTurret(body)) info.setIgnoreCollision(true);
}

void TurretsSystem::OnCollisionDynamicAnchorableBodyItem(Frame&, AnchorableBody& body, Item&,
                                                         DynamicCollisionInfo info) {
    if (carriesBuiltTurret(body)) info.setIgnoreCollision(true);
}

} // namespace detrix
