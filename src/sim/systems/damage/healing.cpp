/*
 * Adds health, armour and ammunition to a character or its inventory, each limited by a maximum
 * that technologies can raise. Healing is worked out by Healing::hpHealed, which changes nothing,
 * and then applied by Functions::heal, so a caller can ask for the gain in advance and get the
 * same figure.
 */
#include "sim/systems/damage/healing.h"

#include "core/values/clamp.h"
#include "platform/lockstep/session/log.h"
#include "sim/data/assets/character_data.h"
#include "sim/data/assets/weapon_data.h"
#include "sim/data/match/technologies.h"
#include "sim/state/events/events.h"
#include "sim/state/frame.h"

namespace detrix {
namespace {

FP multiplierFor(HealType healType, const Technologies& techs) {
    switch (healType) {
        case HealType::HealthPack: return techs.healthPickupMultiplier;
        case HealType::Ghost: return techs.ghostPassiveHealingMultiplier;
        case HealType::HealOnKill:
        case HealType::HealOverTime:
        case HealType::AutoHeal:
        case HealType::Lifesteal:
        case HealType::Fire: return techs.healingMultiplier;
    }
    // Reached only by a value outside the enumeration, which is logged and treated like ordinary
    // healing.
    gameLog().error(format("Unknown heal type: {0}", healType));
    return techs.healingMultiplier;
}

} // namespace

uint16_t Healing::hpHealed(const Character& character, int32_t restoredHP, bool healsOverHealth,
                           const Technologies& techs, HealType healType) {
    if (restoredHP < 1) return 0;
    const int32_t healed = FPMath::roundToInt(restoredHP * multiplierFor(healType, techs));
    const int32_t missing = character.maxHp(healsOverHealth, techs) - character.health.hp;
    // Restoring 20 with a multiplier of 1.2 offers 24, but with 10 missing gives 10. Above the
    // maximum, missing is negative and the clamp makes it 0.
    return exts::Int32Exts::toUShortClamped(std::min(missing, healed));
}

uint16_t Functions::heal(Frame& f, Character& character, int32_t restoredHP, bool healsOverHealth, HealType healType) {
    if (restoredHP < 1) return 0;
    const uint16_t healed = Healing::hpHealed(character, restoredHP, healsOverHealth, character.techs(f), healType);
    // Without a gain lastHealedFrame stays as it is and no event is raised, so a useless heal does
    // not delay automatic healing.
    if (healed == 0) return 0;

    character.lastHealedFrame = f.NumberGame();
    character.health.hp += healed;
    if (healType == HealType::Ghost) f.Events().CharacterEffect(character.entityRef(), CharacterEffectType::GhostHeal);
    f.Events().CharacterHeal(character.entityRef(), healed, healType);
    return healed;
}

void Functions::gainArmor(Frame& f, Character& character, FP armor, bool fromAbility) {
    const Technologies& techs = character.techs(f);
    const int32_t offered =
        FPMath::roundToInt(armor * (fromAbility ? techs.abilityArmoringMultiplier : techs.armoringMultiplier));
    const uint16_t before = character.health.armor;
    character.health.armor =
        std::min(character.data->armor.max(techs), exts::Int32Exts::toUShortClamped(before + offered));
    if (fromAbility) return;
    // Reports the gain after the cap: from 40 with 30 offered and a maximum of 50, the event says
    // 10.
    f.Events().CharacterGainArmor(character.entityRef(),
                                  exts::Int32Exts::toUShortClamped(character.health.armor - before));
}

uint16_t Functions::addAmmo(Inventory& inventory, const Technologies& techs, uint16_t ammo) {
    RangedWeaponState& held = inventory.ranged;
    // A clip of 30 that holds 24 takes 6 of 10 offered rounds; the caller keeps the rest.
    const uint16_t added =
        std::min(ammo, exts::Int32Exts::toUShortClamped(held.weapon->clipSize(techs) - held.ammoInClip));
    held.ammoInClip += added;
    return added;
}

Inventory Functions::defaultInventory(AssetRefRangedWeaponData weapon) {
    Inventory inventory;
    inventory.ranged.weapon = weapon;
    return inventory;
}

} // namespace detrix
