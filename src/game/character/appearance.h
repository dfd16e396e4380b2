#pragma once

#include "game/character/animations/character_animations_binding.h"
#include "game/character/character_binding.h"
#include "sim/state/entities/character.h"

namespace game {

inline Vector2 toVector2(FPVector2 v) { return {v.x.asFloat(), v.y.asFloat()}; }

/// How a simulated character looks in one frame, by the settings of its template.
struct Appearance {
    struct Transparency {
        float alpha = 1;
        /// The team glow and the name fade too.
        bool forMarks = false;
    };

    const CharacterBinding& binding;
    const Frame& f;
    const Character& c;

    CharacterAnimationsBinding::State animationState(MovementType movement) const;
    Transparency characterAlpha(const Character& you, float invincibilityAlpha) const;
    Option<Color> invincibilityColor() const;
    Option<Color> shockColor() const;
    /// From 0 to 1 while dead.
    Option<float> disintegration() const;
    /// Of `other`, as `you` sees it.
    Color teamColor(const Character& you, const Character& other) const;

private:
    float secondsSince(std::int32_t frame) const;
    float invisibilityAlpha(const CharacterAbilityInvisibility& ability, const Character& you) const;
};

} // namespace game
