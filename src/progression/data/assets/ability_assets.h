#pragma once

#include "progression/data/database/wrappers.h"
#include "progression/data/deferred.h"
#include "progression/data/view_fwd.h"

namespace game {

class CharacterAbilityAsset : public AssetOf<CharacterAbility> {
public:
    Handle<Sprite> abilityIcon;
    std::string abilityName, description;
    QEL_FIELDS(abilityIcon, nonEmpty(abilityName), description)
};

class CharacterAbilityGhostAsset final : public AssetOf<CharacterAbilityGhost, CharacterAbilityAsset> {
public:
    /// The souls that fly from a victim to the ghost.
    Deferred<MovingParticles> particle;
    /// For each point of damage.
    float particlesCountForHP = 0;
    QEL_DERIVED_FIELDS(CharacterAbilityAsset, particle, particlesCountForHP)
};

} // namespace game
