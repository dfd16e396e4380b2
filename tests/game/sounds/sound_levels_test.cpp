/*
 * Checks the sound assets first one by one and then mixed. The earlier tests load what the
 * resource folders list, measure the raw samples and compare each sound with the others by a
 * coarse print of loudness and spectrum. The later ones play sounds through the sound system into
 * a loopback output and keep what it renders. Beside that they rebuild the plain sum of the same
 * voices from the sources that started, so that the limited output can be held against the
 * unlimited mix. Both sides share one frame counter, so a sound has to be played before the frames
 * that are to contain it are advanced.
 */
#include <cmath>
#include <cstdio>
#include <map>
#include <numbers>
#include <ranges>
#include <regex>

#include "clip_measures.h"
#include "game/components/items/weapon_item.h"
#include "game/sounds/sound_system.h"
#include "game/support/game_test.h"
#include "platform/engine/audio/audio_clip.h"
#include "platform/engine/audio/audio_device.h"
#include "platform/engine/audio/audio_source.h"
#include "platform/engine/audio/master_limiter.h"
#include "sim/data/assets/debugging_settings.h"

namespace game {
namespace {

// The magnitude of the lowest 16-bit sample, so -32768 reads exactly 1 and 32767 just under it.
constexpr double fullScale = 32768;

struct Level {
    double peak = 0, rms = 0;
};

// Peak and root mean square as fractions of full scale: samples of 16384 and -16384 give 0.5 for
// both. An empty span gives 0 for both, which `Print` relies on for clips shorter than its
// envelope.
Level levelOf(std::span<const std::int16_t> samples) {
    Level level;
    double sum = 0;
    for (const auto sample : samples) {
        level.peak = std::max(level.peak, std::abs(sample) / fullScale);
        // Summed as doubles, since two squares of -32768 already pass the range of an int.
        sum += static_cast<double>(sample) * sample;
    }
    level.rms = samples.empty() ? 0 : std::sqrt(sum / static_cast<double>(samples.size())) / fullScale;
    return level;
}

/// What a clip sounds like, coarsely: its loudness over time and its energy in bands a third of an octave wide.
struct Print {
    // The bands start at 50 Hz and step by a third of an octave, so the last, number 26, lies at
    // about 20.3 kHz.
    static constexpr int envelopePoints = 24, bands = 27;
    std::array<double, envelopePoints> envelope{};
    std::array<double, bands> spectrum{};
    double seconds = 0;

    explicit Print(std::span<const std::int16_t> samples) {
        seconds = static_cast<double>(samples.size()) / kestrum::audioSampleRate;
        // At least one sample, or a clip of fewer than 24 would get slices of nothing. The
        // division drops a remainder: 100 samples make 24 slices of 4, and the last 4 samples
        // count in no slice.
        const std::size_t slice = std::max<std::size_t>(1, samples.size() / envelopePoints);
        for (int point = 0; point < envelopePoints; ++point) {
            // Held to the end of the clip, because `subspan` may not start beyond it. With 10
            // samples, points 10 to 23 get empty slices and so a level of 0.
            const auto from = std::min(samples.size(), point * slice);
            envelope[point] = levelOf(samples.subspan(from, std::min(slice, samples.size() - from))).rms;
        }
        // Goertzel over at most a second, from 50 Hz up.
        const auto heard = samples.first(std::min<std::size_t>(samples.size(), kestrum::audioSampleRate));
        for (int band = 0; band < bands; ++band) {
            const double hertz = 50 * std::pow(2.0, band / 3.0);
            // The only factor the resonator below needs for its band; it turns each band into one
            // multiplication per sample instead of a full transform.
            const double coefficient = 2 * std::cos(2 * std::numbers::pi * hertz / kestrum::audioSampleRate);
            double previous = 0, beforeThat = 0;
            for (const auto sample : heard) {
                const double next = sample / fullScale + coefficient * previous - beforeThat;
                beforeThat = previous;
                previous = next;
            }
            // The magnitude follows from the last two states alone. Rounding can bring the power
            // of a nearly silent band slightly below 0, and without the clamp its root would be
            // NaN and spoil each comparison with this print.
            spectrum[band] = std::sqrt(
                std::max(0.0, previous * previous + beforeThat * beforeThat - coefficient * previous * beforeThat));
        }
    }

    // The cosine between two prints. It ignores scale, so a copy at half the volume still gives 1,
    // and as the entries are never negative the result lies between 0 and 1.
    template <std::size_t N>
    static double similarity(const std::array<double, N>& a, const std::array<double, N>& b) {
        double dot = 0, aa = 0, bb = 0;
        for (std::size_t i = 0; i < N; ++i) {
            dot += a[i] * b[i];
            aa += a[i] * a[i];
            bb += b[i] * b[i];
        }
        // A silent print resembles nothing, not even another silent one; this also avoids dividing
        // by 0.
        return aa > 0 && bb > 0 ? dot / std::sqrt(aa * bb) : 0;
    }

    /// Near copies sound alike in both respects and last about as long.
    bool nearlyCopies(const Print& other) const {
        // All three must hold. The length is compared as a ratio, so 0.7 s against 1 s gives 0.7
        // and tells two sounds apart however alike their spectrum and envelope are.
        return similarity(spectrum, other.spectrum) > 0.97 && similarity(envelope, other.envelope) > 0.97 &&
               std::min(seconds, other.seconds) / std::max(seconds, other.seconds) > 0.8;
    }
};

// The clips a sound can play, whichever of the two kinds it is. A sound of another kind throws
// `std::bad_cast` here, so a new kind needs a branch of its own. The loop is passed on without a
// check; callers have to look for null.
std::vector<Handle<AudioClip>> clipsOf(const GameplaySound& sound) {
    if (const auto* simple = dynamic_cast<const GameplaySoundSimple*>(&sound)) return simple->clips;
    const auto& continuous = dynamic_cast<const GameplaySoundContinuous&>(sound);
    std::vector<Handle<AudioClip>> clips{continuous.loop};
    if (continuous.preloop) clips.push_back(continuous.preloop);
    return clips;
}

/// The loudest a clip of each folder may be, with the pitch and volume ranges applied.
double ceilingFor(std::string_view path) {
    if (path.starts_with("sounds/impacts/")) return 0.85;
    if (path.starts_with("sounds/weapons/") || path.starts_with("sounds/abilities/")) return 0.6;
    if (path.starts_with("sounds/interface/")) return 0.4;
    // Folders not named above, such as `sounds/character/` and `sounds/world/`, end here.
    return 0.5;
}

class SoundLevels : public GameTest {
protected:
    std::vector<std::pair<std::string, Handle<GameplaySound>>> all() {
        std::vector<std::pair<std::string, Handle<GameplaySound>>> sounds;
        for (const auto& path : Resources::list("sounds"))
            sounds.emplace_back(path, Resources::require<GameplaySound>(path));
        return sounds;
    }
};

TEST_F(SoundLevels, EverySoundIsAudibleWithinItsCeilingAndUnlikeTheOthers) {
    const auto sounds = all();
    // Without a least count, an empty listing would let the loops below pass with nothing checked.
    ASSERT_GT(sounds.size(), 80u);
    std::vector<std::pair<std::string, Print>> prints;
    // A table for the mix's notes: the clip's own levels, its loudest through its groups, its length and brightness.
    std::printf("| sound | peak | rms | out | seconds | centroid Hz |\n|---|---|---|---|---|---|\n");
    for (const auto& [path, sound] : sounds) {
        const auto clips = clipsOf(*sound);
        ASSERT_FALSE(clips.empty()) << path;
        // Variants are alike by design: only the clips written are told apart from other sounds.
        const auto simple = sound.as<GameplaySoundSimple>();
        // Six clips with `variants` at 3 give 2, so only the first two get a print. The lower
        // bound of 1 keeps a sound with 0 variants from dividing by zero.
        const std::size_t written =
            simple ? clips.size() / static_cast<std::size_t>(std::max(1, simple->variants)) : clips.size();
        for (const auto& clip : clips) {
            // An assertion rather than an expectation, because the lines below dereference the
            // samples.
            ASSERT_TRUE(clip && clip->samples()) << path;
            const Level level = levelOf(*clip->samples());
            // Only the table's `out` column includes the group's gain; the ceiling further down is
            // checked without it.
            const float group = sound->group ? sound->group->levels().gain() : 1;
            // `std::size` counts the literal's terminator, hence the 1 taken off: 7 characters go,
            // and `sounds/weapons/pop` prints as `weapons/pop`.
            std::printf("| %s | %.3f | %.3f | %.3f | %.2f | %.0f |\n", path.substr(std::size("sounds/") - 1).c_str(),
                        level.peak, level.rms, level.peak * sound->volumeRange.to() * group, clip->length(),
                        measure(*clip->samples(), false).centroid);
            EXPECT_GT(level.rms, 0.01) << path;
            // The loudest draw of the volume range counts: a weapon peaking at 0.5 with a range up
            // to 1.1 reaches 0.55 and stays within 0.6.
            EXPECT_LE(level.peak * sound->volumeRange.to(), ceilingFor(path)) << path;
            EXPECT_LT(clip->length(), sound.as<GameplaySoundContinuous>() ? 4 : 1.5f) << path << " is not short";
            // The clip's index, found from its address in the vector. This works only while the
            // loop takes `clip` by reference.
            if (&clip - clips.data() < static_cast<std::ptrdiff_t>(written))
                prints.emplace_back(path, Print(*clip->samples()));
        }
        // What repeats quickly must not sound the same each time; a loop takes no pitch.
        if (sound.as<GameplaySoundSimple>() &&
            (path.starts_with("sounds/weapons/") || path.starts_with("sounds/impacts/"))) {
            EXPECT_LT(sound->pitchRange.from(), sound->pitchRange.to()) << path << " has no pitch range";
        }
    }
    // Each pair is compared once. Clips under the same path are passed over, as one sound may well
    // have clips that resemble each other.
    for (std::size_t i = 0; i < prints.size(); ++i) {
        for (std::size_t j = i + 1; j < prints.size(); ++j) {
            if (prints[i].first == prints[j].first) continue;
            EXPECT_FALSE(prints[i].second.nearlyCopies(prints[j].second))
                << prints[i].first << " sounds like " << prints[j].first;
        }
    }
}

TEST_F(SoundLevels, EverySoundThatTheAssetsNameExists) {
    // A name ends at the first character outside the set, such as a quote, a space or a dot, so
    // `sounds/weapons/pop.yaml` would be looked up as `sounds/weapons/pop`.
    const std::regex named(R"((sounds/[a-z0-9_/]+))");
    int references = 0;
    for (const std::string_view folder : {"db", "templates", "maps", "scenes"}) {
        for (const auto& path : Resources::list(folder)) {
            const std::string text = Resources::readFile(path + ".yaml");
            // The iterator points into `text` and `named`, so both have to outlive the loop.
            for (auto match = std::sregex_iterator(text.begin(), text.end(), named); match != std::sregex_iterator();
                 ++match, ++references) {
                EXPECT_TRUE(Resources::exists((*match)[1].str())) << path << " names " << (*match)[1];
            }
        }
    }
    // Guards against a pattern or folder list that no longer finds anything, which would pass
    // unnoticed.
    EXPECT_GT(references, 100);
}

TEST_F(SoundLevels, EveryWeaponViewSoundsItsShotReloadAndEmptyClip) {
    int weapons = 0;
    // Where weapons are drawn: in hands, on mounts and on the map. Names from `_` on are parts of other templates.
    for (const std::string_view folder : {"templates/weapons", "templates/mobs", "templates/world"}) {
        for (const auto& path : Resources::list(folder)) {
            // Looks at the part after the last slash. Without a slash, `rfind` gives `npos`, and
            // adding 1 wraps it to 0, so the whole path is examined.
            if (path.substr(path.rfind('/') + 1).starts_with('_')) continue;
            const auto prototype = Resources::require<SceneNode>(path);
            for (const auto& weapon : prototype->getComponentsInChildren<RangedWeaponItem>(true)) {
                ++weapons;
                EXPECT_TRUE(weapon->soundShoot && weapon->soundReload && weapon->soundEmptyClip)
                    << path << " has a weapon without all three sounds";
            }
        }
    }
    EXPECT_GT(weapons, 15);
}

// Tries the thresholds of `nearlyCopies` from both sides, since limits that are too strict or too
// loose would make the comparison of all sounds meaningless.
TEST_F(SoundLevels, TheLikenessCheckTellsACopyFromAnotherSound) {
    const auto clip = [](std::string_view path) {
        return Resources::require<GameplaySoundSimple>(path)->clips.front()->samples();
    };
    const Print pistol(*clip("sounds/weapons/pop"));
    Samples louder = *clip("sounds/weapons/pop");
    // Halving keeps the shape and the length and changes only the level, which the likeness must
    // ignore.
    for (auto& sample : louder) sample = static_cast<std::int16_t>(sample / 2);
    EXPECT_TRUE(pistol.nearlyCopies(Print(louder)));
    EXPECT_FALSE(pistol.nearlyCopies(Print(*clip("sounds/impacts/explosion"))));
    EXPECT_FALSE(pistol.nearlyCopies(Print(*clip("sounds/weapons/crack"))));
}

/// Eight players in one screen: each fires twice, bullets land, someone is hit, a rocket blows up, and all run.
class FullFight : public GameTest {
protected:
    // Used both to render a frame and to place a voice in `mix`, so that the two stay on the same
    // timeline.
    static constexpr int samplesPerFrame = kestrum::audioSampleRate / 60;

    // One source as it was when it started, with the frame it started in. It holds the samples
    // itself, so `mix` can read them after the source has moved on to something else.
    struct Voice {
        std::shared_ptr<const Samples> samples;
        float gain = 1, pitch = 1;
        int frame = 0;
    };

    // Members are initialised before this body runs, so `system` already exists when the loopback
    // opens.
    FullFight() { AudioDevice::openLoopback(); }
    // Builds a limiter only to ask for its ceiling, then rounds that to a 16-bit step and divides
    // as `levelOf` does, so that it compares directly with a measured peak. A ceiling of 0.9 would
    // become 29490 / 32768, or 0.89996.
    static double ceiling() {
        return std::lround(kestrum::MasterLimiter(1, kestrum::audioSampleRate, AudioDevice::limiting).ceiling() *
                           INT16_MAX) /
               fullScale;
    }
    ~FullFight() override { AudioDevice::close(); }

    // Plays a sound and records the sources it set going, found by comparing which were playing
    // before and after. The volume and pitch are read from the source itself, so they are the
    // values this one playing got.
    void play(std::string_view path, Vector2 at) {
        std::map<const AudioSource*, bool> before;
        for (const auto& source : findObjectsOfType<AudioSource>()) before[source.get()] = source->isPlaying();
        system.play(Resources::require<GameplaySoundSimple>(path), at);
        for (const auto& source : findObjectsOfType<AudioSource>()) {
            // A source created by the call is not in the map yet; looking it up inserts false, so
            // it counts as new.
            if (!source->isPlaying() || before[source.get()]) continue;
            const auto& group = source->outputAudioMixerGroup;
            const float gain = source->volume * (group ? group->levels().gain() : 1);
            voices.push_back({source->clip->samples(), gain, source->pitch, frame});
        }
    }

    // `frame` goes up only after its samples are rendered, so a voice played between two calls
    // carries the number of the next frame to be rendered, which is where its sound begins in
    // `heard`.
    void advance(int frames) {
        for (int i = 0; i < frames; ++i, ++frame) {
            step();
            std::ranges::copy(AudioDevice::render(samplesPerFrame), std::back_inserter(heard));
        }
    }

    /// The sum of the voices as the game set them, before the output can limit or clamp it.
    std::vector<double> mix() const {
        // 120 frames, or two seconds, beyond the last one rendered leave room for the tails of
        // late voices; what lasts longer is cut off.
        std::vector<double> sum(static_cast<std::size_t>(frame + 120) * samplesPerFrame);
        for (const auto& voice : voices) {
            const auto& samples = *voice.samples;
            const std::size_t start = static_cast<std::size_t>(voice.frame) * samplesPerFrame;
            for (std::size_t i = 0; start + i < sum.size(); ++i) {
                // Pitch is the reading speed, with linear interpolation between neighbours: at
                // pitch 1.5, output sample 3 reads position 4.5, the mean of samples 4 and 5. A
                // voice ends where the right-hand neighbour is missing.
                const double at = static_cast<double>(i) * voice.pitch;
                const auto index = static_cast<std::size_t>(at);
                if (index + 1 >= samples.size()) break;
                const double t = at - static_cast<double>(index);
                sum[start + i] += voice.gain * ((1 - t) * samples[index] + t * samples[index + 1]) / fullScale;
            }
        }
        return sum;
    }

    SoundSystem& system = SoundSystem::create(RxVal<>::a(some(Viewport{ViewportDeployment{}})), {});
    std::vector<Voice> voices;
    Samples heard;
    int frame = 0;
};

TEST_F(FullFight, AFightInOneScreenIsBroughtUnderTheCeiling) {
    const std::vector<std::string_view> guns{"sounds/weapons/boom",   "sounds/weapons/pop",    "sounds/weapons/crack",
                                             "sounds/weapons/rattle", "sounds/weapons/zapgun", "sounds/weapons/thunk",
                                             "sounds/weapons/whoosh", "sounds/weapons/ping"};
    // Spread over what the camera shows, each firing on a frame of its own.
    const auto player = [](int index) { return Vector2(static_cast<float>(index) * 2.8f - 10, 0); };
    // Each volley lasts 8 + 2 + 3 + 8 = 21 frames and makes 34 calls to `play`, so the two make 68
    // calls in 0.7 s. The check for more than 40 voices leaves room for calls that start no new
    // source.
    for (int volley = 0; volley < 2; ++volley) {
        for (int i = 0; i < 8; ++i) {
            play(guns[i], player(i));
            play("sounds/character/step", player(i));
            advance(1);
        }
        for (int i = 0; i < 4; ++i) play("sounds/impacts/hit", player(7 - i));
        play("sounds/character/hurt", player(3));
        play("sounds/character/hit_confirm", player(4));
        advance(2);
        play(volley == 0 ? "sounds/impacts/explosion" : "sounds/impacts/big_explosion", player(4));
        play("sounds/impacts/cluster_burst", player(6));
        play("sounds/character/jump", player(1));
        advance(3);
        for (int i = 0; i < 8; ++i) play("sounds/character/step", player(i));
        play("sounds/character/land", player(2));
        advance(8);
    }
    // A second more, so that the tails of the last volley are in the recording too.
    advance(60);
    ASSERT_GT(voices.size(), 40u);

    const auto sum = mix();
    const double peak = std::ranges::max(sum | std::views::transform([](double s) { return std::abs(s); }));
    const Level output = levelOf(heard);
    std::printf("%zu voices; summed peak %.3f; loopback output peak %.3f, rms %.3f\n", voices.size(), peak, output.peak,
                output.rms);
    // Eight guns in a second in one screen pass full scale; the master limiter brings them under its ceiling.
    EXPECT_GT(peak, 1.0) << "the fight should be heard";
    EXPECT_LE(output.peak, ceiling());
    // The lower bound catches a limiter that turns down too far: with a ceiling at 0.9, the output
    // has to peak between 0.81 and 0.9.
    EXPECT_GT(output.peak, 0.9 * ceiling()) << "turned down, not away";
}

TEST_F(FullFight, AllGunsAndTheBigBlastAtOnceAreTurnedDownNotClipped) {
    const std::vector<std::string_view> loudest{
        "sounds/weapons/boom",      "sounds/weapons/pop",          "sounds/weapons/crack",
        "sounds/weapons/rattle",    "sounds/weapons/zapgun",       "sounds/weapons/thunk",
        "sounds/weapons/whoosh",    "sounds/weapons/clunk",        "sounds/impacts/big_explosion",
        "sounds/impacts/explosion", "sounds/impacts/cluster_burst"};
    const Vector2 listener = Viewport{ViewportDeployment{}}.position();
    // No frame passes between the calls, so all voices start at the same sample and their attacks
    // add up.
    for (const auto path : loudest) play(path, listener);
    advance(90);
    // Exactly one source for each sound; a dropped one would make the sum smaller than the test
    // intends.
    ASSERT_EQ(voices.size(), loudest.size());

    const auto sum = mix();
    const double peak = std::ranges::max(sum | std::views::transform([](double s) { return std::abs(s); }));
    const Level output = levelOf(heard);
    // Counts both ends of the range, -32767 as well as -32768.
    const auto clipped = std::ranges::count_if(heard, [](std::int16_t s) { return s >= INT16_MAX || s <= -INT16_MAX; });
    std::printf("summed peak %.3f; loopback output peak %.3f, rms %.3f\n", peak, output.peak, output.rms);
    EXPECT_GT(peak, 1.2) << "without the limiter this would clip";
    EXPECT_LE(output.peak, ceiling());
    EXPECT_GT(output.peak, 0.9 * ceiling()) << "turned down, not away";
    // The gain has to fall about as far as the sum overshoots: a peak of 1.5 under a ceiling of
    // 0.9 needs 0.6, and the 5 percent of slack allows just under 0.63.
    EXPECT_LT(AudioDevice::takeLowestMasterGain(), ceiling() / peak * 1.05);
    EXPECT_EQ(clipped, 0);
}

} // namespace
} // namespace game
