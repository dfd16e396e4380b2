/*
 * Brings a character's visuals in line with the simulation, frame by frame. `update` is the way
 * in: it places the view first, then passes the same frame and character to the steps for
 * particles, movement, ability, colours, weapon and score. Continuous values are eased towards the
 * simulation, while one-shot effects fire on a change, found by comparing with the value kept from
 * the last update. Some steps read what earlier ones stored, such as the centre position and the
 * visibility, so their order matters.
 */
#include "core/math/color_exts.h"
#include "core/math/vector_exts.h"
#include "game/character/animations/character_animator.h"
#include "game/character/appearance.h"
#include "game/character/character_view.h"
#include "game/character/markers.h"
#include "game/sounds/sound_system.h"
#include "platform/engine/loop/time.h"
#include "platform/engine/render/culling_group.h"
#include "platform/engine/text/text.h"
#include "progression/data/assets/game_config_asset.h"
#include "sim/data/assets.h"
#include "sim/data/match/server_game_data.h"
#include "sim/data/match/technologies.h"
#include "sim/state/frame.h"
#include "sim/systems/detrix_game.h"
#include "toolkit/nodes/node_exts.h"

namespace game {
namespace {

/// The share of the remaining way that the view covers in a second.
constexpr float smoothingRate = 20;

// Acts on a change alone, so it can be called on each update without restarting a system that
// already plays.
void showWhile(bool condition, ParticleSystem& particles) {
    if (condition == particles.isPlaying()) return;
    condition ? particles.play() : particles.stop();
}

// Removes the particles already in the air too, so nothing lingers at the place that the character
// has left.
void extinguish(std::initializer_list<Handle<ParticleSystem>> systems) {
    for (const auto& system : systems) system->stop(true, ParticleStopBehavior::StopEmittingAndClear);
}

// The radius is used directly as the scale, so the circle's art has to have a radius of one unit
// at scale 1.
void setRadius(Transform& circle, float radius) { circle.setLocalScale(Vector3::one * radius); }

// Blends the last two predicted frames by how far the game is between them: x 2 before and 3 now
// with a factor of 0.25 give 2.25. A character missing from the older frame stands at its current
// position, and one missing from the current frame gives the origin.
Vector2 interpolatedPosition(const DetrixGame& game, EntityRefCharacter character) {
    const Character* current = game.Frames().Predicted->GetCharacter(character);
    if (!current) return {};
    const Character* previous = game.Frames().PredictedPrevious->GetCharacter(character);
    return Vector2::lerp(toVector2((previous ? previous : current)->transform2D.position),
                         toVector2(current->transform2D.position), game.InterpolationFactor());
}

/// 0 in the modes that show none.
std::int32_t shownScore(const Frame& f, const Character& c) {
    switch (f.serverGameData().gameMode()) {
        // The points are unsigned, so they are capped at the largest signed value; a greater one
        // would not fit the return type.
        case GameMode::Defender: return std::min<std::uint32_t>(c.stats(f).teamPointsUInt(), INT32_MAX);
        case GameMode::Harvest: return c.stats(f).harvestTokens();
        default: return 0;
    }
}

} // namespace

void CharacterView::update(const Frame& f, const Character& c, const Character& you, const UpdateArgs& args) {
    auto& b = *backing_;
    const auto& techs = c.techs(f);
    // Also true for the local player's own character when there are teams, so whatever tells the
    // two apart has to test `isLocalPlayer` first.
    const bool teammate = you.team.isSome() && c.team == you.team;
    const FP rotation = weaponRotation(c, f);

    // First, so that whatever plays in this update plays where the character now is.
    updatePlacement(c, args);
    isAlive_.setValue(c.isAlive());
    isInvincible_.setValue(c.isInvincible());
    // An invisible character stays visible to its own player and to teammates. Without teams
    // `teammate` is false, which leaves just the player.
    isVisibleSimulation_.setValue(args.isLocalPlayer || teammate || !c.isInvisible());
    b.teamGlow->setEnabled(you.team.isSome() && c.isAlive());
    // Without teams everyone else is an enemy.
    if (const auto& shape = teammate ? b.teamGlowFriend : b.teamGlowEnemy) b.teamGlow->sprite = shape;
    if (args.playRespawnEffects) {
        b.particlesSpawn->play();
        play(b.spawn);
    }
    updateLaserPointer(b, f, you, c, *lastRangedWeapon().asset, centerPosition_.xy(), rotation);
    updateStatusParticles(f, c, args.respawnedOrTeleported);
    updateMovement(f, c, rotation, args.isLocalPlayer);
    updateAbility(f, c, you, args);
    updateColors(f, c, you);
    layer_.setValue(c.layer());
    updateWeapon(c);

    using Relation = CharacterBars::Relation;
    // `You` is tested before `Teammate` because both hold for the local player in a team match.
    // The maxima depend on technologies and so are worked out anew here.
    b.updateBars({c.health.hp, c.data->health.max(techs)}, {c.health.armor, c.data->armor.max(techs)},
                 args.isLocalPlayer ? Relation::You
                 : teammate         ? Relation::Teammate
                                    : Relation::Enemy);
    updateScore(f, c);
    weaponAmmoStatus_.setValue({c.inventory.ranged.ammoInClip, c.inventory.ranged.weapon->clipSize(techs)});
    checkForWeaponChange(c);
    triggerEffectZones(c);
    updateObjectiveIndicators(b, f, you, c);
}

void CharacterView::updatePlacement(const Character& c, const UpdateArgs& args) {
    const auto& b = *backing_;
    // A respawn or teleport jumps straight to the new place, as easing would slide the body across
    // the map. Otherwise the centre covers a share of the gap: at 60 frames a second that is 20 /
    // 60, so a gap of 0.9 shrinks by 0.3.
    const Vector2 center = args.respawnedOrTeleported
                               ? toVector2(c.transform2D.position)
                               : Vector2::lerp(centerPosition_.xy(), interpolatedPosition(shared_.game, c.entityRef()),
                                               Time::deltaTime() * smoothingRate);
    const float degrees = c.transform2D.rotation.asFloat() * math::rad2Deg;
    centerPosition_ = center;
    // Just the offset comes from the simulation; it is added to the eased centre, so the gun stays
    // fixed to the body as drawn.
    gunRotationBase_ = center + toVector2(c.gunRotationBase() - c.transform2D.position);
    // The node's origin lies below the centre by the standing height, and the offset turns with
    // the body: upright it points down, at 90 degrees it points sideways.
    transform().setLocalPosition(center + VectorExts::rotate({0, -c.data->standing.height.asFloat()}, degrees));
    transform().setLocalEulerAngles({0, 0, degrees});
    // Facing is a mirror image made by a negative x scale on this inner node, so what hangs on the
    // view outside of it is not flipped.
    b.transformToScale->setLocalScale({c.isFacingRight ? 1.f : -1.f, 1, 1});
    cullingGroup_->center = position();

    b.aimVisualFeedback->node().setActive(args.aimVisualFeedbackPos.isSome());
    if (const auto& direction = args.aimVisualFeedbackPos) {
        b.aimVisualFeedback->setPosition(gunRotationBase_ + direction.get() * b.aimVisualFeedbackDistnce);
    }
}

void CharacterView::updateStatusParticles(const Frame& f, const Character& c, bool respawnedOrTeleported) const {
    const auto& b = *backing_;
    showWhile(c.fireEffectData.isOnFire, *b.particlesFireSmall);
    // The big fire is added to the small one and does not replace it: both play when the character
    // burns and the meter has reached the threshold.
    showWhile(c.fireEffectData.meter >= c.data->effects().fireData.bigFireThreshold, *b.particlesFireBig);
    showWhile(c.dyingAnimationActive(f), *b.particlesDeath);
    // The fire and death systems were set above, so after this clearing they can start again on
    // the next update at the earliest. The frozen and cold ones are set below and may restart at
    // once if the character is still icy.
    if (respawnedOrTeleported) {
        clearFireParticles();
        extinguish({b.particlesDeath, b.particlesFrozen, b.particlesColdSimple, b.particlesColdEmission,
                    b.particlesTurnIntoIceCube, b.particlesHeal, b.particlesStartedMovingOnGroundFromStill,
                    b.particlesStartedMovingOnGroundTurnAround, b.particlesStartedMovingInAir});
    }

    const float ice = FP(c.icePercentage()).asFloat();
    // Partial ice alone counts as cold; in a full cube the frozen particles take over, so the two
    // looks exclude each other.
    const bool cold = !c.frozenInIceCube() && ice != 0;
    showWhile(c.frozenInIceCube(), *b.particlesFrozen);
    showWhile(cold, *b.particlesColdSimple);
    showWhile(cold, *b.particlesColdEmission);
    if (cold) b.particlesColdEmission->rateMultiplier = b.coldEmissionRate.at(ice);
}

void CharacterView::clearFireParticles() const {
    extinguish({backing_->particlesFireSmall, backing_->particlesFireBig});
}

void CharacterView::updateMovement(const Frame& f, const Character& c, FP rotation, bool isLocalPlayer) {
    const auto& b = *backing_;
    const MovementType movement = c.movementType(f, f.input(c));
    legOffset_ = math::lerp(legOffset_, c.legState.offset.asFloat(), Time::deltaTime() * smoothingRate);
    animations_->update({.state = Appearance{b, f, c}.animationState(movement),
                         .position = position().xy(),
                         .legOffset = legOffset_,
                         .facingScale = c.isFacingRight ? 1.f : -1.f,
                         .weaponRotation = rotation.asFloat(),
                         .abilityActive = c.ability.active});
    if (c.zipLineId != 0) SoundSystem::instance().play(b.zipline, transform());

    // The exchange stands first so that the last movement is stored on each update, whatever the
    // other tests say. Going from standing to running sets off, running on does not, and coming to
    // a stop is a change that `notMoving` rules out.
    const bool setsOff = std::exchange(lastMovementType_, movement) != movement && !MovementType_::notMoving(movement);
    if (setsOff && isLocalPlayer && c.canMove(f) && JumpStateExts::isGrounded(c.jumpState)) {
        // The speed along the surface tells the two starts apart: up to the threshold the
        // character was practically still, above it they were already sliding and are turning.
        const bool fromStill = FPMath::abs(c.velocityAlongSurface().x) <= b.startedMovingTurnAroundThreshold;
        (fromStill ? b.particlesStartedMovingOnGroundFromStill : b.particlesStartedMovingOnGroundTurnAround)->play();
    }
}

void CharacterView::updateAbility(const Frame& f, const Character& c, const Character& you, const UpdateArgs& args) {
    const auto& b = *backing_;
    const auto& techs = c.techs(f);
    const CharacterAbility* ability = c.data->ability.instance();
    // `ability` is what the character has and `active` is null unless it is in use. The ice
    // block's look follows `active`; the ghost's circles below are sized from `ability`, so they
    // are right before it starts.
    const CharacterAbility* active = c.ability.active ? ability : nullptr;

    const auto* iceBlock = assetCast<CharacterAbilityIceBlock>(active);
    // The cube needs the ice block to be inactive and the block needs it active, so the two are
    // not shown together.
    b.iceCube.apply(c.frozenInIceCube() && !iceBlock, Color::white);
    b.iceBlock.apply(iceBlock, Color::white);
    b.iceBlockRadiusSprite->node().setActive(iceBlock);
    if (iceBlock) {
        b.iceBlockRadiusSprite->color = c.isEnemyWith(you) ? b.iceBlockEnemyColor : b.iceBlockFriendlyColor;
        setRadius(*b.iceBlockRadiusTr, c.iceBlockExplosionRange(f, *iceBlock, techs).asFloat());
    }

    hasGhostsInside_.setValue(c.hasGhostsInside(f));
    abilityActive_.setValue(active);
    // A host in range lights the second circle whatever `canUseGhostAbility` says; the first needs
    // a usable ability and no host, so at most one is on.
    b.ghostRadiusNotInRange->setActive(args.canUseGhostAbility && !args.hasPotentialHostsInRange);
    b.ghostRadiusInRange->setActive(args.hasPotentialHostsInRange);
    if (const auto* ghost = assetCast<CharacterAbilityGhost>(ability)) {
        // Technologies scale the range, and the circle has to show the scaled one: a range of 5
        // with a multiplier of 1.2 is drawn as 6.
        setRadius(*b.ghostAbilityRadiusTr, (ghost->range * techs.ghostAbilityRangeMultiplier).asFloat());
        setRadius(*b.ghostMeleeRadiusTr,
                  (ghost->ghostMeleeWeapon->circleCastRadius * techs.ghostMeleeRangeMultiplier).asFloat());
    }
    b.assassinBeingTargetedIndicator->setActive(args.isBeingTargetedByNonLocalAssassins);
    isDashing_.setValue(c.isDashing(f) != nullptr);
}

void CharacterView::updateColors(const Frame& f, const Character& c, const Character& you) const {
    const auto& b = *backing_;
    const auto& data = shared_.gameConfig->charactersData;
    const Appearance looks{b, f, c};
    const auto invincible = looks.invincibilityColor();
    const auto disintegration = looks.disintegration();
    // An invincible character starts from the alpha of the invincibility colour, others from 1.
    // `forMarks` tells whether the glow and the name fade with the body or stay opaque.
    const auto [alpha, forMarks] = looks.characterAlpha(you, invincible ? invincible.get().a : 1);

    b.teamGlow->color = ColorExts::withAlpha(looks.teamColor(you, c), forMarks ? alpha : 1);
    // Copies the glow's colour, so it has to follow the line that sets it.
    b.nameText->setColor(b.teamGlow->color);

    const auto dying = disintegration.map([&](float fraction) { return b.deathTintOverTime.evaluate(fraction); });
    const auto hit = Time::time() < hitCooldown_ ? some(data.gettingHitData.color) : None;
    const auto cold = data.coldTintColors.calculateColor(c.coldEffectData.meter, c.data->effects().coldData);
    // The first tint present wins and they are not mixed: dying, then a recent hit, then cold,
    // then plain white. A character hit while disintegrating shows the death tint.
    const Color body = ColorExts::withAlpha((dying | hit | cold).getOrElse(Color::white), alpha);
    animations_->setColor(body);
    // A second colour besides the body's, where invincibility goes before shock and a clear colour
    // stands for none.
    animations_->setLerpColor((invincible | looks.shockColor()).getOrElse(Color::clear));
    animations_->setDisintegrateValue(disintegration);
    if (const auto weapon = lastRangedWeapon().item) weapon->renderer->color = body;
}

void CharacterView::updateWeapon(const Character& c) {
    using WarmUp = RangedWeaponItem::WarmUpEffectsAction;
    const auto weapon = lastRangedWeapon().item;
    if (!weapon) return;
    // Relies on `update` having set the visibility for this frame before it calls this method.
    SceneNodeExts::SetActive(weapon->disableWhenInvisible, isVisibleSimulation_.value());
    weapon->playHoldingSound();

    const bool warmsUp = c.waitState.isSome() && c.waitState->type == WaitType::BeforeAttacks;
    // Warm-up effects are triggered at the edges alone: while the state stays the same, the
    // exchange returns an equal value and the method ends here.
    if (std::exchange(weaponWarmUpEffectsPlaying_, warmsUp) == warmsUp) return;
    const bool canceled = c.waitState.isNone() || c.waitState->type == WaitType::AttackFrame;
    weapon->playWarmUpEffects(warmsUp ? WarmUp::Started : canceled ? WarmUp::Canceled : WarmUp::Finished);
}

void CharacterView::updateScore(const Frame& f, const Character& c) {
    const std::int32_t score = shownScore(f, c);
    backing_->score->setActive(score != 0);
    // The text is rebuilt just when the number changes. The stored score is an option, so while it
    // holds none even a score of 0 counts as a change.
    if (std::exchange(lastScore_, some(score)) != some(score)) backing_->scoreText->setText(toText(score));
}

} // namespace game
