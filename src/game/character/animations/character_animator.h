#pragma once

#include "game/character/animations/character_animations_binding.h"
#include "reactive/streams/subject.h"

namespace game {

class PooledParticlesController;

/// Drives a character's skeleton in a match.
class CharacterAnimator {
public:
    using State = CharacterAnimationsBinding::State;

    struct FootStepEvent {
        State state{};
        Vector2 position;
        QEL_RECORD(FootStepEvent, state, position)
    };

    struct Pose {
        State state = State::Idle;
        Vector2 position;
        float legOffset = 0;
        /// 1 or -1.
        float facingScale = 1;
        /// Radians.
        float weaponRotation = 0;
        bool abilityActive = false;
    };

    /// The skeleton draws with its own copy of the material from here on.
    CharacterAnimator(CharacterAnimationsBinding& backing, Handle<Material> skeletonMaterialPrototype,
                      PooledParticlesController& particlesController);
    CharacterAnimator(const CharacterAnimator&) = delete;
    ~CharacterAnimator();

    Observable<FootStepEvent> onFootstep() const { return onFootStep_; }

    void update(const Pose& pose);
    /// Plays the wait's animation so that it lasts `duration` seconds.
    void weaponWait(WaitType waitType, const WeaponData& data, float duration);
    void abilityFireWeapon();
    void onAbility(Vector2 position, bool started) const;

    void setColor(Color color) const { backing_->animation->skeleton().color = color; }
    /// Mixed in by its alpha.
    void setLerpColor(Color color);
    void setDisintegrateValue(Option<float> value);
    void setVisible(bool visible) const { backing_->animation->setEnabled(visible); }

private:
    struct RunningAnimation {
        float startedAt = 0, endsAt = 0;
        /// Until it has been played.
        Option<AnimationSound> sound;
    };

    void enterState();
    void adjustBones();
    void applyAnimation(const Animation& animation, float durationSeconds);
    void playDueSound();

    Handle<CharacterAnimationsBinding> backing_;
    PooledParticlesController& particlesController_;
    Handle<Material> material_;
    Pose pose_;
    RunningAnimation running_;
    Color lerpColor_;
    Option<float> disintegrateValue_;
    Subject<FootStepEvent> onFootStep_;
    ListenerId eventListener_ = 0, poseListener_ = 0;
};

} // namespace game
