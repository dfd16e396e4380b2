/*
 * Plays the game's own sound assets through a SoundSystem and judges the result by the engine's
 * audio sources: how many play, with which clip and how loud. The listener is at the origin, so a
 * position's length is its distance. A simple sound starts at once, while a loop has to be asked
 * for again each frame and is followed over stepped frames until it times out. Static switches and
 * assets that a test changes are put back straight after use.
 */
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
        // The initializer of `system` has already run by now, after the base mounted the assets.
        // The position is static and would carry over from an earlier test, so it is set back to
        // the origin that distances are measured from.
        sounds::ContinuousSoundPlayer::viewportPosition = {};
        // It keeps the loops tidy, as in the program.
        GameInit::instance(false, false);
    }

    // Counts over the whole engine, not just this system's sources, so a test has to account for
    // whatever else it lets play.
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
    // At 7, halfway from 2 to 12, the volume is the 0.378 that 15, halfway from 5 to 25, has
    // without a strength. The far end itself is already out of reach, and where both ends are
    // equal no distance is heard, not even 0.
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
    // The strength still has the last case's range, 10 to 10. It is set on the loaded asset
    // itself, so the asset's own is kept and put back right after the play.
    sound->soundStrength = strength;
    system.play(sound, Vector2());
    sound->soundStrength = own;
    EXPECT_EQ(playing(), 0);
}

TEST_F(SoundSystemTest, OnlyTheGeneralFormRefusesAnAbsentSound) {
    const auto node = SceneNode::create();
    // The handle's static type picks the overload, so an absent sound throws as a GameplaySound
    // and is ignored as either of the two kinds.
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
    // Taken while the bed lives: a handle turns false once its object is destroyed, which is how
    // the end of the test sees the clip go.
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
    // Thirty frames let the three run out, so the next play sounds alone, and the one after
    // dispose() adds nothing to it.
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
    // The last request came one step before the node goes. Two more steps are still within the
    // loop's timeout and eight are past it, so the loop ends for want of requests and not with its
    // node.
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
        // The size is read after the push, so the fires stand at x = 3 and x = 6, apart from each
        // other but both near the listener.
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

TEST_F(SoundSystemTest, APlayIsAsLoudAsItsDistanceAllowsAndNothingPlaysWhileSoundsAreOff) {
    const auto sound = Resources::require<GameplaySoundSimple>("sounds/character/zap");
    system.play(sound, Vector2{10, 0});
    const auto sources = findObjectsOfType<AudioSource>();
    const auto heard = std::find_if(sources.begin(), sources.end(), [](const auto& s) { return s->isPlaying(); });
    ASSERT_NE(heard, sources.end());
    EXPECT_NEAR((*heard)->volume, SoundSystem::calculateVolume(10, sound->soundStrength).get(), 1e-4);

    // The switch is static, so it is turned on again before the test ends. No frame passes
    // meanwhile, so the one source counted below is the first play, still sounding.
    SoundSystem::enabled = false;
    system.play(sound, Vector2{-20, 0});
    system.play(Resources::require<GameplaySoundContinuous>("sounds/character/zip_line"),
                SceneNode::create()->transform());
    SoundSystem::enabled = true;
    EXPECT_EQ(playing(), 1);
}

// Pinged every frame it keeps its volume; after the last ping it stays so for 1/30 s, falls to nothing by its timeout
// and stops in the first frame after that.
TEST_F(SoundSystemTest, ALoopFadesFromAThirtiethOfASecondAfterItsLastPingToItsTimeout) {
    const auto sound = Resources::require<GameplaySoundContinuous>("sounds/character/zip_line");
    const auto rider = SceneNode::create();
    const auto loop = [&]() -> Handle<AudioSource> {
        for (const auto& source : findObjectsOfType<AudioSource>()) {
            if (source->clip == sound->loop && source->isPlaying()) return source;
        }
        return nullptr;
    };
    for (int frame = 0; frame < 10; ++frame) {
        system.play(sound, rider->transform());
        step(1, 0.01f);
    }
    ASSERT_TRUE(loop());
    const float full = loop()->volume;
    ASSERT_GT(full, 0);
    // Frames of 10 ms; the last ping was one frame before.
    const float fadeFrom = 1 / 30.f, timeout = sound->timeout;
    for (int frame = 2; frame <= 20; ++frame) {
        step(1, 0.01f);
        const float since = 0.01f * static_cast<float>(frame);
        SCOPED_TRACE(format("{0} s after", since));
        // A frame within 5 ms of the timeout is left out, since rounding may put it on either
        // side.
        if (since < timeout - 0.005f) {
            ASSERT_TRUE(loop());
            // Full for the first 1/30 s, then a straight line down to 0. With a timeout of 0.1 s,
            // say, 0.06 s after the last ping gives (0.1 - 0.06) / (0.1 - 0.033), about 0.6.
            const float share = since <= fadeFrom ? 1 : (timeout - since) / (timeout - fadeFrom);
            EXPECT_NEAR(loop()->volume, full * share, full * 0.02f);
        } else if (since > timeout + 0.005f) {
            EXPECT_FALSE(loop());
        }
    }
}

// The listener stands 10 units past the line's nearer end.
TEST_F(SoundSystemTest, ALineIsHeardFromItsNearestPointAndEachOfItsEndsMakesASoundOfItsOwn) {
    const auto sound = Resources::require<GameplaySoundContinuous>("sounds/character/zip_line");
    const auto at = [](Vector2 position) {
        const auto node = SceneNode::create();
        node->transform().setPosition({position.x, position.y, 0});
        return node;
    };
    // The line to `to` comes within 10 of the origin although `from` is 70 away; the line from
    // there to `far` comes no nearer than 70.
    const auto from = at({-70, 0}), to = at({-10, 0}), far = at({-70, 100});
    const auto volumes = [&] {
        std::vector<float> found;
        for (const auto& source : findObjectsOfType<AudioSource>()) {
            if (source->clip == sound->loop && source->isPlaying()) found.push_back(source->volume);
        }
        std::ranges::sort(found);
        return found;
    };
    for (int frame = 0; frame < 5; ++frame) {
        system.play(sound, from->transform(), &to->transform());
        step();
    }
    const float near = SoundSystem::calculateVolume(10, sound->soundStrength).get();
    EXPECT_THAT(volumes(), testing::ElementsAre(testing::FloatNear(near, 1e-3f)));
    for (int frame = 0; frame < 5; ++frame) {
        system.play(sound, from->transform(), &to->transform());
        // The same start with another end is a second loop and does not move the first. Sorted,
        // its 0 comes before the nearer line's volume.
        system.play(sound, from->transform(), &far->transform());
        step();
    }
    // The far line goes on, out of reach and silent.
    EXPECT_THAT(volumes(), testing::ElementsAre(0, testing::FloatNear(near, 1e-3f)));
}

} // namespace
} // namespace game
