#include "platform/engine/audio/sound_recipe.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <map>
#include <numbers>
#include <span>
#include <sstream>

#ifdef __GLIBC__
#include <malloc.h>
#endif
#ifdef __linux__
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace kestrum {
namespace {

constexpr float longestSeconds = 120;
constexpr float tau = 2 * std::numbers::pi_v<float>;
constexpr float defaultPitch = 440;
/// Pitch, filters and envelope are worked out once for this many samples.
constexpr int controlBlock = 16;
/// Samples that a mix is made, and converted, at a time: about 1.5 s.
constexpr std::size_t piece = std::size_t{1} << 16;
/// Samples that a mix read as it plays is made at a time: about 0.37 s.
constexpr std::size_t playedWindow = std::size_t{1} << 14;

using Signal = std::vector<float>;

void require(bool holds, const char* message) {
    if (!holds) fail<ArgumentException>(message);
}

/// Gives the memory of `values`' first `count` elements, which are not read again, back to the system; whole pages
/// only, so that what the allocator keeps around the block stays. Elsewhere it does nothing.
template <class Value>
void letGoOfStart(std::vector<Value>& values, std::size_t count) {
#ifdef __linux__
    static const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    const auto begin = reinterpret_cast<std::uintptr_t>(values.data());
    const std::uintptr_t first = (begin + page - 1) / page * page;
    const std::uintptr_t end = (begin + count * sizeof(Value)) / page * page;
    // Read again, those pages hold zeros.
    if (end > first) madvise(reinterpret_cast<void*>(first), end - first, MADV_DONTNEED);
#else
    (void)values;
    (void)count;
#endif
}

/// Gives what the process has let go of back to the system, for a clip of more than a window's `samples`: the
/// allocator keeps what lies free in the middle of its heap resident, such as the notes that a long mix rendered.
void giveBackFreedMemory(std::size_t samples) {
#ifdef __GLIBC__
    if (samples > piece) malloc_trim(0);
#else
    (void)samples;
#endif
}

int toSamples(float seconds) {
    require(seconds >= 0 && seconds <= longestSeconds, "A time in a sound must lie between 0 and 120 seconds.");
    return static_cast<int>(std::lround(double{seconds} * audioSampleRate));
}

/// Equal ratios in equal times, which is how the ear hears a glide.
float glide(const std::vector<float>& stops, float progress) {
    const float position = progress * static_cast<float>(stops.size() - 1);
    const auto from = static_cast<std::size_t>(position);
    if (from + 1 >= stops.size()) return stops.back();
    return stops[from] * std::pow(stops[from + 1] / stops[from], position - static_cast<float>(from));
}

class Oscillator {
public:
    Oscillator(Waveform wave, std::uint32_t seed) : wave_(wave), random_(seed) {}

    /// `advance` is cycles a sample.
    float next(float advance) {
        phase_ += advance;
        if (phase_ >= 1) {
            phase_ -= std::floor(phase_);
            random_ = random_ * 1664525u + 1013904223u;
        }
        switch (wave_) {
            case Waveform::Sine: return std::sin(tau * phase_);
            case Waveform::Triangle: return 1 - 4 * std::abs(phase_ - 0.5f);
            case Waveform::Square: return saw(phase_ + (phase_ < 0.5f ? 0.5f : -0.5f), advance) - saw(phase_, advance);
            case Waveform::Saw: return saw(phase_, advance);
            case Waveform::Noise: return static_cast<float>(static_cast<std::int32_t>(random_)) * 0x1p-31f;
        }
        throwUnreachable();
    }

private:
    /// The jump is rounded over two samples, or high notes would alias.
    static float saw(float phase, float advance) {
        float level = 2 * phase - 1;
        if (const float after = 1 - phase / advance; after > 0) level += after * after;
        if (const float before = 1 - (1 - phase) / advance; before > 0) level -= before * before;
        return level;
    }

    Waveform wave_;
    std::uint32_t random_;
    float phase_ = 0;
};

/// A two-pole state-variable filter in the form that stays stable at every frequency.
class Filter {
public:
    explicit Filter(float resonance) : damping_(1.4f - 1.3f * std::clamp(resonance, 0.f, 1.f)) {}

    void tune(float hertz) {
        gain_ = std::tan(tau / 2 * std::min(hertz / audioSampleRate, 0.45f));
        scale_ = 1 / (1 + gain_ * (gain_ + damping_));
    }
    float low(float input) {
        high(input);
        return low_;
    }
    float high(float input) {
        const float high = (input - (damping_ + gain_) * bandState_ - lowState_) * scale_;
        const float band = gain_ * high + bandState_;
        low_ = gain_ * band + lowState_;
        bandState_ = band + gain_ * high;
        lowState_ = low_ + gain_ * band;
        return high;
    }

private:
    float damping_;
    float gain_ = 0, scale_ = 1, low_ = 0, bandState_ = 0, lowState_ = 0;
};

float envelope(const SoundLayer& layer, float time, float duration) {
    if (time < layer.attack) return time / layer.attack;
    const float fallStart = layer.attack + layer.hold;
    if (time <= fallStart || duration <= fallStart) return 1;
    return std::pow(std::max(1 - (time - fallStart) / (duration - fallStart), 0.f), layer.decay);
}

/// One note of `layer`, whose own pitch or glide is multiplied by `transpose`, rendered a stretch at a time as it is
/// whole. `layer` must outlast it.
class NoteRender {
public:
    NoteRender(const SoundLayer& layer, float transpose, float duration, std::uint32_t seed)
        : layer_(layer),
          transpose_(transpose),
          duration_(duration),
          white_(layer.wave == Waveform::Noise && layer.pitch.empty()),
          oscillator_(layer.wave, seed),
          lowPass_(layer.resonance),
          highPass_(layer.resonance),
          size_(toSamples(duration)),
          level_(layer.attack > 0 ? 0 : layer.volume) {}

    std::size_t size() const { return size_; }
    std::size_t rendered() const { return done_; }

    /// The next `out.size()` samples, which must not pass its end.
    void next(std::span<float> out) {
        const SoundLayer& layer = layer_;
        for (float& value : out) {
            const std::size_t i = done_++;
            if (i % controlBlock == 0) {
                const float time = static_cast<float>(i + controlBlock) / audioSampleRate;
                const float progress = static_cast<float>(i) / static_cast<float>(size_);
                const float wobble = std::sin(tau * layer.wobbleRate * time);
                const float pitch = layer.pitch.empty() ? defaultPitch : glide(layer.pitch, progress);
                if (!white_) advance_ = pitch * transpose_ * (1 + layer.vibrato * wobble) / audioSampleRate;
                if (!layer.lowPass.empty()) lowPass_.tune(glide(layer.lowPass, progress));
                if (!layer.highPass.empty()) highPass_.tune(glide(layer.highPass, progress));
                const float target =
                    layer.volume * envelope(layer, time, duration_) * (1 - layer.tremolo * (1 + wobble) / 2);
                levelStep_ = (target - level_) / controlBlock;
            }
            float sample = oscillator_.next(advance_);
            if (layer.drive > 0) sample = std::tanh(sample * (1 + layer.drive));
            if (!layer.lowPass.empty()) sample = lowPass_.low(sample);
            if (!layer.highPass.empty()) sample = highPass_.high(sample);
            value = sample * (level_ += levelStep_);
        }
    }

private:
    const SoundLayer& layer_;
    float transpose_, duration_;
    bool white_;
    Oscillator oscillator_;
    Filter lowPass_, highPass_;
    std::size_t size_, done_ = 0;
    float advance_ = 1, level_, levelStep_ = 0;
};

Signal renderNote(const SoundLayer& layer, float transpose, float duration, std::uint32_t seed) {
    NoteRender render(layer, transpose, duration, seed);
    Signal note(render.size());
    render.next(note);
    return note;
}

float noteFrequency(const std::string& word) {
    const auto semitone = std::string_view("C D EF G A B").find(word.empty() ? '?' : word.front());
    const bool altered = word.size() == 3 && (word[1] == '#' || word[1] == 'b');
    if (semitone == std::string_view::npos || word.size() != 2u + altered || word.back() < '0' || word.back() > '9') {
        fail<ArgumentException>("'{0}' is not a note.", word);
    }
    const int accidental = !altered ? 0 : word[1] == '#' ? 1 : -1;
    const int fromConcertA = static_cast<int>(semitone) + accidental - 9 + 12 * (word.back() - '4');
    return 440 * std::exp2(static_cast<float>(fromConcertA) / 12);
}

std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> words;
    std::istringstream stream(text);
    for (std::string word; separator == ' ' ? stream >> word : std::getline(stream, word, separator);) {
        words.push_back(word);
    }
    return words;
}

void check(const SoundLayer& layer) {
    for (const auto* stops : {&layer.pitch, &layer.lowPass, &layer.highPass}) {
        require(std::ranges::all_of(*stops, [](float hertz) { return hertz > 0 && hertz <= audioSampleRate; }),
                "A frequency must lie above 0 and up to 44100 hertz.");
    }
    require(layer.step >= 0.001f && layer.repeat >= 1, "A tune needs a step of 0.001 or more and at least one repeat.");
    require(layer.decay >= 0 && std::abs(layer.vibrato) < 1, "The decay cannot be negative, nor the vibrato reach 1.");
}

/// Calls `play(start, word, held)` for each note of the tune in turn: where it starts in samples, its word, and the
/// steps that it is held past its own.
template <class Play>
void forEachNote(const SoundLayer& layer, Play&& play) {
    const auto words = split(layer.notes.empty() ? "x" : layer.notes, ' ');
    for (std::size_t at = 0; at < words.size() * layer.repeat; ++at) {
        const std::size_t index = at % words.size();
        const std::size_t start = toSamples(layer.start + layer.step * static_cast<float>(at));
        if (words[index] == "." || words[index] == "-") continue;
        std::size_t held = 0;
        while (index + held + 1 < words.size() && words[index + held + 1] == "-") ++held;
        for (const std::string& word : split(words[index], '+')) play(start, word, held);
    }
}

float heldSeconds(const SoundLayer& layer, std::size_t held) {
    return layer.duration + layer.step * static_cast<float>(held);
}

/// Where the last note of `layer` ends, in samples; it throws for a layer that cannot be played.
std::size_t endOf(const SoundLayer& layer) {
    check(layer);
    std::size_t end = 0;
    forEachNote(layer, [&](std::size_t start, const std::string& word, std::size_t held) {
        if (word != "x") noteFrequency(word);
        end = std::max(end, start + toSamples(heldSeconds(layer, held)));
    });
    return end;
}

std::size_t lengthOf(const MusicScore& score, const std::string& pattern) {
    const auto found = score.patterns.find(pattern);
    if (found == score.patterns.end()) fail<ArgumentException>("The score has no pattern '{0}'.", pattern);
    std::size_t steps = 0;
    for (const auto& [instrument, tune] : found->second) steps = std::max(steps, split(tune, ' ').size());
    return steps;
}

/// Calls `play(layer, reference)` for each layer of each instrument as the score plays it, in turn: moved to its
/// place, with its tune, and the pitch that its instrument's notes are taken from.
template <class Play>
void forEachScoredLayer(const MusicScore& score, Play&& play) {
    require(score.tempo > 0 && score.stepsPerBeat >= 1, "A score needs a tempo and at least one step to a beat.");
    const float step = score.stepSeconds();
    std::size_t at = 0;
    for (const std::string& name : score.sequence) {
        const std::size_t steps = lengthOf(score, name);
        for (const auto& [instrument, tune] : score.patterns.at(name)) {
            const auto found = score.instruments.find(instrument);
            if (found == score.instruments.end() || found->second.empty()) {
                fail<ArgumentException>("The score has no instrument '{0}'.", instrument);
            }
            // The whole instrument moves with a note, so that a layer an octave up stays an octave up.
            const auto& first = found->second.front();
            const float reference = first.pitch.empty() ? defaultPitch : first.pitch.front();
            for (SoundLayer layer : found->second) {
                layer.start += step * static_cast<float>(at);
                layer.notes = tune;
                layer.step = step;
                layer.repeat = 1;
                play(layer, reference);
            }
        }
        at += steps;
    }
}

/// A number from -1 to 1 for each variant and place, the same every time.
float jitter(int variant, std::size_t place, std::uint32_t salt) {
    std::uint32_t hash =
        static_cast<std::uint32_t>(variant) * 0x9E3779B9u ^ static_cast<std::uint32_t>(place) * 0x85EBCA6Bu ^ salt;
    hash ^= hash >> 16;
    hash *= 0x7FEB352Du;
    hash ^= hash >> 15;
    hash *= 0x846CA68Bu;
    hash ^= hash >> 16;
    return static_cast<float>(hash) / static_cast<float>(UINT32_MAX) * 2 - 1;
}

} // namespace

float MusicScore::seconds() const {
    std::size_t steps = 0;
    for (const std::string& name : sequence) steps += lengthOf(*this, name);
    return stepSeconds() * static_cast<float>(steps);
}

SoundRecipe SoundRecipe::variant(int index) const {
    SoundRecipe changed = *this;
    if (index == 0) return changed;
    changed.seed = seed + static_cast<std::uint32_t>(index) * 0x6C8E9CF5u;
    for (std::size_t i = 0; i < changed.layers.size(); ++i) {
        SoundLayer& layer = changed.layers[i];
        const float filters = 1 + 0.1f * jitter(index, i, 1), tuning = 1 + 0.06f * jitter(index, i, 4);
        for (float& hertz : layer.pitch) hertz = std::min(hertz * tuning, float{audioSampleRate});
        for (float& hertz : layer.lowPass) hertz = std::min(hertz * filters, float{audioSampleRate});
        for (float& hertz : layer.highPass) hertz = std::min(hertz * filters, float{audioSampleRate});
        // A loop keeps its lengths, which its seam depends on.
        if (loopLength <= 0) {
            layer.duration *= 1 - 0.04f * (1 + jitter(index, i, 2));
            layer.decay *= 1 + 0.25f * jitter(index, i, 5);
        }
        layer.volume *= std::pow(10.f, 2 * jitter(index, i, 3) / 20);
    }
    return changed;
}

namespace {

/// One layer of the recipe or of its score, placed as the mix plays it, with the notes that it has rendered: a tune
/// has few distinct notes, each rendered once and kept while the layer still sounds. A note longer than a window is
/// rendered as it plays instead, a window at a time, so that a held chord is never kept whole.
struct Voicing {
    SoundLayer layer;
    std::uint32_t seed = 0;
    /// The pitch that a note word transposes from: the layer's own first pitch when 0.
    float reference = 0;
    /// Samples from where it may first sound to where its last note ends.
    std::size_t begin = 0, end = 0;
    std::map<std::pair<std::string, std::size_t>, Signal> rendered;
    /// The long notes that sound on past the window, by their place among its notes.
    std::map<std::size_t, NoteRender> sounding;

    /// Adds what it sounds in `window`, which starts at sample `from`. `scratch` is as long as every window but the
    /// last: a note longer than it is rendered as it plays.
    void addTo(std::span<float> window, std::size_t from, std::span<float> scratch) {
        const float ownPitch = reference > 0 ? reference : layer.pitch.empty() ? defaultPitch : layer.pitch.front();
        const std::size_t to = from + window.size();
        std::size_t place = 0;
        forEachNote(layer, [&](std::size_t start, const std::string& word, std::size_t held) {
            const std::size_t length = toSamples(heldSeconds(layer, held)), index = place++;
            if (start >= to || start + length <= from) return;
            const auto transpose = [&] { return word == "x" ? 1 : noteFrequency(word) / ownPitch; };
            const std::size_t first = std::max(start, from), last = std::min(start + length, to);
            if (length > scratch.size()) {
                auto found = sounding.find(index);
                if (found == sounding.end())
                    found = sounding.try_emplace(index, layer, transpose(), heldSeconds(layer, held), seed).first;
                const auto part = scratch.first(last - first);
                found->second.next(part);
                for (std::size_t at = first; at < last; ++at) window[at - from] += part[at - first];
                if (found->second.rendered() == found->second.size()) sounding.erase(found);
                return;
            }
            Signal& note = rendered[{word, held}];
            if (note.empty()) note = renderNote(layer, transpose(), heldSeconds(layer, held), seed);
            for (std::size_t at = first; at < last; ++at) window[at - from] += note[at - start];
        });
    }
};

/// The mix of `recipe` before its level is set: both sides summed at `side` 0, else the left at -1 or the right at 1,
/// where each layer has the share of its pan that keeps its power wherever it stands. It is made a window at a time,
/// so that a long one is never held whole as it is made: music's is 11.5 MB.
class Mix {
public:
    Mix(const SoundRecipe& recipe, int side) : echo_(recipe.echo) {
        require(recipe.peak > 0 && recipe.peak <= 1, "The peak of a sound must lie above 0 and up to 1.");
        const auto place = [&](SoundLayer layer, float reference) {
            require(layer.pan >= -1 && layer.pan <= 1, "A layer's pan must lie from -1 to 1.");
            const float angle = (layer.pan + 1) * std::numbers::pi_v<float> / 4;
            if (side != 0) layer.volume *= side < 0 ? std::cos(angle) : std::sin(angle);
            const std::size_t begin = toSamples(layer.start), end = endOf(layer);
            voicings_.push_back({std::move(layer), seed_ += 0x9E3779B9u, reference, begin, end});
            size_ = std::max(size_, end);
        };
        seed_ = recipe.seed;
        for (const SoundLayer& layer : recipe.layers) place(layer, 0);
        float loopLength = recipe.loopLength;
        if (recipe.score) {
            forEachScoredLayer(recipe.score.get(), place);
            if (loopLength <= 0) loopLength = recipe.score.get().seconds();
        }
        if (echo_ > 0) {
            require(echo_ < 0.9f && recipe.echoDelay > 0, "An echo must be weaker than 0.9 and come after a delay.");
            constexpr float inaudible = 0.01f;
            delay_ = toSamples(recipe.echoDelay);
            size_ += toSamples(recipe.echoDelay * std::ceil(std::log(inaudible) / std::log(echo_)));
        }
        if (loopLength > 0) {
            loop_ = toSamples(loopLength);
            require(loop_ > 0, "A loop must be at least one sample long.");
        }
    }

    /// Samples in the finished mix: the loop's length for a loop, which what sounds past its end wraps onto.
    std::size_t length() const { return loop_ > 0 ? loop_ : size_; }
    /// The samples at the start of a loop that what rings past its end is added to; none for a sound that is no loop.
    std::size_t head() const { return loop_ > 0 && size_ > loop_ ? std::min(loop_, size_ - loop_) : 0; }
    /// Where what sounds ends in the finished mix: a loop longer than it ends in silence.
    std::size_t sounding() const { return loop_ > 0 ? std::min(loop_, size_) : size_; }

    /// Has `next` leave the loop's head unfinished, for a mix read in order whose head is known.
    void leaveHead() { keepsHead_ = false; }

    /// Makes the mix `window` samples at a time and gives every stretch of the finished mix once to
    /// `take(from, values)`, in no set order.
    template <class Take>
    void make(std::size_t window, Take&& take) {
        while (next(window, take)) continue;
        // A loop longer than what sounds ends in silence.
        std::ranges::fill(values_, 0.f);
        for (std::size_t from = size_; from < loop_; from += values_.size())
            take(from, std::span<const float>(values_).first(std::min(values_.size(), loop_ - from)));
        if (!start_.empty()) take(0, std::span<const float>(start_));
    }

    /// Makes the next `window` samples of the mix, the same at every call, and gives what is finished of them to
    /// `take(from, values)`: from its start on but for a loop's head, which is finished last; false once all is made.
    template <class Take>
    bool next(std::size_t window, Take&& take) {
        const std::size_t head = this->head();
        if (made_ == 0) {
            if (keepsHead_) start_.assign(head, 0.f);
            values_.assign(std::min(window, std::max(size_, length())), 0.f);
            scratch_.assign(values_.size(), 0.f);
            echoes_.assign(delay_, 0.f);
        }
        if (made_ >= size_) return false;
        const std::size_t from = std::exchange(made_, made_ + window);
        const std::span stretch(values_.data(), std::min(window, size_ - from));
        std::ranges::fill(stretch, 0.f);
        for (Voicing& voicing : voicings_) {
            if (voicing.begin < from + stretch.size() && voicing.end > from) voicing.addTo(stretch, from, scratch_);
            if (voicing.end <= from + stretch.size()) voicing.rendered.clear();
        }
        if (echo_ > 0) addEchoes(stretch, from, echoes_);
        if (loop_ == 0) {
            take(from, std::span<const float>(stretch));
            return true;
        }
        for (std::size_t i = 0; keepsHead_ && i < stretch.size(); ++i) {
            const std::size_t at = from + i;
            if (at < head) {
                start_[at] = stretch[i];
            } else if (at >= loop_) {
                start_[at % loop_] += stretch[i];
            }
        }
        const std::size_t first = std::max(from, head), last = std::min(from + stretch.size(), loop_);
        if (first < last) take(first, std::span<const float>(stretch).subspan(first - from, last - first));
        return true;
    }

private:
    /// Each sample of `stretch`, at `from`, gets the one `delay_` before it with its own echoes, `echo_` times as loud.
    void addEchoes(std::span<float> stretch, std::size_t from, Signal& echoes) const {
        for (std::size_t i = 0; i < stretch.size(); ++i) {
            const std::size_t at = from + i;
            if (delay_ == 0) {
                stretch[i] += stretch[i] * echo_;
                continue;
            }
            float& before = echoes[at % delay_];
            if (at >= delay_) stretch[i] += before * echo_;
            before = stretch[i];
        }
    }

    std::vector<Voicing> voicings_;
    std::uint32_t seed_ = 0;
    float echo_;
    std::size_t delay_ = 0, size_ = 0, loop_ = 0;
    /// Where the next window starts.
    std::size_t made_ = 0;
    bool keepsHead_ = true;
    /// The loop's start, which what rings past its end is added to; the window; a long note's part; the last `delay_`
    /// samples with their echoes, each read once more as the next echo is added.
    Signal start_, values_, scratch_, echoes_;
};

/// The mix whole: music's is 11.5 MB.
Signal mixOf(const SoundRecipe& recipe, int side) {
    Mix mix(recipe, side);
    Signal whole(mix.length());
    mix.make(piece, [&](std::size_t from, std::span<const float> values) { std::ranges::copy(values, &whole[from]); });
    return whole;
}

/// The scale from the mix to samples that peak at the recipe's peak.
float scaleOf(float loudest, float peak) {
    require(loudest > 0 && std::isfinite(loudest), "The recipe makes no sound.");
    return peak * INT16_MAX / loudest;
}

float loudestOf(std::span<const float> values) {
    float loudest = 0;
    for (const float sample : values) loudest = std::max(loudest, std::abs(sample));
    return loudest;
}

std::int16_t sampleOf(float mixed, float scale) { return saturatingCast<std::int16_t>(mixed * scale); }

/// `mix` scaled, the mix let go of a piece at a time as it is converted, so that a mix and its samples are not held
/// whole at once.
Samples convert(Signal mix, float scale) {
    Samples out;
    out.reserve(mix.size());
    for (std::size_t done = 0; done < mix.size(); done += piece) {
        const std::size_t end = std::min(mix.size(), done + piece);
        for (std::size_t i = done; i < end; ++i) out.push_back(sampleOf(mix[i], scale));
        letGoOfStart(mix, end);
    }
    return out;
}

std::size_t& synthesisedOnThisThread() {
    thread_local std::size_t count = 0;
    return count;
}

} // namespace

std::size_t synthesisedHere() { return synthesisedOnThisThread(); }

Samples synthesise(const SoundRecipe& recipe) {
    ++synthesisedOnThisThread();
    Signal mix = mixOf(recipe, 0);
    const float scale = scaleOf(loudestOf(mix), recipe.peak);
    Samples samples = convert(std::move(mix), scale);
    giveBackFreedMemory(samples.size());
    return samples;
}

namespace {

/// The scale of both sides of `recipe`: the summed mix's, whose loudest sample is all that is kept of it.
float scaleOfSides(const SoundRecipe& recipe) {
    Mix summed(recipe, 0);
    float loudest = 0;
    summed.make(piece,
                [&](std::size_t, std::span<const float> values) { loudest = std::max(loudest, loudestOf(values)); });
    // What the process let go of goes back, so that what is made next does not come on top of it.
    giveBackFreedMemory(summed.length());
    return scaleOf(loudest, recipe.peak);
}

} // namespace

Samples synthesiseSides(const SoundRecipe& recipe) {
    if (!recipe.panned()) return {};
    ++synthesisedOnThisThread();
    const float scale = scaleOfSides(recipe);
    Samples sides;
    for (const int side : {-1, 1}) {
        Mix mix(recipe, side);
        sides.resize(2 * mix.length());
        const std::size_t channel = side > 0;
        mix.make(piece, [&](std::size_t from, std::span<const float> values) {
            for (std::size_t i = 0; i < values.size(); ++i)
                sides[2 * (from + i) + channel] = sampleOf(values[i], scale);
        });
    }
    giveBackFreedMemory(sides.size() / 2);
    return sides;
}

SidesAsPlayed::SidesAsPlayed(const SoundRecipe& recipe) : recipe_(recipe) {
    require(recipe.panned(), "Only a panned recipe has sides.");
    ++synthesisedOnThisThread();
    scale_ = scaleOfSides(recipe);
    for (const int side : {-1, 1}) {
        Mix mix(recipe, side);
        frames_ = mix.length();
        sounding_ = mix.sounding();
        const std::size_t kept = std::min(frames_, std::max(mix.head(), keptFrames)), channel = side > 0;
        start_.resize(2 * kept);
        mix.make(piece, [&](std::size_t from, std::span<const float> values) {
            for (std::size_t i = 0; i < values.size() && from + i < kept; ++i)
                start_[2 * (from + i) + channel] = sampleOf(values[i], scale_);
        });
    }
    giveBackFreedMemory(frames_);
}

struct SidesAsPlayed::Reader::Pass {
    Mix left, right;
    /// The last window's finished frames, interleaved, and the frame that they start at.
    Samples made;
    std::size_t madeFrom = 0;

    explicit Pass(const SoundRecipe& recipe) : left(recipe, -1), right(recipe, 1) {
        left.leaveHead();
        right.leaveHead();
    }

    /// Makes windows until one gives finished frames: those in a loop's head come finished from the start.
    void makeNext(float scale) {
        made.clear();
        while (made.empty()) {
            for (const int side : {-1, 1}) {
                const std::size_t channel = side > 0;
                const bool more = (side < 0 ? left : right).next(playedWindow, [&](std::size_t from, auto values) {
                    madeFrom = from;
                    made.resize(2 * values.size());
                    for (std::size_t i = 0; i < values.size(); ++i) made[2 * i + channel] = sampleOf(values[i], scale);
                });
                // The reader asks only for what sounds, which a pass makes before it ends.
                if (!more) throwUnreachable();
            }
        }
    }
};

SidesAsPlayed::Reader::Reader(std::shared_ptr<const SidesAsPlayed> sides, std::size_t from)
    : sides_(std::move(sides)), next_(from) {
    if (from >= sides_->frames_) fail<ArgumentException>("Frame {0} lies past the sides' {1}.", from, sides_->frames_);
}

SidesAsPlayed::Reader::Reader(Reader&&) noexcept = default;
SidesAsPlayed::Reader::~Reader() = default;

void SidesAsPlayed::Reader::read(std::span<std::int16_t> out) {
    if (out.size() % 2 != 0) fail<ArgumentException>("Sides come in pairs of samples, not {0}.", out.size());
    const SidesAsPlayed& sides = *sides_;
    const std::size_t kept = sides.start_.size() / 2;
    for (std::size_t done = 0; done < out.size();) {
        if (next_ == sides.frames_) {
            next_ = 0;
            pass_.reset();
        }
        const std::size_t wanted = (out.size() - done) / 2;
        std::int16_t* to = out.data() + done;
        std::size_t count = 0;
        if (next_ < kept) {
            count = std::min(wanted, kept - next_);
            std::copy_n(sides.start_.begin() + static_cast<std::ptrdiff_t>(2 * next_), 2 * count, to);
        } else if (next_ >= sides.sounding_) {
            // A loop longer than what sounds ends in silence.
            count = std::min(wanted, sides.frames_ - next_);
            std::fill_n(to, 2 * count, std::int16_t{0});
        } else {
            if (!pass_) pass_ = std::make_unique<Pass>(sides.recipe_);
            while (pass_->madeFrom + pass_->made.size() / 2 <= next_) pass_->makeNext(sides.scale_);
            const std::size_t at = next_ - pass_->madeFrom;
            count = std::min(wanted, pass_->made.size() / 2 - at);
            std::copy_n(pass_->made.begin() + static_cast<std::ptrdiff_t>(2 * at), 2 * count, to);
        }
        next_ += count;
        done += 2 * count;
    }
}

bool SoundRecipe::panned() const {
    const auto off = [](const SoundLayer& layer) { return layer.pan != 0; };
    if (std::ranges::any_of(layers, off)) return true;
    if (!score) return false;
    return std::ranges::any_of(score.get().instruments,
                               [&](const auto& instrument) { return std::ranges::any_of(instrument.second, off); });
}

} // namespace kestrum
