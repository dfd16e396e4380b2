#include <cstdio>
#include <cstdlib>
#include <numbers>
#include <sstream>

#include "clip_measures.h"
#include "game/sounds/gameplay_sound.h"
#include "game/support/game_test.h"
#include "platform/engine/audio/audio_clip.h"
#include "platform/engine/audio/audio_mixer.h"

namespace game {
namespace {

/// What a sound is for, and so how loud it is heard (loudness units at the top of its volume range, through its
/// groups, before distance) and how much treble it may carry.
struct Use {
    std::string name;
    double quietest, loudest;
    /// The most of its power that may lie above 10 kHz: little for what plays many times a second.
    double treble;
    /// Seconds; a loop is at least a second, so that its repeats are not heard as a beat.
    double longest;
    /// What repeats quickly swings its pitch by at least 4%, so that ten in a row do not sound like one machine.
    bool varies;
    /// Names of sounds below `sounds/`, by spaces; one ending in `/` or `_` stands for all that begin with it.
    std::string sounds;
};

// A blast is the loudest thing in a fight and a shot the next; hits sit under the shots that make them, and steps
// under everything, so that a crowd running does not mask a gun. What only the player hears (their kills and death)
// stands out of the fight; announcements are clear over it; clicks and loops stay in the background.
const std::vector<Use> uses{
    {"blast", -8.5, -1.5, 0.2, 1, false,
     "impacts/big_explosion impacts/explosion impacts/small_explosion impacts/cluster_burst world/barrel_burst "
     "abilities/ice_burst"},
    {"shot", -12.5, -3.5, 0.1, 0.4, true,
     "weapons/boom weapons/buzz weapons/chatter weapons/chime weapons/clack weapons/clunk weapons/crack weapons/hiss "
     "weapons/lob weapons/ping weapons/pop weapons/rattle weapons/roar weapons/sparkler weapons/splat weapons/thump "
     "weapons/thunk weapons/toss weapons/turret_shot weapons/warp weapons/whoosh weapons/zapgun"},
    {"hit", -20.5, -7.5, 0.1, 0.35, true,
     "impacts/ character/hit_confirm character/punch character/hurt character/chill character/scorch character/zap "
     "character/shatter character/deflect character/slash character/swing"},
    {"step", -24.5, -12.5, 0.05, 0.15, true,
     "character/step character/jump character/land character/drop character/wall_jump character/air_jump"},
    {"loop", -24.5, -14.5, 0.1, 4, false,
     "world/fire world/platform_ world/payload_idle world/payload_moving weapons/pilot_flame abilities/jet "
     "abilities/bellows abilities/hum "
     "character/zip_line"},
    {"own", -14.5, -4.5, 0.2, 1, false, "character/ weapons/headshot"},
    {"handling", -18.5, -10.5, 0.1, 0.45, true, "weapons/"},
    {"interface", -18.5, -11.5, 0.1, 0.3, false,
     "interface/click interface/tab interface/token_ interface/countdown interface/reward_ interface/chat "
     "interface/research_tick interface/research_tick_final interface/wheel_tick"},
    {"announcement", -15, -9, 0.1, 1, false, "interface/"},
    {"ability", -14.5, -4.5, 0.3, 1.2, false, "abilities/"},
    {"pickup", -14.5, -6.5, 0.1, 0.5, false, "items/"},
    {"event", -16.5, -4.5, 0.2, 0.6, false, "world/ effects/ mobs/"},
};

/// The first use that names the sound, or a folder or a beginning of its name. A preloop counts as its sound.
const Use& useOf(const std::string& name) {
    const std::string sound = name.substr(0, name.find_first_of(" #"));
    for (const auto& use : uses) {
        std::istringstream names(use.sounds);
        for (std::string each; names >> each;) {
            const bool prefix = each.back() == '/' || each.back() == '_';
            if (prefix ? sound.starts_with(each) : sound == each) return use;
        }
    }
    throw std::logic_error(name + " has no use");
}

struct Heard {
    std::string name;
    ClipMeasures clip;
    bool loops = false;
    /// The clip's loudness at the top of its volume range through its groups.
    double out = 0;
    FRange pitch{1, 1};
};

class SoundQuality : public GameTest {
protected:
    std::vector<Heard> all() {
        const char* waves = std::getenv("STRAVELLE_SOUND_WAVES");
        std::vector<Heard> heard;
        for (const auto& path : Resources::list("sounds")) {
            const auto sound = Resources::require<GameplaySound>(path);
            const float group = sound->outputGroup() ? sound->outputGroup()->levels().gain() : 1;
            std::vector<std::pair<std::string, Handle<AudioClip>>> clips;
            if (const auto simple = sound.as<GameplaySoundSimple>()) {
                for (std::size_t i = 0; i < simple->clips.size(); ++i)
                    clips.emplace_back(i == 0 ? "" : "#" + std::to_string(i + 1), simple->clips[i]);
            } else {
                const auto continuous = sound.as<GameplaySoundContinuous>();
                if (continuous->preloop) clips.emplace_back(" preloop", continuous->preloop);
                clips.emplace_back("", continuous->loop);
            }
            for (const auto& [suffix, clip] : clips) {
                const bool loops = sound.as<GameplaySoundContinuous>() && suffix.empty();
                Heard one{path.substr(std::size("sounds/") - 1) + suffix, measure(*clip->samples(), loops), loops};
                one.out = one.clip.loudness + decibels(sound->volumeRange.to() * group);
                one.pitch = sound->pitchRange;
                heard.push_back(one);
                if (waves) {
                    std::string file = one.name;
                    std::ranges::replace(file, '/', '.');
                    std::ranges::replace(file, ' ', '.');
                    std::ranges::replace(file, '#', '.');
                    writeWave(std::string(waves) + "/" + file + ".wav", *clip->samples());
                }
            }
        }
        return heard;
    }
};

/// `seconds` of a sine at `hertz`, full scale times `level`, starting at `phase` (in cycles), plus `offset`.
Samples tone(double hertz, double seconds, double level = 0.5, double phase = 0, double offset = 0) {
    Samples samples(static_cast<std::size_t>(seconds * kestrum::audioSampleRate));
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const double t = static_cast<double>(i) / kestrum::audioSampleRate;
        samples[i] = static_cast<std::int16_t>(
            std::lround(32767 * (level * std::sin(2 * std::numbers::pi * (hertz * t + phase)) + offset)));
    }
    return samples;
}

TEST(ClipMeasures, HearWhatAListenerWould) {
    // A tone of whole cycles loops cleanly; a quarter cycle more jumps at the seam.
    const auto clean = measure(tone(100, 1), true);
    EXPECT_LT(clean.seamStep, 1.1);
    EXPECT_LT(clean.seamBend, 1.1);
    EXPECT_GT(measure(tone(100.25, 1), true).seamStep, 5);
    // Started at its crest it clicks on; a level above zero is an offset.
    EXPECT_NEAR(clean.firstSample, 0, 0.01);
    EXPECT_NEAR(measure(tone(100, 1, 0.5, 0.25), false).firstSample, 1, 0.01);
    EXPECT_NEAR(measure(tone(100, 1, 0.4, 0, 0.02), false).offset, 0.02, 0.001);
    // A sine at full scale reads -3 loudness units; one half as long as the window reads 3 less; at 1 kHz there is no
    // treble, in white noise about half the power lies above 10 kHz.
    const auto full = measure(tone(997, 0.4, 1), false);
    EXPECT_NEAR(full.loudness, -3, 0.5);
    EXPECT_NEAR(measure(tone(997, 0.05, 1), false).loudness, -6, 0.5);
    EXPECT_LT(full.treble, 0.001);
    EXPECT_NEAR(full.centroid, 997, 30);
    Samples noise(kestrum::audioSampleRate / 2);
    std::uint32_t state = 1;
    for (auto& sample : noise)
        sample = static_cast<std::int16_t>(static_cast<std::int32_t>(state = state * 1664525u + 1013904223u) >> 18);
    EXPECT_NEAR(measure(noise, false).treble, 0.55, 0.05);
}

TEST_F(SoundQuality, EverySoundFitsItsUse) {
    const auto heard = all();
    ASSERT_GT(heard.size(), 100u);
    std::printf("| sound | use | seconds | offset | last ms | seam | LU | out LU | phone | >10 kHz | centroid Hz |\n");
    for (const auto& h : heard) {
        const auto& use = useOf(h.name);
        const auto& c = h.clip;
        std::printf("| %s | %s | %.2f | %+.4f | %.2f | %.2f | %.1f | %.1f | %.1f | %.3f | %.0f |\n", h.name.c_str(),
                    use.name.c_str(), c.seconds, c.offset, c.lastMillisecond, std::max(c.seamStep, c.seamBend),
                    c.loudness, h.out, c.onSmallSpeaker, c.treble, c.centroid);
        const auto where = h.name + " (" + use.name + ")";
        EXPECT_LE(c.seconds, use.longest) << where << " is too long";
        EXPECT_LT(std::abs(c.offset), 0.005) << where << " is off centre";
        if (h.loops) {
            EXPECT_GE(c.seconds, 1) << where;
            EXPECT_LE(c.seamStep, 1.2) << where << " clicks where it loops";
            EXPECT_LE(c.seamBend, 1.5) << where << " clicks where it loops";
        } else {
            EXPECT_LE(c.firstSample, 0.05) << where << " starts with a click";
            EXPECT_LE(c.lastSample, 0.02) << where << " stops with a click";
            EXPECT_LE(c.lastMillisecond, 0.1) << where << " is cut off";
        }
        EXPECT_GE(h.out, use.quietest) << where << " is too quiet";
        EXPECT_LE(h.out, use.loudest) << where << " is too loud";
        EXPECT_LE(c.treble, use.treble) << where << " is shrill";
        EXPECT_GE(c.onSmallSpeaker, -10) << where << " is lost on a phone";
        if (use.varies) {
            EXPECT_GE(h.pitch.to() / h.pitch.from(), 1.04) << where << " repeats at one pitch";
        }
    }
}

} // namespace
} // namespace game
