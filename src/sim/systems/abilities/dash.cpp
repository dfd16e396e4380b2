/*
 * Moves a character in a straight line for the length of a dash and hurts what lay on its way once
 * the dash ends. Starting stores the direction, the duration and the start position in the ability
 * state, and each update sets the velocity from that state. Hits are not looked for during the
 * movement: the last frame works them out in one go from the stored start and the final position.
 */
#include <algorithm>

#include "platform/lockstep/physics/scene.h"
#include "sim/data/assets.h"
#include "sim/data/match/technologies.h"
#include "sim/state/events/events.h"
#include "sim/state/frame_exts.h"
#include "sim/systems/abilities/character_ability_system.h"
#include "sim/values/fp_exts.h"

namespace detrix {
namespace {

// Turrets and characters have separate settings, and a friendly one is spared under each mode but
// ForceAndDamage. An entity that is neither friendly turret nor friendly character is never
// spared.
bool isSpared(const Frame& f, const Character& dasher, const Entity& entity) {
    constexpr auto hurtsFriends = GameConfig::MeleeFriendlyFireMode::ForceAndDamage;
    const GameConfig::Character& rules = f.gameConfig().character;
    return (rules.meleeFriendlyFireTurret != hurtsFriends && f.isFriendlyTurret(&entity, dasher)) ||
           (rules.meleeFriendlyFireCharacter != hurtsFriends && f.isFriendlyCharacter(&entity, dasher));
}

void cut(Frame& f, const Character& dasher, const CharacterAbilityDash& dash, Entity& entity) {
    Health* health = getHealth(&entity, f);
    if (!health || isSpared(f, dasher, entity)) return;
    // The damage goes into the pool instead of straight off the health. Each entity draws its own
    // value from the frame's generator, so the number and order of cuts affect later draws.
    health->damageOverTimePool += dash.dashDamage.random(f.RNG()) * dasher.techs(f).dashDamageMultiplier;
    if (Character* victim = CastToCharacter(&entity)) {
        f.Events().CharacterEffect(victim->entityRef(), CharacterEffectType::DashHit);
        // findKiller reads this record when the environment kills the victim, so a character cut
        // here can still count as the dasher's kill.
        victim->lastDamagedBy =
            LastDamagedBy{f.NumberGame(), dasher.entityRef(), dasher.inventory.ranged.weapon, DamageType::Dash};
    }
}

} // namespace

void CharacterAbilitySystem::StartedDashing(Frame& f, Character& character, const CharacterAbilityDash& dash) {
    const FPVector2 direction =
        FPVector2Exts::flipX(FPExts::rotationVector(character.weaponRotation).a, !character.isFacingRight);
    character.ability.startDash(f, direction, dash.dashDuration * character.techs(f).dashDurationMultiplier,
                                character.transform2D.position);
}

void CharacterAbilitySystem::updateDash(Frame& f, Character& character, const CharacterAbilityDash& dash) {
    const Technologies& techs = character.techs(f);
    // This has to be a copy, since the melee step below puts it back after the live state may have
    // changed.
    const CharacterAbilityState before = character.ability;
    const int32_t now = f.NumberGame();
    const int32_t dashEnd = Duration::roundFrames(before.dashEndMarkFrame);
    if (now < dashEnd) {
        character.dynamicBody.velocity =
            before.aimDirection * (dash.dashSpeed * techs.characterAbilityStrengthMultiplier);
        // A period of 0 turns this off. The ticks follow the game clock, not the start of the
        // dash: with 10, they fall on frames 20, 30 and 40 even if the dash began on 17.
        const int32_t period = dash.reduceDurationEveryXFramesWhenDashing;
        if (period != 0 && safeRemainder(now, period) == 0) {
            character.ability.reduceDuration(dash.reduceDurationFramesWhenDashing * techs.dashEnergyMultiplier);
        }
    } else if (now == dashEnd) {
        // With an end at frame 120, velocity is set up to 119 and this runs on 120 alone.
        // onDashEnd reads the start position from the ability state, so it comes before endDash.
        onDashEnd(f, character, dash);
        character.ability.endDash();
    }

    const WaitStateOption& swing = character.waitStateMelee;
    if (swing.isSome() && swing->type == WaitType::AttackFrame && dash.reduceDurationFramesWhenMelee != 0) {
        // A swing takes the place of whatever else this step did to the state.
        character.ability = before;
        // The reduction is taken from the copy, so a periodic one made above in the same step is
        // not added to it.
        character.ability.reduceDuration(dash.reduceDurationFramesWhenMelee * techs.dashEnergyMultiplier);
    }
}

void CharacterAbilitySystem::onDashEnd(Frame& f, Character& character, const CharacterAbilityDash& dash) {
    character.dynamicBody.velocity = {};
    FPVector2& position = character.transform2D.position;
    const FPVector2 start = character.ability.dashStartPosition;
    const FPVector2 path = position - start;
    const FPVector2 along = path.normalized() * dash.dashWidth;
    // Two lines parallel to the path stand in for a wide sweep, each longer than the path by
    // dashWidth at both ends. From (0,0) to (10,0) with width 1, they run from x -1 to 11 at y 1
    // and y -1.
    const FPVector2 across = FPVector2Exts::rotate90(path).normalized() * dash.dashWidth;

    const auto edge = [&](FPVector2 from) {
        return f.Scene().linecast(from - along, from + path + along,
                                  Layers::layerMaskForEverythingButItems(character.layer()), QueryOptions::SkipStatics);
    };
    const DynamicHits left = edge(start + across), right = edge(start - across);
    for (const DynamicHit& hit : left) cut(f, character, dash, *hit.entityAs<Entity>());
    for (const DynamicHit& hit : right) {
        // An entity that crosses both lines is cut once, in the left pass.
        if (std::ranges::count(left, hit.entity, &DynamicHit::entity) == 0)
            cut(f, character, dash, *hit.entityAs<Entity>());
    }

    const bool endedInsideTheMap = !f.Scene()
                                        .overlapCircle(position + FPVector2{0, 0.5_fp}, 0.05_fp, Layers::MASK_ENV_FRONT,
                                                       QueryOptions::SkipDynamics)
                                        .empty();
    // The position goes back to the start, but the cuts made above stand.
    if (endedInsideTheMap) position = start;
}

} // namespace detrix
