#include "game/character/animations/character_animator.h"
#include "game/components/projectiles/pooled_particles_controller.h"
#include "game/support/game_test.h"
#include "platform/engine/skeleton/skeleton_animation.h"
#include "sim/data/assets/weapon_data.h"

namespace game {
namespace {

/// A body whose melee waits each play an animation of their own, and whose weapon-firing ability gives no duration.
class WeaponAnimationsTest : public DatabaseTest {
protected:
    using Binding = CharacterAnimationsBinding;

    /// The name of what the shooting track plays, or empty.
    std::string shooting() const {
        const auto& entry = body->animation->state().current(Binding::TRACK_SHOOTING);
        return entry && entry->animation ? entry->animation->name : "";
    }

    Handle<Binding> body = spawn(R"(
extends: templates/characters/rigs/_rig
CharacterAnimationsBinding:
  wardrobe: marlo
  maybeFireWeaponAbility: {animation: {animation: salvo}}
  melee:
    weaponSwitch: {animation: draw}
    beforeAttacks: {animation: wind_up}
    betweenAttacks: {animation: brace}
    afterAttacks: {animation: punch}
children:
  Skeleton:
    SkeletonAnimation: {skeletonData: skeletons/characters/marlo}
)")
                               ->getComponent<Binding>();
    PooledParticlesController particles{BakedParticlesSO::Init(*create<BakedParticlesSO>())};
    CharacterAnimator animator{*body, create<Material>(), particles};
};

TEST_F(WeaponAnimationsTest, EachWaitOfASwingPlaysItsOwnAnimationAndTheAttackFrameThatBetweenAttacks) {
    const MeleeWeaponData weapon;
    const std::pair<WaitType, const char*> cases[] = {{WaitType::WeaponSwitch, "draw"},
                                                      {WaitType::BeforeAttacks, "wind_up"},
                                                      {WaitType::BetweenAttacks, "brace"},
                                                      {WaitType::AttackFrame, "brace"},
                                                      {WaitType::AfterAttacks, "punch"}};
    for (const auto& [wait, expected] : cases) {
        animator.weaponWait(wait, weapon, 0.3f);
        step();
        EXPECT_EQ(shooting(), expected) << toText(wait);
        step(30, 1 / 60.f);
        EXPECT_EQ(shooting(), "") << toText(wait) << " is over";
    }
    EXPECT_THROW(animator.weaponWait(static_cast<WaitType>(5), weapon, 0.3f), ArgumentOutOfRangeException);
}

// Written without a duration, the shot of the ability lasts 200 ms.
TEST_F(WeaponAnimationsTest, TheAbilitysShotLastsTwoHundredMillisecondsWhenItsDurationIsLeftOut) {
    ASSERT_TRUE(body->maybeFireWeaponAbility.isSome());
    animator.abilityFireWeapon();
    // Frames of 10 ms until it is over.
    int frames = 0;
    for (; shooting() == "salvo" && frames < 100; ++frames) step(1, 1 / 100.f);
    EXPECT_GE(frames, 20) << "playing at 190 ms";
    EXPECT_LE(frames, 21) << "over by 210 ms";
}

} // namespace
} // namespace game
