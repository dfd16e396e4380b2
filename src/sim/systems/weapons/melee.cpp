/*
 * Carries out melee attacks. `handleMeleeOnUpdate` wraps the character and its weapon for the
 * state machine, which can read the button and start a swing through that wrapper. `handleMelee`
 * then lunges, ends the attacker's invulnerability, gathers targets through `detectMelee`, pushes
 * each of them and damages those that the friendly-fire rules allow. `canHitWithMelee` runs the
 * same detection without striking, so both agree on who is in reach. The targets hold plain
 * pointers to entities and their parts, so they are meant for use at once.
 */
#include <algorithm>

#include "platform/lockstep/physics/scene.h"
#include "platform/lockstep/session/log.h"
#include "sim/data/assets/attack_data.h"
#include "sim/data/assets/game_config.h"
#include "sim/data/assets/weapon_data.h"
#include "sim/data/map/body_data.h"
#include "sim/data/match/technologies.h"
#include "sim/state/events/events.h"
#include "sim/state/frame_exts.h"
#include "sim/state/helpers/body_exts.h"
#include "sim/state/signals/signals.h"
#include "sim/systems/damage/damage.h"
#include "sim/systems/damage/invulnerability_system.h"
#include "sim/systems/system_dependencies.h"
#include "sim/systems/weapons/weapon_system.h"

namespace detrix {
namespace {

using FriendlyFire = GameConfig::MeleeFriendlyFireMode;

FP facingSign(const Character& character) { return character.isFacingRight ? 1 : -1; }

// With an x extent of 0.5 and a `castOffset.x` of 0.7, facing left puts the centre 1.2 to the left
// of the character. The offset is not rotated with the body, though the shape placed there is.
FPVector2 reachCenter(const Character& character, const MeleeWeaponData& melee) {
    const FP forward = character.extents().x + melee.castOffset.x;
    return character.transform2D.position + FPVector2(facingSign(character) * forward, melee.castOffset.y);
}

DynamicShape reachShape(const MeleeWeaponData& melee, FP factor) {
    switch (melee.castType) {
        case MeleeWeaponData::CastType::CircleCast: return DynamicShape::createCircle(melee.circleCastRadius * factor);
        case MeleeWeaponData::CastType::BoxCast: return DynamicShape::createBox(melee.boxcastExtents * factor);
    }
    // Must not return, as there is no shape to give.
    fail<ArgumentOutOfRangeException>("Unknown {0} {1}", "CastType", melee.castType);
}

/// What a swing of `attacker` may do to `entity`.
FriendlyFire allowedAgainst(const Frame& f, const Character& attacker, const Entity& entity) {
    const GameConfig::Character& rules = f.gameConfig().character;
    if (f.isFriendlyTurret(&entity, attacker)) return rules.meleeFriendlyFireTurret;
    if (f.isFriendlyCharacter(&entity, attacker)) return rules.meleeFriendlyFireCharacter;
    // The configured modes cover only the attacker's own side; everything else may be both pushed
    // and damaged.
    return FriendlyFire::ForceAndDamage;
}

bool isMeleeTarget(const Frame& f, const Character& attacker, const Entity& entity) {
    if (&entity == &attacker || !WeaponSystem::isAttackable(entity, WeaponType::Melee)) return false;
    if (attacker.isInGhostMode() && entity.entityRef() == attacker.ability.insideOfCharacter) return false;
    return allowedAgainst(f, attacker, entity) != FriendlyFire::None;
}

// Stricter than `isMeleeTarget`: an anchorable body counts only if `useAnchor` is off, it is not
// invulnerable and its destruction sets off no explosion. What is neither a character nor such a
// body does not count, though a real swing may still hit it.
bool isWorthASwing(const Frame& f, const Character& attacker, const Entity& entity) {
    if (const Character* other = CastToCharacter(&entity))
        return attacker.isEnemyWith(*other) && other->canBeTargeted();
    const AnchorableBody* body = CastToAnchorableBody(&entity);
    return body && !body->useAnchor && !body->health.invulnerable && !body->staticData(f).aoeOnDestruction;
}

void pushTarget(Frame& f, Character& attacker, const MeleeWeaponData& melee, const MeleeHitTarget& target) {
    // The push is level and goes the way the attacker faces, wherever in reach the target stands.
    const FPVector2 impulse(melee.attack->force.random(attacker.rng()) * facingSign(attacker), 0);
    const FPVector2 lever = reachCenter(attacker, melee) - target.transform2D->position;
    f.Signals().BeforeImpulse(*target.entity, *target.body);
    if (DynamicBodyExts::addSmartImpulse(*target.body, impulse, some(lever))) return;
    gameLog().error("Melee attack failed to add smart impulse " + toText(impulse));
}

Hit rollHit(Character& attacker, const MeleeWeaponData& melee, AssetRefRangedWeaponData ranged, FPVector2 point) {
    const auto source = DamageSourceRef::character({attacker.entityRef(), DamageSourceRefCharacterType::Melee, ranged});
    return {.damageInflictedBy = {DamageType::Melee, source},
            .damage = melee.attack->damage.random(attacker.rng()),
            .impactAngle = attacker.isFacingRight ? FP(0) : FP::pi,
            .hitPoint = point,
            .weaponEffects = melee.weaponEffects()};
}

/// A character with its melee weapon.
class MeleeOnUpdateData final : public AttackUser {
public:
    MeleeOnUpdateData(WeaponSystem& weaponSystem, Character& character, const MeleeWeaponData& melee)
        : weaponSystem_(weaponSystem), character_(character), melee_(melee) {}

    const WeaponData& getCfg() const override { return melee_; }

    ButtonState attackButton(Frame& f) override {
        if (character_.isDashing(f)) return {};
        const Input& input = f.input(character_);
        if (!character_.isInGhostMode()) return input.melee;
        // In ghost mode either button strikes. The two states are joined separately, so pressing
        // one button while the other is held counts as a new press.
        return {input.melee.isDown() || input.ranged.isDown(), input.melee.wasPressed() || input.ranged.wasPressed()};
    }

    void attack(Frame& f) override {
        weaponSystem_.handleMelee(f, character_, melee_, character_.inventory.ranged.weapon);
    }

    void onStateSwitch(Frame& f, WaitType type) override {
        f.Events().CharacterWeaponWait(character_.entityRef(), type, &melee_);
    }

private:
    WeaponSystem& weaponSystem_;
    Character& character_;
    const MeleeWeaponData& melee_;
};

} // namespace

void WeaponSystem::handleMeleeOnUpdate(Frame& f, Character& character) {
    // The character must have a melee weapon, as the pointer is used without a test. `user` lives
    // only for this call, so the state machine must not keep it.
    MeleeOnUpdateData user(*this, character, *character.getMeleeWeapon(f));
    stateMachine(f, user, character.waitStateMelee, WeaponType::Melee);
}

void WeaponSystem::handleMelee(Frame& f, Character& character, const MeleeWeaponData& melee,
                               AssetRefRangedWeaponData ranged) {
    const FP lunge = melee.knockback(character.knockbackState(), character.techs(f, ranged));
    character.dynamicBody.addLinearImpulse({facingSign(character) * lunge, 0});
    InvulnerabilitySystem::setInvulnerabilityOff(character);

    // The cached vector is filled anew and then walked, so nothing in the loop may start another
    // `handleMelee` on this system.
    detectMelee(f, character, melee, cache_handleMelee_);
    bool punchedEnemy = false;
    for (const MeleeHitTarget& target : cache_handleMelee_) {
        pushTarget(f, character, melee, target);
        // Looked up before the damage, since both the damage and the event below use it.
        const BodyMaterialTypeData* material = Functions::maybeGetBodyMaterial(*target.entity, f);
        // The target has been pushed by now; any friendly-fire mode other than this one stops at
        // the push.
        if (allowedAgainst(f, character, *target.entity) == FriendlyFire::ForceAndDamage) {
            Functions::damageEntity(f, rngCache_, *target.entity,
                                    rollHit(character, melee, ranged, target.transform2D->position),
                                    *melee.attack->damageType, material, dependencies_.damageDoneThisFrame);
            const Character* victim = CastToCharacter(target.entity);
            if (victim && character.isEnemyWith(*victim)) punchedEnemy = true;
        }
        f.Events().CharacterMeleeAttackHit(character.entityRef(), material);
    }
    // Checked once after the loop, so a swing that hits three enemies counts once.
    if (punchedEnemy) f.checkStandardQuest(character, StandardQuestType::PunchEnemy);
}

void WeaponSystem::detectMelee(const Frame& f, const Character& character, const MeleeWeaponData& melee,
                               std::vector<MeleeHitTarget>& targets) {
    // The factor scales the shape but not its centre, so a larger reach in ghost mode extends
    // backwards as well.
    const FP reachFactor = character.isInGhostMode() ? character.techs(f).ghostMeleeRangeMultiplier : FP(1);
    const DynamicHits hits = f.Scene().overlapShape(reachCenter(character, melee), character.transform2D.rotation,
                                                    reachShape(melee, reachFactor),
                                                    Layers::layerMaskForEverythingButItems(character.layer()),
                                                    QueryOptions::SkipNormals | QueryOptions::SkipStatics);

    // Old content is dropped, so callers can reuse one vector. Statics were skipped above, which
    // lets each hit be used as an entity.
    targets.clear();
    for (const DynamicHit& hit : hits) {
        Entity* entity = hit.entityAs<Entity>();
        if (isMeleeTarget(f, character, *entity))
            targets.push_back({entity, GetTransform2D(entity), GetDynamicBody(entity)});
    }
}

// Leaves everything that a swing would strike in `targets`, including what is not worth a swing.
bool WeaponSystem::canHitWithMelee(const Frame& f, const Character& character, const MeleeWeaponData& melee,
                                   std::vector<MeleeHitTarget>& targets) {
    detectMelee(f, character, melee, targets);
    return std::any_of(targets.begin(), targets.end(),
                       [&](const MeleeHitTarget& target) { return isWorthASwing(f, character, *target.entity); });
}

} // namespace detrix
