/*
 * Times a character's ability by comparing frame numbers with stored end marks, and turns a
 * character or a mob into a tagged target.
 */
#include "sim/state/records/ability_state.h"

#include "sim/data/assets/ability_data.h"
#include "sim/state/frame.h"

namespace detrix {

// With an end mark of 300, an inactive ability is refused at frame 299 and allowed at 300.
bool CharacterAbilityState::canBeActivated(const Frame& f) const { return !active && f.NumberGame() >= endMarkFrame; }

// Counts back from the current end mark, so `reduceDuration` shifts the result too: a mark of 500
// and a duration of 120 give 380.
int32_t CharacterAbilityState::startingFrame(const CharacterAbility& ability, const Technologies& techs) const {
    return endMarkFrame - ability.duration(techs).frames;
}

void CharacterAbilityState::startDash(const Frame& f, FPVector2 direction, int32_t duration, FPVector2 position) {
    aimDirection = direction;
    dashEndMarkFrame = f.NumberGame() + duration;
    dashStartPosition = position;
}

void CharacterAbilityState::endDash() {
    aimDirection = FPVector2::zero;
    dashEndMarkFrame = neverFrame;
    dashStartPosition = FPVector2::zero;
}

AbilityTarget::AbilityTarget(const Character& character)
    : type(AbilityTargetType::Character), data(character.entityRef()) {}

AbilityTarget::AbilityTarget(const Mob& mob) : type(AbilityTargetType::Mob), data(mob.entityRef()) {}

EntityRef AbilityTarget::toEntityRef() const {
    const auto general = [](EntityRef ref) { return ref; };
    return fold(general, general);
}

} // namespace detrix
