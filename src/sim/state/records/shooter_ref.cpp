/*
 * Resolves a stored shooter to the entity behind it and derives shot ids, random numbers,
 * technologies, team, hostility and damage source from that. The reference holds no pointer:
 * `characterOut` and `turretOut` look the entity up in the frame on each call and give null for
 * another kind, so callers test the character first and then the turret. What remains is a mob or
 * a shooter that is gone, and each method has its own answer for it.
 */
#include "sim/state/records/shooter_ref.h"

#include "platform/lockstep/session/log.h"
#include "sim/data/match/technologies.h"
#include "sim/state/frame.h"

namespace detrix {
namespace {

constexpr std::string_view unknownTypeText = "Unknown shooter ref type";
constexpr std::string_view unknownTypeAlarm = "Unknown shooter ref type!";

bool isKnown(ShooterRefType type) { return type <= ShooterRefType::Mob; }

} // namespace

std::string ShooterRefCharacterData::ToString() const {
    return format("ShooterRefCharacterData[{0}, {1}]", character, holdingWeapon);
}

std::string ShotByCharacter::ToString() const { return format("ShotByCharacter[{0}, {1}]", character, weapon); }

// Counts up a counter in the frame, so every call uses up an id. A character with entity index 2
// that has fired 10005 shots gets 5 + 3 * 10000 = 30005. Ids repeat after 10000 shots of the same
// counter. Mobs, and turrets without an owner to be found, share the environment's block from 0 to
// 9999.
int32_t ShooterRef::getProjectileId(Frame& f) const {
    if (!isKnown(type)) gameLog().error(unknownTypeAlarm);
    const Turret* turret = turretOut(f);
    Character* character = turret ? turret->ownerCharacterOut(f) : characterOut(f);
    if (!character) return f.Global().shotsFiredByEnvironment++ % BULLET_COUNTER;
    return character->bulletsFired++ % BULLET_COUNTER + (character->EntityIndex() + 1) * BULLET_COUNTER;
}

// A turret draws from the frame's generator even while its owner exists, unlike in
// `getProjectileId`.
RNGSession& ShooterRef::rng(Frame& f) const {
    Character* character = characterOut(f);
    return character ? character->rng() : f.RNG();
}

const Technologies& ShooterRef::techs(const Frame& f) const {
    const Character* character = characterOut(f);
    // Uses the weapon held at the time of the shot, not the one held now. A character was found,
    // so the type is `Character` and the option is filled.
    return character ? character->techs(f, characterShooterOut().get().holdingWeapon) : Technologies::empty();
}

NullableTeam ShooterRef::team(const Frame& f) const {
    // A shooter that is gone has no team. A mob that still exists passes this test but is neither
    // character nor turret, and so ends with an empty team as well.
    if (!valueOut(f)) return None;
    if (const Character* character = characterOut(f)) return character->team;
    const Turret* turret = turretOut(f);
    const TurretData* turretData = turret ? turret->data(f) : nullptr;
    return turretData ? turret->team(f, *turretData) : NullableTeam();
}

EntityRef ShooterRef::entityRef() const {
    switch (type) {
        case ShooterRefType::Character: return data.get<ShooterRefCharacterData>().character;
        case ShooterRefType::Turret: return data.get<EntityRefTurret>();
        case ShooterRefType::Mob: return data.get<EntityRefMob>();
    }
    // Reached only when `type` holds a value outside the enum.
    gameLog().error(unknownTypeText);
    return EntityRef::None;
}

Option<ShooterRefCharacterData> ShooterRef::characterShooterOut() const {
    return type == ShooterRefType::Character ? some(data.get<ShooterRefCharacterData>()) : None;
}

Option<EntityRefCharacter> ShooterRef::characterRefOut() const {
    return characterShooterOut().map([](const ShooterRefCharacterData& shooter) { return shooter.character; });
}

bool ShooterRef::isEnemyWithCharacter(const Frame& f, const Character& other) const {
    // False here means that the shooter is itself a mob, and a mob is hostile to every character.
    if (!isEnemyWithMobs()) return true;
    if (const Character* character = characterOut(f)) return character->isEnemyWith(other);
    const Turret* turret = turretOut(f);
    const TurretData* turretData = turret ? turret->data(f) : nullptr;
    return turretData && turret->isEnemyWith(f, *turretData, other);
}

bool ShooterRef::isEnemyWithTurret(const Frame& f, const Turret& other, const TurretData& otherData) const {
    if (!isEnemyWithMobs()) return true;
    if (const Character* character = characterOut(f)) return other.isEnemyWith(f, otherData, *character);
    const Turret* turret = turretOut(f);
    // `other` is asked because the caller has already supplied its data; the shooting turret's
    // data need not be looked up.
    return turret && other.isEnemyWith(f, otherData, *turret);
}

bool ShooterRef::isEnemyWithMobs() const {
    // Without this check an unknown type would pass for an enemy of mobs, as it differs from
    // `Mob`.
    if (!isKnown(type)) failUnknownValue("type", type);
    return type != ShooterRefType::Mob;
}

ShooterRef::operator DamageSourceRef() const { return operator DamageSourceWithType().sourceRef; }

ShooterRef::operator DamageSourceWithType() const {
    switch (type) {
        case ShooterRefType::Character: {
            // Binds by position, so it depends on the order of the fields in
            // `ShooterRefCharacterData`.
            const auto [character, weapon] = data.get<ShooterRefCharacterData>();
            return {DamageType::Ranged,
                    DamageSourceRef::character({character, DamageSourceRefCharacterType::Ranged, weapon})};
        }
        case ShooterRefType::Turret: return {DamageType::Turret, DamageSourceRef::turret(data.get<EntityRefTurret>())};
        case ShooterRefType::Mob: return {DamageType::Environment, DamageSourceRef::mob(data.get<EntityRefMob>())};
    }
    failUnknownValue("type", type);
}

bool ShooterRef::operator==(const ShooterRef& other) const {
    if (type != other.type) return false;
    // Compares the weapon too: one character's shots from two weapons have different shooters. The
    // comparison with a plain entity below ignores the weapon.
    if (type == ShooterRefType::Character) return characterShooterOut().get() == other.characterShooterOut().get();
    if (isKnown(type)) return entityRef() == other.entityRef();
    gameLog().error(unknownTypeAlarm);
    return false;
}

bool ShooterRef::operator==(EntityRef entity) const {
    // Fetched before the type is tested, so that an unknown type is logged even though the result
    // is false.
    const EntityRef own = entityRef();
    return isKnown(type) && type != ShooterRefType::Turret && own == entity;
}

std::string ShooterRef::ToString() const {
    if (type == ShooterRefType::Character) return format("ShooterRef[{0}]", characterShooterOut().get());
    const EntityRef own = entityRef();
    return isKnown(type) ? format("ShooterRef[{0}]", own) : "ShooterRef[Unknown]";
}

} // namespace detrix
