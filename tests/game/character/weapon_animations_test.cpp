/*
 * Checks how a character's animator turns waits, states and ability flags into animation tracks,
 * sounds, particles and material settings on a real skeleton. The first fixture builds a body from
 * an inline template with telling animation names, so a test can see by name which setting was
 * used. Tests call the animator, advance time with step and read the result back, from the
 * shooting track for one-shots and from the movement track for states. The second fixture adds a
 * sound system and the game's start-up, so that playing audio sources can be counted too.
 */
#include "game/character/animations/character_animator.h"
#include "game/components/projectiles/pooled_particles_controller.h"
#include "game/components/projectiles/projectile_visuals.h"
#include "game/entry/game_init.h"
#include "game/sounds/sound_system.h"
#include "game/support/game_test.h"
#include "platform/engine/audio/audio_source.h"
#include "platform/engine/render/assets/material.h"
#include "platform/engine/skeleton/skeleton_animation.h"
#include "progression/data/assets/weapon_data_asset.h"
#include "progression/metagame/game_settings.h"
#include "sim/data/assets/debugging_settings.h"
#include "sim/data/assets/weapon_data.h"

namespace game {
namespace {

/// A body whose melee waits each play an animation of their own, and whose weapon-firing ability gives no duration.
/// Its run is quicker than the others, its last swing sounds 200 ms in, and its ability shows a mark and hums.
class WeaponAnimationsTest : public DatabaseTest {
protected:
    using Binding = CharacterAnimationsBinding;

    /// The name of what the shooting track plays, or empty.
    std::string shooting() const {
        // The track may hold no entry, and an entry may hold no animation, so both are checked
        // before the name is read. The tests take an empty result to mean that the one-shot is
        // over.
        const auto& entry = body->animation->state().current(Binding::TRACK_SHOOTING);
        return entry && entry->animation ? entry->animation->name : "";
    }

    // The text sets what the tests look at and takes the rest from the rig it extends. The names
    // draw, wind_up, brace and punch must stay different, or a mix-up between two waits would go
    // unnoticed.
    Handle<Binding> body = spawn(R"(
extends: templates/characters/rigs/_rig
CharacterAnimationsBinding:
  wardrobe: marlo
  runTimeScale: 1.5
  maybeFireWeaponAbility: {animation: {animation: salvo}}
  melee:
    weaponSwitch: {animation: draw}
    beforeAttacks: {animation: wind_up, particles: templates/characters/effects/swing}
    betweenAttacks: {animation: brace}
    afterAttacks: {animation: punch, sound: {delay: 200ms, sound: sounds/character/swing}}
  abilityStart: {enabledObjects: [Mark]}
  abilityEnd: {disabledObjects: [Mark]}
  abilityActiveContinuousSound: sounds/abilities/jet
children:
  Mark: {active: false}
  Skeleton:
    SkeletonAnimation: {skeletonData: skeletons/characters/marlo}
)",
                                 SceneNode::create("Character"))
                               ->getComponent<Binding>();
    // Members are built in the order they are written, and the animator is handed both the body
    // and these particles, so the two must stay above it.
    PooledParticlesController particles{BakedParticlesSO::Init(*create<BakedParticlesSO>())};
    CharacterAnimator animator{*body, create<Material>(), particles};
};

TEST_F(WeaponAnimationsTest, EachWaitOfASwingPlaysItsOwnAnimationAndTheAttackFrameThatBetweenAttacks) {
    const MeleeWeaponData weapon;
    // AttackFrame has no entry under melee in the template; it is expected to show brace, the
    // animation of BetweenAttacks.
    const std::pair<WaitType, const char*> cases[] = {{WaitType::WeaponSwitch, "draw"},
                                                      {WaitType::BeforeAttacks, "wind_up"},
                                                      {WaitType::BetweenAttacks, "brace"},
                                                      {WaitType::AttackFrame, "brace"},
                                                      {WaitType::AfterAttacks, "punch"}};
    for (const auto& [wait, expected] : cases) {
        animator.weaponWait(wait, weapon, 0.3f);
        step();
        EXPECT_EQ(shooting(), expected) << toText(wait);
        // Thirty frames of 1/60 s make 0.5 s, longer than the wait of 0.3 s, so the track must be
        // empty again before the next wait starts.
        step(30, 1 / 60.f);
        EXPECT_EQ(shooting(), "") << toText(wait) << " is over";
    }
    // A wait outside the known ones has to throw instead of quietly playing nothing.
    EXPECT_THROW(animator.weaponWait(static_cast<WaitType>(5), weapon, 0.3f), ArgumentOutOfRangeException);
}

// Written without a duration, the shot of the ability lasts 200 ms.
TEST_F(WeaponAnimationsTest, TheAbilitysShotLastsTwoHundredMillisecondsWhenItsDurationIsLeftOut) {
    // The setting is optional. Checking it first separates a template that failed to load it from
    // a shot of the wrong length.
    ASSERT_TRUE(body->maybeFireWeaponAbility.isSome());
    animator.abilityFireWeapon();
    // Frames of 10 ms until it is over.
    int frames = 0;
    // The name is read before the first step, so the shot must be on the track as soon as
    // abilityFireWeapon returns. A count of 20 means it was still playing after 19 steps, at 190
    // ms. The limit of 100 ends the loop if the shot never does.
    for (; shooting() == "salvo" && frames < 100; ++frames) step(1, 1 / 100.f);
    EXPECT_GE(frames, 20) << "playing at 190 ms";
    EXPECT_LE(frames, 21) << "over by 210 ms";
}

/// The same body in a match, heard from where it stands.
class CharacterAnimatorTest : public WeaponAnimationsTest {
protected:
    using State = CharacterAnimator::State;
    using Pose = CharacterAnimator::Pose;

    // The body of the constructor runs after the members are built, so the sound system below
    // already exists when the game starts up.
    CharacterAnimatorTest() {
        // It keeps the loops going, as in the program.
        GameInit::instance(false, false);
    }

    // The entry is dereferenced unchecked, so this may be called only while the movement track
    // plays something. The animator puts idle there when it is built.
    const TrackEntry& movement() const { return *body->animation->state().current(Binding::TRACK_RUNNING); }
    // Counts the playing sources of the whole scene, whatever started them, so a test that expects
    // an exact number must begin in silence.
    static int playing() {
        const auto sources = findObjectsOfType<AudioSource>();
        return std::count_if(sources.begin(), sources.end(), [](const auto& source) { return source->isPlaying(); });
    }

    SoundSystem& sounds = SoundSystem::create(RxVal<>::a(some(Viewport{ViewportDeployment{}})), {});
};

TEST_F(CharacterAnimatorTest, EachStatePlaysItsAnimationOnTheMovementTrackFromTheStart) {
    EXPECT_EQ(movement().animation->name, "idle") << "before any update";
    EXPECT_TRUE(movement().loop);
    struct Case {
        State state;
        const char* animation;
        bool loops;
        float speed;
    };
    // Run gets its 1.5 from runTimeScale in the template. Frozen and Idle share an animation and
    // differ only in looping. Neighbouring rows must name different states, since a repeated state
    // goes on without starting anew.
    const Case cases[] = {
        {State::InAirUp, "jump", true, 1}, {State::InAirDown, "fall", true, 1},       {State::Run, "run", true, 1.5f},
        {State::Hanging, "hang", true, 1}, {State::ZipLine, "zip_line", true, 1},     {State::Dead, "death", false, 1},
        {State::Frozen, "idle", false, 1}, {State::WallSlide, "wall_slide", true, 1}, {State::Idle, "idle", true, 1}};
    const auto ability = body->node().find("Ability");
    for (const auto& c : cases) {
        SCOPED_TRACE(toText(c.state));
        animator.update({.state = c.state});
        step();
        EXPECT_EQ(movement().animation->name, c.animation);
        EXPECT_EQ(movement().loop, c.loops);
        EXPECT_FLOAT_EQ(movement().timeScale, c.speed);
        EXPECT_FLOAT_EQ(movement().mixDuration, 0.08f) << "the rig's cross-fade";
        EXPECT_EQ(ability->activeSelf(), c.state != State::Dead) << "the ability's look is off only while dead";
    }
    // The same state again goes on where it was.
    animator.update({.state = State::Run});
    // Five frames put the run well past its start. Had the second update restarted it, one more
    // step would leave trackTime below this value and the last check would fail.
    step(5);
    const float played = movement().trackTime;
    animator.update({.state = State::Run});
    step();
    EXPECT_GT(movement().trackTime, played);
}

TEST_F(CharacterAnimatorTest, TheLegsShiftTheWayTheCharacterFacesAndTheArmsTurnWithTheAimWhileTheStateLoops) {
    auto& skeleton = body->animation->skeleton();
    // Poses the body, lets one frame apply the pose to the bones, and returns where the leg bone
    // ends up. Differences from the rest position then give the shift alone.
    const auto legAfter = [&](const Pose& pose) {
        animator.update(pose);
        step();
        return skeleton.bone("leg1").position;
    };
    const Vector2 rest = legAfter({});
    const Vector2 ahead = legAfter({.legOffset = 0.2f}) - rest;
    EXPECT_GT(ahead.magnitude(), 0.1f);
    // Facing left must give the opposite shift, so the shift and the one ahead add up to zero.
    EXPECT_LT((legAfter({.legOffset = 0.2f, .facingScale = -1}) - rest + ahead).magnitude(), 1e-4f) << "facing left";
    // A skeleton turned round keeps the shift along its own x.
    auto& placement = body->animation->transform();
    // Only x is flipped. The shift is measured in the skeleton's own space, so it must equal the
    // earlier one and not its opposite.
    placement.setLocalScale(Vector3::scale(placement.localScale(), {-1, 1, 1}));
    EXPECT_LT((legAfter({.legOffset = 0.2f}) - rest - ahead).magnitude(), 1e-4f) << "mirrored";

    animator.update({.weaponRotation = 0.5f});
    step();
    // The aim is given in radians and the bone turns in degrees: 0.5 rad is about 28.65 degrees.
    EXPECT_NEAR(skeleton.bone("arms").rotation, 0.5f * 57.29578f, 1e-3f);
    // Once a death has played out, it holds its pose whatever the aim.
    animator.update({.state = State::Dead});
    // Forty-five frames are 0.75 s, time for the death to reach its end. It does not loop, so from
    // then on the arms must ignore a new aim.
    step(45);
    const float dead = skeleton.bone("arms").rotation;
    animator.update({.state = State::Dead, .weaponRotation = 0.5f});
    step();
    EXPECT_NEAR(skeleton.bone("arms").rotation, dead, 1e-3f);
}

// The last swing's sound is due 200 ms after it starts: in time within a wait of 0.5 s, never within one of 0.15 s.
TEST_F(CharacterAnimatorTest, AOneShotPlaysAtTheSpeedOfItsWaitAndSoundsOnceWhenItsDelayIsUp) {
    const MeleeWeaponData weapon;
    for (const float wait : {0.5f, 0.15f}) {
        SCOPED_TRACE(format("a wait of {0} s", wait));
        animator.weaponWait(WaitType::AfterAttacks, weapon, wait);
        const auto entry = body->animation->state().current(Binding::TRACK_SHOOTING);
        ASSERT_EQ(entry->animation->name, "punch");
        // The animation is stretched or squeezed to fill the wait. One lasting 1 s would run at
        // speed 2 in a wait of 0.5 s and at about 6.7 in one of 0.15 s.
        EXPECT_FLOAT_EQ(entry->timeScale, entry->animation->duration / wait);
        std::vector<int> soundedIn;
        // Forty frames are about 0.67 s and outlast both waits. The count starts from 0, so a
        // sound left over from the first wait would be noted in frame 1 of the second.
        for (int frame = 1, before = 0; frame <= 40; ++frame) {
            step();
            animator.update({});
            // Only a rise in the count is noted, so a sound that plays on over many frames is
            // recorded once, in the frame where it began.
            if (playing() > before) soundedIn.push_back(frame);
            before = playing();
        }
        EXPECT_EQ(shooting(), "") << "over";
        // The shorter wait ends at 0.15 s, before the 0.2 s delay is up, and the sound must be
        // dropped along with the animation.
        if (wait < 0.2f) {
            EXPECT_THAT(soundedIn, testing::IsEmpty());
        } else {
            // The twelfth frame of 1/60 s, or the next as the clock rounds.
            ASSERT_EQ(soundedIn.size(), 1u);
            EXPECT_GE(soundedIn[0], 12);
            EXPECT_LE(soundedIn[0], 13);
        }
    }
}

TEST_F(CharacterAnimatorTest, TheAbilityShowsItsMarkFromItsStartToItsEndAndHumsMeanwhile) {
    const auto mark = body->node().find("Mark");
    for (int frame = 0; frame < 20; ++frame) {
        // The flag is passed again in each frame, as the next plain pose ends the ability. Exactly
        // one playing source shows that repeating it does not start a second hum.
        animator.update({.abilityActive = true});
        step();
        ASSERT_TRUE(mark->activeSelf()) << frame;
        ASSERT_EQ(playing(), 1) << frame;
    }
    animator.update({});
    step();
    EXPECT_FALSE(mark->activeSelf());
    // The mark goes off at once but the hum fades, so silence is checked only after ten more
    // updated frames.
    for (int frame = 0; frame < 10; ++frame) {
        animator.update({});
        step();
    }
    EXPECT_EQ(playing(), 0) << "its loop faded";
}

TEST_F(CharacterAnimatorTest, ARunsStepsAreToldWithTheStateAndWhereTheCharacterStands) {
    std::vector<CharacterAnimator::FootStepEvent> steps;
    animator.onFootstep().subscribe(tracker,
                                    [&](const CharacterAnimator::FootStepEvent& step) { steps.push_back(step); });
    // The parent is moved, not the body, because the events must report where the character node
    // stands.
    body->transform().parent()->setPosition({3, 4, 0});
    animator.update({.state = State::Run});
    step(30);
    // Without this check the loop below would pass when no step was told.
    ASSERT_FALSE(steps.empty());
    for (const auto& each : steps) EXPECT_EQ(each, (CharacterAnimator::FootStepEvent{State::Run, {3, 4}}));
}

TEST_F(CharacterAnimatorTest, TheFaceMovesOnlyWithHighDetailParticles) {
    const auto face = [](const Binding& binding) {
        const auto& entry = binding.animation->state().current(Binding::TRACK_FACE);
        return entry && entry->animation ? entry->animation->name : "";
    };
    EXPECT_EQ(face(*body), "blink");
    // The setting must change before the second animator is built. The first one was built under
    // the default and has its blink already.
    GameSettings::instance().useHdParticles.setValue(false);
    const auto plain =
        spawn("extends: templates/characters/rigs/marlo", SceneNode::create("Character"))->getComponent<Binding>();
    const CharacterAnimator inMatch{*plain, create<Material>(), particles};
    EXPECT_EQ(face(*plain), "");
}

// The body draws with a material of its own, which takes the disintegration and the lerp colour.
TEST_F(CharacterAnimatorTest, TheBodysOwnMaterialDisintegratesWhileItHasAValueAndTakesTheLerpColour) {
    const auto material = body->animation->material();
    ASSERT_TRUE(material);
    animator.setDisintegrateValue(some(1.f));
    EXPECT_TRUE(material->isKeywordEnabled(ShaderNames::disintegrateKeyword));
    EXPECT_FLOAT_EQ(material->getFloat(ShaderNames::disintegrateValue), 1);
    // None turns the keyword off again. The number written before it is not looked at afterwards.
    animator.setDisintegrateValue(None);
    EXPECT_FALSE(material->isKeywordEnabled(ShaderNames::disintegrateKeyword));
    animator.setLerpColor(Color::red);
    EXPECT_EQ(material->getColor(ShaderNames::colorLerp), Color::red);
}

TEST_F(CharacterAnimatorTest, AHeavyGunKicksWithItsOwnAnimationsAndTheOthersWithThoseOfTheirKind) {
    const auto weapon = [](std::string_view path) -> const WeaponData& {
        return KestrumDB::findByPath(std::string(path)).as<RangedWeaponDataAsset>()->Settings();
    };
    for (const auto& [path, expected] :
         {std::pair{"db/weapons/rocket_launcher", "recoil_heavy"}, {"db/weapons/flamethrower", "recoil"}}) {
        // The wait is the same for both weapons, so the difference in recoil can come only from
        // the weapon's data.
        animator.weaponWait(WaitType::AfterAttacks, weapon(path), 0.3f);
        step();
        EXPECT_EQ(shooting(), expected) << path;
        // Half a second lets the 0.3 s recoil run out before the next weapon starts its own.
        step(30);
    }
}

// The particles of a swing stay with the character, where its template puts them.
TEST_F(CharacterAnimatorTest, ASwingsParticlesGoUnderTheCharacterAtTheirOwnPlace) {
    body->transform().parent()->setPosition({3, 4, 0});
    animator.weaponWait(WaitType::BeforeAttacks, MeleeWeaponData(), 0.3f);
    // No step comes before the search, so the particles must exist as soon as weaponWait returns.
    // A local position of zero, with the parent at (3, 4), shows that they were not placed by
    // world coordinates.
    const auto spawned = body->transform().parent()->node().getComponentsInChildren<ObjectHitParticles>();
    ASSERT_EQ(spawned.size(), 1u);
    EXPECT_EQ(spawned[0]->transform().localPosition(), Vector3::zero);
}

} // namespace
} // namespace game
