/*
 * Holds the timing of a character's ability and the target that an ability is used on. One end
 * mark serves both the active phase and the cool-down, and `active` tells which of them it belongs
 * to, so the two must be changed together. A target pairs a type tag with overlaid references, and
 * its methods pick the view by that tag.
 */
#pragma once

#include "platform/lockstep/math/fp_vector.h"
#include "sim/state/entities/entity_ref.h"
#include "sim/state/fields/overlay.h"
#include "sim/state/fwd.h"
#include "sim/values/asset_fwd.h"

namespace detrix {

/// A character's ability is ready, active or cooling down.
struct CharacterAbilityState {
    FPVector2 aimDirection;
    FPVector2 dashStartPosition;
    /// The host of a ghost.
    EntityRefCharacter insideOfCharacter;
    /// When the active phase ends, or else the cool-down.
    int32_t endMarkFrame = 0;
    int32_t assassinKills = 0;
    // `startDash` sets a frame of the game clock here; `endDash` and the constructor with
    // arguments put `neverFrame` instead.
    int32_t dashEndMarkFrame = 0;
    bool active = false;
    bool moveInsideAnimationDone = false;
    Padding<2> padding;

    DETRIX_HASHED_FIELDS(277, active, endMarkFrame, insideOfCharacter, moveInsideAnimationDone, assassinKills,
                         aimDirection, dashEndMarkFrame, dashStartPosition)

    CharacterAbilityState() = default;
    CharacterAbilityState(bool active, int32_t endMarkFrame, EntityRefCharacter maybeInsideCharacter = {})
        : insideOfCharacter(maybeInsideCharacter),
          endMarkFrame(endMarkFrame),
          dashEndMarkFrame(neverFrame),
          active(active) {}

    bool canBeActivated(const Frame& f) const;
    bool isInsideCharacter() const { return insideOfCharacter != EntityRefCharacter::None; }
    int32_t startingFrame(const CharacterAbility& ability, const Technologies& techs) const;

    // Shortens whichever phase is running, with no lower limit: a mark of 500 cut by 60 becomes
    // 440.
    void reduceDuration(int32_t byFrames) { endMarkFrame -= byFrames; }
    void startDash(const Frame& f, FPVector2 direction, int32_t duration, FPVector2 position);
    void endDash();
    void addAssassinKill() { ++assassinKills; }
};

enum class AbilityTargetType : uint8_t { Character, Mob };

struct AbilityTargetData : Overlay<EntityRefCharacter, EntityRefMob> {
    DETRIX_VIEWS(281, character, mob)
};

/// The character or mob that an ability is used on.
struct AbilityTarget {
    // The zero value is `Character`, so a default-made target already carries that tag.
    AbilityTargetType type{};
    Padding<3> padding;
    AbilityTargetData data;

    DETRIX_HASHED_FIELDS(283, type, data)

    AbilityTarget() = default;
    explicit AbilityTarget(const Character& character);
    explicit AbilityTarget(const Mob& mob);

    /// Null for a target of the other kind, and for one that is gone.
    auto* characterOut(auto& f) const {
        // The tag is tested first because the overlaid bytes could otherwise be read as the wrong
        // kind of reference.
        return type == AbilityTargetType::Character ? f.GetCharacter(data.get<EntityRefCharacter>()) : nullptr;
    }
    auto* mobOut(auto& f) const {
        return type == AbilityTargetType::Mob ? f.GetMob(data.get<EntityRefMob>()) : nullptr;
    }

    // Both callbacks must return the same type, since the return type is deduced; `toEntityRef`
    // converts both references for that reason. No lookup is made, so the entity may be gone.
    auto fold(auto&& onCharacter, auto&& onMob) const {
        if (type == AbilityTargetType::Character) return onCharacter(data.get<EntityRefCharacter>());
        return onMob(data.get<EntityRefMob>());
    }
    EntityRef toEntityRef() const;

    bool operator==(const AbilityTarget&) const = default;
};

} // namespace detrix
