#pragma once

#include "sim/data/assets/status_effects.h"
#include "sim/state/fwd.h"
#include "sim/state/records/damage.h"
#include "sim/state/records/effect_state.h"

/// How a hit fills the shock, cold and fire meters of a character or a mob. `maybeAttacker` may be null.
namespace detrix::Functions {

/// Applies each effect that the hit carries, less the target's resistance. An invulnerable entity gets none.
void applyWeaponEffectsOnHit(Frame& f, const Option<DamageSourceRefCharacterData>& maybeDamagedBy, Entity& entity,
                             const WeaponEffects& weaponEffects, const EffectsData& effectsData);

void applyShockEffectOnHit(Frame& f, const Character* maybeAttacker, Entity& entity, FP shockEffect,
                           const EffectsData::ShockData& data, ShockEffectData& state);

void applyColdEffectOnHit(Frame& f, const Character* maybeAttacker, Entity& entity, const EffectsData::ColdData& data,
                          ColdEffectData& state, FP coldEffect,
                          const Option<DamageSourceRefCharacterData>& maybeDamagedBy);

void applyFireEffectOnHit(Frame& f, const Option<DamageSourceRefCharacterData>& maybeDamagedBy, Entity& entity,
                          FireEffectData& state, FP fireEffect);

} // namespace detrix::Functions
