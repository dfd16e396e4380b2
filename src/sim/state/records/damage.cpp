/*
 * Splits damage between armour and hit points, applies it, and works out whom a hit is credited
 * to. `calculateDamage` computes whole points and adds the remainder to the caller's pool, while
 * armour and hit points change only in `apply`. A `DamageSourceRef` is a tag with overlaid data:
 * the small `Out` methods test the tag before they read a view, and the lookups for owner,
 * attacker, generator and technologies build on them.
 */
#include "sim/state/records/damage.h"

#include "core/values/clamp.h"
#include "sim/data/assets/game_config.h"
#include "sim/data/match/technologies.h"
#include "sim/state/frame.h"
#include "sim/values/fp_exts.h"

namespace detrix {
namespace {

// Clamps before rounding, so a negative amount gives 0 and a huge one stays within the range of
// `uint16_t`.
int32_t wholePoints(FP amount) { return FPMath::roundToInt(FPMath::clamp(amount, 0, FPExts::ushortMax)); }

auto* attackingCharacter(const DamageSourceRef& source, auto& f) {
    return f.GetCharacter(source.characterShooterOut().unsafeGet().character);
}

} // namespace

// Folds nine damage types into three; `Fire` and `Dash`, for example, both become `Other`.
DamageSourceRefCharacterType DamageTypeExts::toDamageSourceRefCharacterType(DamageType type) {
    if (type == DamageType::Ranged) return DamageSourceRefCharacterType::Ranged;
    return type == DamageType::Melee ? DamageSourceRefCharacterType::Melee : DamageSourceRefCharacterType::Other;
}

// Each part may be as large as 65535, so the sum can pass that limit: 65000 and 1000 give 65535.
uint16_t Damage::total() const { return exts::Int32Exts::toUShortClamped(hp + armor); }

std::string Damage::ToString() const { return format("Damage[hp: {0}, armor: {1}]", hp, armor); }

Damage Health::calculateDamage(FP damage, Percentage armorReductionMultiplier, FP& damageLeftPool) const {
    // Armour is rounded first, and hit points take what is left of the unrounded damage. With 10
    // armour, 7.4 damage and a share of 0.5, 3.7 becomes 4 for armour, 3.4 becomes 3 for hit
    // points, and 0.4 joins the pool.
    const int32_t armorPart = wholePoints(FPMath::min(armor, damage * armorReductionMultiplier.percentage));
    const int32_t hpPart = wholePoints(damage - armorPart);
    // Rounding up can make the parts exceed the damage: at the same share, 7.6 splits into 4 and
    // 4, and the maximum keeps -0.4 out of the pool.
    damageLeftPool += FPMath::max(damage - armorPart - hpPart, 0);
    return {.hp = hpPart, .armor = armorPart};
}

void Health::apply(Damage damage) {
    // The subtraction is done in `int32_t`, so the clamp can stop armour at 0 where `uint16_t`
    // would wrap. Hit points may go below zero, which `isDead` allows for.
    armor = exts::Int32Exts::toUShortClamped(armor - damage.armor);
    hp -= damage.hp;
}

bool LastDamagedBy::isValid(int32_t frameNumber, const GameConfig& config) const {
    // The last frame is included: a hit at 100 with a timeout of 60 counts through 160 and no
    // longer at 161.
    return damageFrame + config.character.lastDamagedByTimeout.frames >= frameNumber;
}

std::string LastDamagedBy::ToString() const {
    return format("LastDamagedBy[damageFrame: {0}, character: {1}, weaponHeld: {2}, damageType: {3}]", damageFrame,
                  character, weaponHeld, damageType);
}

std::string DamageSourceRefCharacterData::ToString() const {
    return format("DamageSourceRefCharacterData[{0}, {1}, holdingWeapon: {2}]", character, type, holdingWeapon.id);
}

DamageSourceRef DamageSourceRef::lastDamagedBy(const LastDamagedBy& record) {
    return character(
        {record.character, DamageTypeExts::toDamageSourceRefCharacterType(record.damageType), record.weaponHeld});
}

Option<DamageSourceRefCharacterData> DamageSourceRef::characterShooterOut() const {
    return type == DamageSourceRefType::Character ? some(union_.get<DamageSourceRefCharacterData>()) : None;
}

Option<EntityRefTurret> DamageSourceRef::turretOut() const {
    return type == DamageSourceRefType::Turret ? some(union_.get<EntityRefTurret>()) : None;
}

Option<EntityRefMob> DamageSourceRef::mobOut() const {
    return type == DamageSourceRefType::Mob ? some(union_.get<EntityRefMob>()) : None;
}

Option<DamageSourceRefCharacterType> DamageSourceRef::characterDamageType() const {
    return characterShooterOut().map([](const DamageSourceRefCharacterData& data) { return data.type; });
}

Option<EntityRefCharacter> DamageSourceRef::turretOwnerOut(const Frame& f) const {
    const Turret* source = f.GetTurret(turretOut().unsafeGet());
    if (!source) return None;
    const EntityRefCharacter owner = source->typeDynamicData().unsafeGet().owner;
    return owner == EntityRefCharacter::None ? None : some(owner);
}

Option<Attacker> DamageSourceRef::attackerOut(const Frame& f) const {
    // The turret's owner is tried first. A turret without a living owner ends up as None below,
    // because its tag is not `Character`.
    if (const Character* owner = f.GetCharacter(turretOwnerOut(f).unsafeGet())) {
        return some(Attacker{owner->entityRef(), owner->inventory.ranged.weapon});
    }
    // A character source is given as recorded, with no check that the character still exists.
    return characterShooterOut().map([](const DamageSourceRefCharacterData& data) {
        return Attacker{data.character, data.holdingWeapon};
    });
}

RNGSession& DamageSourceRef::rng(Frame& f) const {
    Character* attacker = attackingCharacter(*this, f);
    return attacker ? attacker->rng() : f.RNG();
}

const Technologies& DamageSourceRef::techs(const Frame& f) const {
    const Character* attacker = attackingCharacter(*this, f);
    // Takes the weapon stored with the hit, which may differ from the one that the attacker holds
    // now.
    return attacker ? attacker->techs(f, characterShooterOut().get().holdingWeapon) : Technologies::empty();
}

bool DamageSourceRef::operator==(const DamageSourceRef& other) const {
    if (type != other.type) return false;
    switch (type) {
        case DamageSourceRefType::Environment: return true;
        case DamageSourceRefType::Character: return characterShooterOut().get() == other.characterShooterOut().get();
        case DamageSourceRefType::Turret: return turretOut().get() == other.turretOut().get();
        case DamageSourceRefType::Mob: return mobOut().get() == other.mobOut().get();
    }
    failUnknownValue("type", type);
}

std::string DamageSourceRef::ToString() const {
    switch (type) {
        case DamageSourceRefType::Environment: return "DamageSourceRef[Environment]";
        case DamageSourceRefType::Character: return format("DamageSourceRef[{0}]", characterShooterOut().get());
        case DamageSourceRefType::Turret: return format("DamageSourceRef[{0}]", turretOut().get());
        case DamageSourceRefType::Mob: return format("DamageSourceRef[{0}]", mobOut().get());
    }
    // An unknown tag still gives text here, whereas `operator==` fails on it.
    return "DamageSourceRef[???]";
}

std::string DamageSourceWithType::ToString() const {
    return format("DamageSourceWithType[{0}, {1}]", damageType, sourceRef);
}

} // namespace detrix
