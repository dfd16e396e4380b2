/*
 * Turns a character's current wait into the share of it that is still left, for display.
 */
#include "game/match/player/cooldowns.h"

#include "sim/state/frame.h"

namespace game::PlayerCooldowns {

Option<float> weaponCooldown(const Frame& f, const Character& character) {
    WaitState wait;
    if (!character.waitState.valueOut(wait)) return None;
    if (wait.type != WaitType::BetweenAttacks && wait.type != WaitType::AfterAttacks) return None;
    const std::int32_t duration = wait.endsAt - wait.startedAt;
    if (duration == 0) return None;
    // A wait from frame 100 to 160 gives (160 - 130) / 60 = 0.5 at frame 130; the casts avoid
    // integer division.
    return some(static_cast<float>(wait.endsAt - f.NumberGame()) / static_cast<float>(duration));
}

Option<FillAndColor> reloadCooldown(const Frame& f, const Character& character) {
    const Option<float> fill = weaponCooldown(f, character);
    if (!fill) return None;
    return some(FillAndColor{fill.unsafeGet(), Color::white});
}

} // namespace game::PlayerCooldowns
