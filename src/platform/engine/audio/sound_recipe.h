#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "core/fields/fields.h"
#include "platform/engine/base.h"

namespace kestrum {

/// Every clip is mono at this rate; a panned recipe also makes a stereo one.
inline constexpr int audioSampleRate = 44100;

using Samples = std::vector<std::int16_t>;

enum class Waveform { Sine, Triangle, Square, Saw, Noise };
QEL_ENUM_NAMES(Waveform, Sine, Triangle, Square, Saw, Noise)

/// One voice of a recipe. Times are seconds and frequencies hertz. A list of frequencies is a glide through them over
/// the length of the note.
struct SoundLayer {
    Waveform wave = Waveform::Sine;
    float start = 0;
    float duration = 0.2f;
    float volume = 1;
    /// For noise, how often a new random level is drawn; left out, white noise or 440.
    std::vector<float> pitch;
    /// The note rises for `attack`, stays for `hold`, then falls to silence: straight when `decay` is 1, sooner when
    /// it is more, and not at all when it is 0.
    float attack = 0.002f;
    float hold = 0;
    float decay = 2;
    std::vector<float> lowPass;
    std::vector<float> highPass;
    /// 0 to 1: how much both filters ring at their edge.
    float resonance = 0;
    /// Soft clipping; 0 is clean.
    float drive = 0;
    /// How far pitch and volume swing, as fractions, `wobbleRate` times a second.
    float vibrato = 0;
    float tremolo = 0;
    float wobbleRate = 6;
    /// Where it stands in a stereo clip, -1 the left to 1 the right; a mono clip sums every layer as it is.
    float pan = 0;
    /// A tune, one word for each `step`: a note such as `C4`, `F#3` or `Bb2`, several joined by `+`, `x` for the
    /// layer's own pitch, `-` to hold the one before a step longer, `.` for a rest. Left out, it is `x`.
    std::string notes;
    float step = 0.125f;
    /// How many times the tune is played.
    int repeat = 1;

    QEL_FIELDS(wave, start, duration, volume, pitch, attack, hold, decay, lowPass, highPass, resonance, drive, vibrato,
               tremolo, wobbleRate, pan, notes, step, repeat)
};

/// Music: instruments, each a set of layers that sound every one of its notes, and patterns of their tunes, played in
/// the order of `sequence`. A tune has the words of `SoundLayer::notes`, one for each step; a note transposes each
/// layer of its instrument from the layer's first pitch, and `x` plays it as it stands (a drum). The piece loops: what
/// rings past its end sounds over its start.
struct MusicScore {
    /// Beats a minute.
    float tempo = 100;
    int stepsPerBeat = 4;
    std::map<std::string, std::vector<SoundLayer>> instruments;
    /// For each pattern, the tune of each instrument that plays in it. A pattern lasts as long as its longest tune.
    std::map<std::string, std::map<std::string, std::string>> patterns;
    std::vector<std::string> sequence;

    QEL_FIELDS(tempo, stepsPerBeat, instruments, patterns, sequence)

    float stepSeconds() const { return 60 / (tempo * static_cast<float>(stepsPerBeat)); }
    /// Throws `ArgumentException` for a pattern or instrument that is not there.
    float seconds() const;
};

/// A sound described by the voices that make it.
struct SoundRecipe {
    std::vector<SoundLayer> layers;
    /// Music played along with the layers; it sets the length of the loop.
    Option<MusicScore> score;
    /// The level of the loudest sample, 0 to 1.
    float peak = 0.7f;
    /// Each echo comes `echoDelay` seconds after the last, `echo` times as loud.
    float echo = 0;
    float echoDelay = 0.09f;
    /// Above 0, the clip is exactly this long and what sounds past its end wraps to its start, so it loops without a
    /// seam.
    float loopLength = 0;
    /// Where the noise of its layers starts.
    std::uint32_t seed = 0;

    QEL_FIELDS(layers, score, peak, echo, echoDelay, loopLength, seed)

    /// The same sound made a little differently, so that a sound heard many times a second is not one machine: other
    /// noise, pitches up to 3% and filters up to 6% apart, notes up to 5% shorter and the balance of its layers moved
    /// by up to 1.5 dB. Variant 0 is the recipe itself.
    SoundRecipe variant(int index) const;
    /// Whether a layer, its own or an instrument's, stands off the middle.
    bool panned() const;
};

/// The same samples for the same recipe. Throws `ArgumentException` for one that makes no sense or is over two minutes.
Samples synthesise(const SoundRecipe& recipe);
/// Left and right interleaved, each layer at its pan with its power kept and at `synthesise`'s level: a layer in the
/// middle sounds 3 dB down on each side. Empty for a recipe that is not `panned`.
Samples synthesiseSides(const SoundRecipe& recipe);
/// How many times the calling thread has synthesised a recipe, in either form: what a frame that must not checks.
std::size_t synthesisedHere();

/// The sides of a panned recipe made in order as they are read, sample for sample those of `synthesiseSides`, so that
/// a piece of music is not held whole (a minute is 10.6 MB): its level and its first frames, which what rings past the
/// end of its loop sounds over, are made once, and each `Reader` makes the mix again from there as it reads.
class SidesAsPlayed {
public:
    /// Frames kept from the start, at least: more than a voice takes at once as it starts (1.5 s).
    static constexpr std::size_t keptFrames = std::size_t{1} << 16;

    /// Makes the whole once, as `synthesiseSides` would, and counts as a synthesis. Throws as it does, and
    /// `ArgumentException` for a recipe that is not `panned`.
    explicit SidesAsPlayed(const SoundRecipe& recipe);

    std::size_t frames() const { return frames_; }

    /// Reads the sides from a frame on, in order, and from the start again after the end. One thread at a time.
    class Reader {
    public:
        /// From frame `from`, which must lie within the sides.
        Reader(std::shared_ptr<const SidesAsPlayed> sides, std::size_t from);
        Reader(Reader&&) noexcept;
        ~Reader();

        /// The next `out.size() / 2` frames, left and right interleaved; `out.size()` must be even.
        void read(std::span<std::int16_t> out);

    private:
        struct Pass;

        std::shared_ptr<const SidesAsPlayed> sides_;
        std::size_t next_;
        /// The mix being made again, from the start to where it is read.
        std::unique_ptr<Pass> pass_;
    };

private:
    SoundRecipe recipe_;
    float scale_ = 0;
    std::size_t frames_ = 0, sounding_ = 0;
    /// The first frames, left and right interleaved.
    Samples start_;
};

} // namespace kestrum
