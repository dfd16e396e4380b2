/*
 * Turns the pose handed to `update` into movement tracks, bone corrections and sounds, and passes
 * color effects on to the material. The pose is stored first, because the state track, the sounds
 * and the listeners set up in the constructor read it afterwards. Movement runs on one track,
 * while weapon animations play once on another, fitted to a requested duration. The sound of such
 * a one-shot waits in `running_` until a later `update` finds it due.
 */
#include "game/character/animations/character_animator.h"

#include "game/components/projectiles/projectiles_controller.h"
#include "game/rendering/vrk_shader.h"
#include "game/sounds/sound_system.h"
#include "platform/engine/loop/time.h"
#include "toolkit/nodes/node_exts.h"

namespace game {
namespace {

using Binding = CharacterAnimationsBinding;

constexpr float oneShotMixDuration = 0.02f;
constexpr float zipLineArmsDegrees = -85;

} // namespace

CharacterAnimator::CharacterAnimator(Binding& backing, Handle<Material> skeletonMaterialPrototype,
                                     PooledParticlesController& particlesController)
    : backing_(backing), particlesController_(particlesController) {
    auto& animation = *backing.animation;
    auto& tracks = animation.state();
    tracks.defaultMix = backing.defaultMixDuration;
    if (!ProjectilesController::useOptimizedVisuals() && backing.faceAnimationOpt()) {
        tracks.setAnimation(Binding::TRACK_FACE, backing.maybeFace, true);
    }
    // The stored pose is still the default, so this starts Idle. `update` calls `enterState` only
    // on a change, and a character that begins in Idle would otherwise have no movement track.
    enterState();
    animation.sharedMaterial = skeletonMaterialPrototype;
    // Read after the prototype is assigned, so that the color and disintegration setters write to
    // this character's copy.
    material_ = animation.material();

    eventListener_ = tracks.onEvent.add([this](const std::string& name) {
        if (name != backing_->stepEvent) return;
        onFootStep_.push(FootStepEvent{pose_.state, backing_->transform().parent()->position().xy()});
    });
    poseListener_ = animation.onLocalPose.add([this] { adjustBones(); });
}

CharacterAnimator::~CharacterAnimator() {
    // The binding or its animation can be destroyed first, which leaves nothing to unsubscribe
    // from. Otherwise both listeners must go, since they capture `this`.
    if (!backing_ || !backing_->animation) return;
    backing_->animation->state().onEvent.remove(eventListener_);
    backing_->animation->onLocalPose.remove(poseListener_);
}

void CharacterAnimator::enterState() {
    const State state = pose_.state;
    // Dead and Frozen play once. `adjustBones` reads this flag back from the track to decide
    // whether the weapon turns the arms.
    const bool loops = state != State::Dead && state != State::Frozen;
    const auto entry =
        backing_->animation->state().setAnimation(Binding::TRACK_RUNNING, backing_->animationFor(state), loops);
    if (state == State::Run) entry->timeScale = backing_->runTimeScale;
    SceneNodeExts::SetActive(backing_->disableWhenDead, state != State::Dead);
}

void CharacterAnimator::adjustBones() {
    const auto& binding = *backing_;
    auto& animation = *binding.animation;
    auto& skeleton = animation.skeleton();
    const auto& placement = animation.transform();
    // The shift runs along world x, and the sign of the local scale makes up for a mirrored
    // skeleton: an offset of 0.5 with facing -1 and a local x scale of -1 gives 0.5, without a
    // testing offset.
    const float shift =
        (pose_.legOffset * pose_.facingScale + binding.legOffsetForTesting) * math::sign(placement.localScale().x);
    const auto localShift = placement.worldToLocal().multiplyVector({shift, 0, 0}).xy();
    skeleton.bone(binding.leg1).position += localShift;
    skeleton.bone(binding.leg2).position += localShift;

    const float degrees = pose_.weaponRotation * math::rad2Deg;
    const auto& movement = animation.state().current(Binding::TRACK_RUNNING);
    if (movement && movement->loop) {
        skeleton.bone(binding.arms).rotation += degrees;
        binding.armsTransform->rotate({0, 0, degrees * pose_.facingScale});
    } else if (pose_.state == State::ZipLine) {
        skeleton.bone(binding.arms).rotation = degrees + zipLineArmsDegrees;
    }
}

void CharacterAnimator::update(const Pose& pose) {
    const Pose before = std::exchange(pose_, pose);
    if (pose.state != before.state) enterState();
    playDueSound();
    if (pose.abilityActive != before.abilityActive) {
        (pose.abilityActive ? backing_->abilityStart : backing_->abilityEnd).play(0, pose.position);
    }
    if (pose.abilityActive) SoundSystem::instance().play(backing_->abilityActiveContinuousSound, backing_->transform());
}

void CharacterAnimator::playDueSound() {
    const float now = Time::time();
    // An ended animation takes its unplayed sound with it. With a start at 10, an end at 10.5 and
    // a delay of 0.6 the sound is never heard.
    if (running_.endsAt <= now) running_.sound = None;
    if (!running_.sound || now < running_.startedAt + running_.sound.get().delay.seconds()) return;
    SoundSystem::instance().play(running_.sound.get().sound, pose_.position);
    running_.sound = None;
}

void CharacterAnimator::applyAnimation(const Animation& animation, float durationSeconds) {
    // Guards the division below. An animation and sound already running are left as they are.
    if (durationSeconds <= 0) return;
    auto& tracks = backing_->animation->state();
    const auto entry = tracks.setAnimation(Binding::TRACK_SHOOTING, animation.animation, false);
    running_ = {Time::time(), Time::time() + durationSeconds, animation.sound};
    entry->mixDuration = oneShotMixDuration;
    // A clip of 0.6 seconds that has to last 0.3 runs at speed 2.
    entry->timeScale = entry->animation->duration / durationSeconds;
    tracks.addEmptyAnimation(Binding::TRACK_SHOOTING, 0, entry->animation->duration);
}

void CharacterAnimator::weaponWait(WaitType waitType, const WeaponData& data, float duration) {
    const auto& animation = backing_->animationsFor(data).select(waitType);
    if (animation.particles) {
        const auto spawned =
            particlesController_.spawnParticles(animation.particles, {}, {}, 1, backing_->node().layer());
        if (spawned) spawned->node().setParent(backing_->node().parent(), false);
    }
    // The particles need no animation, but the sound does: `applyAnimation` schedules it, so an
    // entry without an animation name stays silent.
    if (!animation.animation.empty()) applyAnimation(animation, duration);
}

void CharacterAnimator::abilityFireWeapon() {
    if (const auto& shot = backing_->maybeFireWeaponAbility) {
        return applyAnimation(shot.get().animation, shot.get().duration.seconds());
    }
    vrk::Log::d().error(format("Character used ${0}, but {1} is None", "abilityFireWeapon", "_maybeFireWeaponAbility"));
}

void CharacterAnimator::onAbility(Vector2 position, bool started) const {
    (started ? backing_->abilityStartEvent : backing_->abilityEndEvent).play(0, position);
}

void CharacterAnimator::setLerpColor(Color color) {
    if (std::exchange(lerpColor_, color) != color) VRKShader::setColorLerp(*material_, color);
}

void CharacterAnimator::setDisintegrateValue(Option<float> value) {
    if (value == disintegrateValue_) return;
    // Going from None to 0.2 enables the effect and writes the value, 0.2 to 0.4 only writes, and
    // 0.4 to None only disables.
    if (value.isSome() != disintegrateValue_.isSome()) VRKShader::setDisintegrateEnabled(*material_, value.isSome());
    if (value) VRKShader::setDisintegrateValue(*material_, value.get());
    disintegrateValue_ = value;
}

} // namespace game
