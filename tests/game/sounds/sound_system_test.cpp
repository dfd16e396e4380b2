#include "game/sounds/sound_system.h"

#include "game/components/effects/scene_effects.h"
#include "game/entry/game_init.h"
#include "game/match/controller/game_controller.h"
#include "game/sounds/ambience.h"
#include "game/sounds/continuous_sound_player.h"
#include "game/support/game_test.h"
#include "platform/engine/audio/audio_clip.h"
#include "platform/engine/audio/audio_source.h"
#include "progression/data/assets/game_config_asset.h"
#include "sim/data/assets/debugging_settings.h"

namespace game {
namespace {

class SoundSystemTest : public GameTest {
protected:
    SoundSystemTest() {
        sounds::ContinuousSoundPlayer::viewportPosition = {};
        // It keeps the loops tidy, as in the program.
        GameInit::instance(false, false);
    }

    static int playing() {
        const auto sources = findObjectsOfType<AudioSource>();
        return std::count_if(sources.begin(), sources.end(), [](const auto& source) { return source->isPlaying(); });
    }

    SoundSystem& system = SoundSystem::create(RxVal<>::a(some(Viewport{ViewportDeployment{}})), {});
};

TEST_F(SoundSystemTest, VolumeFallsWithDistance) {
    for (const auto& [distance, volume] : {std::pair{5.f, 1.f}, {10, 0.65f}, {15, 0.378f}, {20, 0.165f}}) {
        EXPECT_NEAR(SoundSystem::calculateVolume(distance, nullptr).get(), volume, 1e-3);
    }
    EXPECT_TRUE(SoundSystem::calculateVolume(25, nullptr).isNone());
}

TEST_F(SoundSystemTest, AStrengthSetsTheReachAndOneWithoutRangeIsNeverHeard) {
    struct Case {
        float minDistance, maxDistance, distance;
        Option<float> volume;
    };
    const auto strength = create<GameplaySoundStrength>();
    for (const auto& c :
         {Case{2, 12, 2, some(1.f)}, Case{2, 12, 7, some(0.378f)}, Case{2, 12, 12, None}, Case{10, 10, 0, None},
          Case{10, 10, 9.9f, None}, Case{10, 10, 10, None}, Case{10, 10, 11, None}}) {
        SCOPED_TRACE(format("{0} to {1}, at {2}", c.minDistance, c.maxDistance, c.distance));
        strength->minDistance = c.minDistance;
        strength->maxDistance = c.maxDistance;
        const Option<float> volume = SoundSystem::calculateVolume(c.distance, strength);
        ASSERT_EQ(volume.isSome(), c.volume.isSome());
        if (volume) {
            EXPECT_NEAR(volume.get(), c.volume.get(), 1e-3);
        }
    }
    // Nor through the system, right where it is listened to.
    const auto sound = Resources::require<GameplaySoundSimple>("sounds/character/zap");
    const Handle<GameplaySoundStrength> own = sound->soundStrength;
    sound->soundStrength = strength;
    system.play(sound, Vector2());
    sound->soundStrength = own;
    EXPECT_EQ(playing(), 0);
}

TEST_F(SoundSystemTest, OnlyTheGeneralFormRefusesAnAbsentSound) {
    const auto node = SceneNode::create();
    EXPECT_THROW(system.play(Handle<GameplaySound>(), node->transform()), ArgumentNullException);
    EXPECT_NO_THROW(system.play(Handle<GameplaySoundSimple>(), node->transform()));
    EXPECT_NO_THROW(system.play(Handle<GameplaySoundSimple>(), Vector2()));
    EXPECT_NO_THROW(system.play(Handle<GameplaySoundContinuous>(), node->transform()));
    // The general form plays either kind.
    system.play(Handle<GameplaySound>(Resources::require<GameplaySoundSimple>("sounds/character/zap")),
                node->transform());
    EXPECT_EQ(playing(), 1);
}

TEST_F(SoundSystemTest, AnAmbientBedsVariantGoesWithTheBed) {
    // Each match makes its map's bed anew; a variant left behind would keep its samples for the rest of the process.
    const auto node = SceneNode::create("Bed");
    const auto bed = node->addComponent<AmbientBed>();
    bed->clip = Resources::require<GameplaySoundSimple>("sounds/character/zap")->clips.at(0);
    step(2);
    const Handle<AudioClip> variant = bed->right()->clip;
    ASSERT_TRUE(variant);
    EXPECT_NE(variant, bed->clip);
    EXPECT_TRUE(bed->left()->isPlaying());
    destroy(node);
    step(1);
    EXPECT_FALSE(variant) << "destroyed with its bed";
}

TEST_F(SoundSystemTest, TheLimiterCountsOnlyWhatStillPlaysNearby) {
    const auto sound = Resources::require<GameplaySoundSimple>("sounds/character/zap");
    for (const float x : {0, 1, 2, 15, 40}) system.play(sound, {x, 0});
    EXPECT_EQ(playing(), 3);
    step(30);
    system.play(sound, Vector2());
    EXPECT_EQ(playing(), 1);
    system.dispose();
    system.play(sound, Vector2());
    EXPECT_EQ(playing(), 1);
}

TEST_F(SoundSystemTest, ALoopLastsWhileAskedForAndOutlivesItsNode) {
    const auto sound = Resources::require<GameplaySound>("sounds/character/zip_line");
    const auto rider = SceneNode::create();
    for (int frame = 0; frame < 30; ++frame) {
        system.play(sound, rider->transform());
        step();
    }
    destroy(rider);
    step(2);
    EXPECT_EQ(playing(), 1);
    step(6);
    EXPECT_EQ(playing(), 0);
}

TEST_F(SoundSystemTest, EveryBurningFireOfTheMatchCracklesUntilItGoesOut) {
    const auto fireSound =
        Resources::require<SceneNode>("templates/match/game_controller")->getComponent<GameController>()->fireSound;
    ASSERT_TRUE(fireSound);
    const auto& config = *GameConfigAsset::instance();
    std::vector<Handle<ParticleSystem>> fires;
    for (const auto& fire : {config.fireParticlesTemplate.get(), config.fireParticlesTemplateHD.get()}) {
        fires.push_back(instantiate(fire));
        fires.back()->transform().setPosition({static_cast<float>(fires.size()) * 3, 0, 0});
    }
    for (int frame = 0; frame < 10; ++frame) {
        step();
        FireSounds::update(fireSound);
    }
    EXPECT_EQ(playing(), 2);
    for (const auto& fire : fires) fire->stop();
    for (int frame = 0; frame < 10; ++frame) {
        step();
        FireSounds::update(fireSound);
    }
    EXPECT_EQ(playing(), 0);
}

} // namespace
} // namespace game
