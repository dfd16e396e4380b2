/*
 * Picks the nearest visible enemy within range and turns the offset to it into an aim. `get` drops
 * targets by identity, team, side and distance, keeps the best of the rest in `nearest`, and hands
 * its offset to `vectorToAim`. With no target left it gives a default `Aim`.
 */
#include "sim/systems/weapons/auto_aim.h"

#include "sim/bots/line_of_sight.h"
#include "sim/data/map/mode_settings.h"
#include "sim/data/targeting/closest.h"
#include "sim/data/targeting/targetable_iterator.h"
#include "sim/state/frame_exts.h"
#include "sim/values/fp_exts.h"

namespace detrix::AutoAim {

Aim get(const Frame& f, const Character& character, bool bothSides, FP autoAimMaxDistance) {
    const TutorialSettings* tutorial = FrameExts::isTutorial(f);
    // Outside the tutorial the pointer is null, which leaves anchorable bodies out.
    const TargetableIterator::Kinds kinds{.characters = true,
                                          .turrets = true,
                                          .mobs = true,
                                          .anchorableBodies = tutorial && tutorial->autoAimAnchorableBodies};
    Option<Closest<FPVector2>> nearest;
    for (TargetableIterator walk(f, kinds); walk.Next();) {
        const Targetable& target = walk.Current();
        if (target.entityRef() == character.entityRef()) continue;
        if (!target.canBeTargeted() || !target.isEnemyWith(character)) continue;

        const FPVector2 position = target.transform2D().position;
        const FPVector2 offset = position - character.transform2D.position;
        if (!bothSides && (offset.x > 0) != character.isFacingRight) continue;
        if (offset.magnitude() > autoAimMaxDistance) continue;
        Closest<>::update(nearest, offset, offset.sqrMagnitude(),
                          [&](FP) { return targetVisible(f, character, position, target.bodyEntityRef()); });
    }
    return nearest ? vectorToAim(nearest.get().a) : Aim();
}

Aim vectorToAim(FPVector2 vector) {
    const FP angle = FPVector2Exts::angle(vector);
    if (FPMath::abs(angle) <= FP::piOver2) return {angle / FP::piOver2, TargetingDirection::Right};
    // Measures the angle from the left axis instead; the division then flips the sign so that up
    // stays positive. 135 degrees becomes -45 and an aim of 0.5, and -135 becomes 45 and -0.5.
    const FP fromLeft = angle < 0 ? angle + FP::pi : angle - FP::pi;
    return {fromLeft / -FP::piOver2, TargetingDirection::Left};
}

} // namespace detrix::AutoAim
