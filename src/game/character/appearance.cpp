/*
 * Derives the animation state, transparency and colors of a character from one simulation frame,
 * and stores nothing between calls. Time is measured in frames and turned into seconds where a
 * setting needs it. In the state and transparency methods the order of the checks is the priority,
 * and the first match decides.
 */
#include "game/character/appearance.h"

#include "sim/data/assets.h"
#include "sim/state/frame.h"

namespace game {
namespace {

/// An invisible character stays this visible to its own side.
constexpr float friendlyInvisibleAlpha = 0.2f;

} // namespace

float Appearance::secondsSince(std::int32_t frame) const {
    // Negative for a frame still to come, which the spawn fade relies on. Widening to 64 bits
    // keeps the subtraction from overflowing.
    return static_cast<float>(std::int64_t{f.NumberGame()} - frame) / detrix::Duration::FPS;
}

CharacterAnimationsBinding::State Appearance::animationState(MovementType movement) const {
    using State = CharacterAnimationsBinding::State;
    // Several conditions can hold at once, so the order matters: a frozen character shows Frozen
    // even when it is dead.
    if (c.frozenInIceCube()) return State::Frozen;
    if (c.spawnState == SpawnState::Dead) return State::Dead;
    if (c.ledgeState != LedgeState::None) return State::Hanging;
    if (c.zipLineId != 0) return State::ZipLine;
    if (c.wallSlideState == WallSlideState::SlidingDown) return State::WallSlide;
    if (JumpStateExts::isGrounded(c.jumpState)) return MovementType_::notMoving(movement) ? State::Idle : State::Run;
    return c.dynamicBody.velocity.y > binding.inAirUpAnimationThreshold ? State::InAirUp : State::InAirDown;
}

Appearance::Transparency Appearance::characterAlpha(const Character& you, float invincibilityAlpha) const {
    if (c.spawnState == SpawnState::Dead) return {1, true};
    if (c.spawnState == SpawnState::Spawning) {
        // The respawn frame lies ahead while spawning. With a fade of 2 seconds and 0.5 seconds to
        // go this is 1 - 0.25 = 0.75, and with more than 2 seconds to go it stays 0.
        return {math::clamp01(1 + secondsSince(c.respawnedInFrame(f)) / binding.spawnFadeInDuration.seconds()), true};
    }
    if (!c.isAlive()) failUnknownValue("spawnState", c.spawnState);

    // If the host is not found, the ordinary rules below apply.
    if (const Character* host = c.isInGhostMode() ? f.GetCharacter(c.ability.insideOfCharacter) : nullptr) {
        const float distance = toVector2(host->transform2D.position - c.transform2D.position).magnitude();
        return {c.ability.moveInsideAnimationDone ? 0 : math::clamp01(distance / binding.ghostFadeOutDistance), true};
    }
    const auto* invisibility = assetCast<CharacterAbilityInvisibility>(c.data->ability.instance());
    if (invisibility && c.ability.active) return {invisibilityAlpha(*invisibility, you), true};
    return {invincibilityAlpha, false};
}

float Appearance::invisibilityAlpha(const CharacterAbilityInvisibility& ability, const Character& you) const {
    const float minimum = you.isEnemyWith(c) ? 0 : friendlyInvisibleAlpha;
    const std::int32_t sinceStart = f.NumberGame() - c.abilityStartMarkFrame(c.techs(f));
    if (sinceStart <= ability.fadeOutTime.frames) {
        return math::lerp(1, minimum, math::inverseLerp(0, ability.fadeOutTime.frames, sinceStart));
    }
    // Counts from the start of the fade-in, which finishes at the end frame. With an end at 500, a
    // fade of 20 and frame 490 it is 10, half way, so a teammate sees 0.6.
    const std::int32_t intoFadeIn = f.NumberGame() - (c.ability.endMarkFrame - ability.fadeInTime.frames);
    return math::lerp(minimum, 1, math::inverseLerp(0, ability.fadeInTime.frames, intoFadeIn));
}

Option<Color> Appearance::invincibilityColor() const {
    if (!c.isInvincible()) return None;
    const float rounds = secondsSince(c.respawnedInFrame(f)) / binding.invincibilityPeriod.seconds();
    // With a period of 0.5 seconds, 1.2 seconds after the respawn is 2.4 rounds, so the gradient
    // is read at 0.4.
    return some(binding.invincibilityPlayerColor.evaluate(math::repeat(rounds, 1)));
}

Option<Color> Appearance::shockColor() const {
    const auto& shock = c.shockEffectData;
    if (f.NumberGame() >= shock.shockedUntilFrame || !shock.longShock) return None;
    const float phase = math::repeat(secondsSince(shock.lastHitFrame) / binding.shockColorPeriod, 1);
    // Eases from the start color at phase 0 through an even mix at 0.5, and begins again with each
    // period.
    return some(Color::lerp(binding.shockColorStart, binding.shockColorEnd, (1 - std::cos(math::pi * phase)) / 2));
}

Option<float> Appearance::disintegration() const {
    if (c.spawnState != SpawnState::Dead) return None;
    return some(math::clamp01(secondsSince(c.diedInFrame) / binding.deathFadeOutDuration.seconds()));
}

Color Appearance::teamColor(const Character& you, const Character& other) const {
    if (you.team.isNone()) return binding.teamColor(None);
    return binding.teamColor(some(CharacterBinding::Teams{you.team.value(), other.team.toOption()}));
}

} // namespace game
