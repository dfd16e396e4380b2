/*
 * Shuts a character in ice, adds armor at intervals while it lasts and freezes those around it at
 * the end. Entering fills the character's cold meter and gives the cube its health; leaving takes
 * that health away and sets off the explosion if the character is alive.
 */
#include "platform/lockstep/physics/scene.h"
#include "sim/data/assets.h"
#include "sim/data/match/technologies.h"
#include "sim/state/events/events.h"
#include "sim/state/frame_exts.h"
#include "sim/systems/abilities/character_ability_system.h"
#include "sim/systems/clock.h"
#include "sim/systems/damage/healing.h"
#include "sim/systems/effects/effects_on_hit.h"

namespace detrix {

void CharacterAbilitySystem::enterIceBlock(Character& character, const CharacterAbilityIceBlock& iceBlock) {
    character.coldEffectData.meter = character.data->effects().coldData.maxMeter;
    character.coldEffectData.iceCubeHealth = iceBlock.health;
}

void CharacterAbilitySystem::updateIceBlock(Frame& f, Character& character, const CharacterAbilityIceBlock& iceBlock) {
    // Ticks follow the game clock: with a period of 30, entering on frame 50 brings the first
    // armor on 60, after 10 frames.
    if (isEvery(f, iceBlock.addArmorEveryXFrames)) Functions::gainArmor(f, character, iceBlock.armorIncreaseRate, true);
}

void CharacterAbilitySystem::leaveIceBlock(Frame& f, Character& character, const CharacterAbilityIceBlock& iceBlock) {
    // The cube's health is cleared for a dead character too; only the explosion depends on being
    // alive.
    character.coldEffectData.iceCubeHealth = 0;
    if (character.isAlive()) applyColdEffectInRange(f, character, iceBlock, false, false);
}

void CharacterAbilitySystem::applyColdEffectInRange(Frame& f, Character& character,
                                                    const CharacterAbilityIceBlock& iceBlock, bool affectSelf,
                                                    bool affectTeammates) {
    const FP radius = character.iceBlockExplosionRange(f, iceBlock, character.techs(f));
    // Sent before the search for targets, so the effect shows even when nobody is in range.
    f.Events().CharacterEffect(character.entityRef(), CharacterEffectType::IceBlockExploded);

    const DamageSourceRefCharacterData source(character.entityRef(), DamageSourceRefCharacterType::Other,
                                              character.inventory.ranged.weapon);
    const auto freeze = [&](auto& target) {
        const EffectsData::ColdData& cold = target.data->effects().coldData;
        // The amount is the target's own full meter, so characters and mobs with different
        // maximums each get what fills theirs.
        Functions::applyColdEffectOnHit(f, &character, target, cold, target.coldEffectData, cold.maxMeter,
                                        some(source));
    };
    for (const DynamicHit& hit :
         f.Scene().overlapCircle(character.transform2D.position, radius, Layers::MASK_MOBS | Layers::MASK_PLAYER,
                                 QueryOptions::SkipStatics)) {
        if (Character* other = CastToCharacter(hit.entityAs<Entity>())) {
            // With both flags off, only enemies other than the character itself pass. The flags do
            // not apply to mobs, which just have to be alive.
            const bool affected = (affectSelf || other != &character) &&
                                  (affectTeammates || TeamExts::isEnemyWith(character.team, other->team));
            if (affected && other->canBeTargeted() && !other->isInvincible()) freeze(*other);
        } else if (Mob* mob = CastToMob(hit.entityAs<Entity>()); mob && mob->health.isAlive()) {
            freeze(*mob);
        }
    }
}

} // namespace detrix
