/*
 * Works out a character's limits by adding what the technologies grant to the asset's base values,
 * and prepares the span of the wall rays once the asset is loaded.
 */
#include "sim/data/assets/character_data.h"

#include <algorithm>

#include "core/values/clamp.h"
#include "sim/data/assets/status_effects.h"
#include "sim/data/match/technologies.h"

namespace detrix {

using exts::Int32Exts::toUShortClamped;

std::uint16_t CharacterData::Health::max(const Technologies& techs) const {
    return toUShortClamped(_max + techs.extraMaxHealth);
}

std::uint16_t CharacterData::Health::overheal(const Technologies& techs) const {
    return toUShortClamped(_overheal + techs.extraOverheal);
}

std::uint16_t CharacterData::Health::maxOver(const Technologies& techs) const {
    // Both parts are clamped already, but their sum can pass the limit again: 60000 and 10000 give
    // 65535.
    return toUShortClamped(max(techs) + overheal(techs));
}

std::uint16_t CharacterData::Armor::max(const Technologies& techs) const {
    return toUShortClamped(_max + techs.extraMaxArmor);
}

const EffectsData& CharacterData::effects() const { return effectsLink->data; }

void CharacterData::loaded() {
    // Without rays there is no lowest or highest element to read.
    if (wallCheckRayStartYs.empty()) return;
    const auto [lowest, highest] = std::minmax_element(wallCheckRayStartYs.begin(), wallCheckRayStartYs.end());
    wallCheckRayStartsMinY = *lowest;
    wallCheckRayStartsMaxY = *highest;
    // Rays at 0.5, 1 and 1.5 give a centre of 1 and a half height of 0.5.
    wallCheckBoxYOffset = (*highest + *lowest) / 2;
    wallCheckBoxYExtent = (*highest - *lowest) / 2;
}

} // namespace detrix
