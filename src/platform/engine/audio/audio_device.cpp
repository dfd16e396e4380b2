#include "platform/engine/audio/audio_device.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <numbers>
#include <optional>
#include <thread>

#include <SDL.h>

#define AL_ALEXT_PROTOTYPES
#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <AL/efx-presets.h>

#include "platform/engine/audio/master_limiter.h"
#include "platform/engine/loop/time.h"
#include "platform/engine/system/debug.h"

namespace kestrum {
namespace {

/// Frames that the system's output asks for at a time: about 12 ms.
constexpr int deviceBufferFrames = 512;
constexpr int deviceChannels = 2;
/// While voices fade, the mix is made this many frames at a time and their gains stepped between: 1.5 ms.
constexpr int fadeStepFrames = 64;
/// A source's gain may pass 1 by this much, for groups that lift the level: +24 dB.
constexpr float largestGain = 16;
/// A clip longer than this (about 3 s), such as music, reaches the mixer in pieces as it plays, so that the library
/// holds a few pieces of it and not a second copy of the whole.
constexpr std::size_t streamedSamples = std::size_t{1} << 17;
/// About 186 ms.
constexpr std::size_t pieceSamples = 8192;
constexpr int queuedPieces = 4;
/// The mix is made at most this many frames at a time, and streams are topped up before each: at the highest pitch, 8,
/// that reads one piece, and three stay queued.
constexpr int longestStepFrames = 1024;

/// Music's sides are made this far ahead of where its stream reads: 2 s.
constexpr std::size_t madeAheadFrames = 2 * audioSampleRate;

ALenum formatOf(int channels) { return channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16; }

/// Makes music's sides on a thread of its own ahead of where its stream reads, so that the mixer's side only copies
/// them: a second of a piece takes some 15 ms to make. The thread ends soon after its maker.
class SidesMaker {
public:
    SidesMaker(std::shared_ptr<const SidesAsPlayed> sides, std::size_t from)
        : shared_(std::make_shared<Shared>(SidesAsPlayed::Reader(std::move(sides), from))) {
        std::thread([shared = shared_] { shared->run(); }).detach();
    }
    SidesMaker(const SidesMaker&) = delete;
    SidesMaker& operator=(const SidesMaker&) = delete;
    ~SidesMaker() {
        const std::scoped_lock lock(shared_->mutex);
        shared_->stopped = true;
        shared_->changed.notify_all();
    }

    /// The next frames, interleaved; waits while the thread is behind, as a rendering faster than time makes it.
    void take(std::span<std::int16_t> out) {
        auto& shared = *shared_;
        std::unique_lock lock(shared.mutex);
        shared.changed.wait(lock, [&] { return shared.made.size() >= out.size() || shared.failed; });
        // A piece that could not be made is silent.
        const std::size_t count = std::min(out.size(), shared.made.size());
        std::copy_n(shared.made.begin(), count, out.begin());
        std::fill(out.begin() + static_cast<std::ptrdiff_t>(count), out.end(), std::int16_t{0});
        shared.made.erase(shared.made.begin(), shared.made.begin() + static_cast<std::ptrdiff_t>(count));
        shared.changed.notify_all();
    }

private:
    struct Shared {
        explicit Shared(SidesAsPlayed::Reader reader) : reader(std::move(reader)) {}

        void run() {
            Samples piece(2 * pieceSamples);
            std::unique_lock lock(mutex);
            for (;;) {
                changed.wait(lock, [&] { return stopped || made.size() < 2 * madeAheadFrames; });
                if (stopped) return;
                lock.unlock();
                try {
                    reader.read(piece);
                } catch (const std::exception& error) {
                    Debug::log(format("The music stopped: {0}", error.what()));
                    lock.lock();
                    failed = true;
                    changed.notify_all();
                    return;
                }
                lock.lock();
                made.insert(made.end(), piece.begin(), piece.end());
                changed.notify_all();
            }
        }

        /// Touched by the thread alone.
        SidesAsPlayed::Reader reader;
        std::mutex mutex;
        std::condition_variable changed;
        std::deque<std::int16_t> made;
        bool stopped = false, failed = false;
    };

    std::shared_ptr<Shared> shared_;
};

/// A long clip being played: its queue of pieces, which the mixer's side tops up before each step of the mix.
struct Stream {
    /// Whole, or made as it plays by `maker`.
    std::shared_ptr<const Samples> samples;
    std::unique_ptr<SidesMaker> maker;
    /// A piece that `maker` made.
    Samples made;
    std::size_t frames = 0;
    /// 2 for a stereo clip, whose samples interleave left and right and which one source plays.
    int channels = 1;
    /// Both sides of a stereo voice of a mono clip queue the same pieces, and play them in step.
    std::vector<ALuint> sources;
    std::array<ALuint, queuedPieces> pieces{};
    /// At the head of the queue while a delayed start waits; 0 once it has played.
    ALuint silence = 0;
    /// The frame that the next piece starts at.
    std::size_t next = 0;
    std::atomic<bool> loop = false;

    /// Fills `buffer` with the next piece and queues it; false at the end of a clip that does not loop.
    bool queue(ALuint buffer) {
        if (next == frames) {
            if (!loop.load()) return false;
            next = 0;
        }
        const std::size_t count = std::min(pieceSamples, frames - next) * static_cast<std::size_t>(channels);
        const std::int16_t* piece = nullptr;
        if (maker) {
            made.resize(count);
            maker->take(made);
            piece = made.data();
        } else {
            piece = samples->data() + next * static_cast<std::size_t>(channels);
        }
        alBufferData(buffer, formatOf(channels), piece, static_cast<ALsizei>(count * sizeof(std::int16_t)),
                     audioSampleRate);
        for (const ALuint source : sources) alSourceQueueBuffers(source, 1, &buffer);
        next += count / static_cast<std::size_t>(channels);
        return true;
    }

    /// Takes the pieces that have played off the queue and queues what follows in them.
    void topUp() {
        ALint played = queuedPieces + 1;
        for (const ALuint source : sources) {
            ALint processed = 0;
            alGetSourcei(source, AL_BUFFERS_PROCESSED, &processed);
            played = std::min(played, processed);
        }
        for (ALint i = 0; i < played; ++i) {
            ALuint buffer = 0;
            for (const ALuint source : sources) alSourceUnqueueBuffers(source, 1, &buffer);
            if (buffer == silence) {
                alDeleteBuffers(1, &silence);
                silence = 0;
            } else {
                queue(buffer);
            }
        }
    }
};

ALuint makeBuffer(const Samples& samples, int channels = 1) {
    ALuint buffer = 0;
    alGenBuffers(1, &buffer);
    alBufferData(buffer, formatOf(channels), samples.data(), static_cast<ALsizei>(std::span(samples).size_bytes()),
                 audioSampleRate);
    return buffer;
}

/// Voices are mixed in floating point, so that their sum may pass full scale, and the master limiter brings it back
/// under; the library's own limiter is off so that one stage alone decides.
ALCdevice* openMixer(int channels) {
    ALCdevice* device = alcLoopbackOpenDeviceSOFT(nullptr);
    if (!device) return nullptr;
    const ALCenum layout = channels == 1 ? ALC_MONO_SOFT : ALC_STEREO_SOFT;
    if (!alcIsRenderFormatSupportedSOFT(device, audioSampleRate, layout, ALC_FLOAT_SOFT)) {
        alcCloseDevice(device);
        return nullptr;
    }
    return device;
}

/// An open mixer with its context; closing it frees every source and buffer made in it. It is heard through the
/// system's output, or rendered on demand when there is none.
class Output {
public:
    Output(ALCdevice* device, ALCcontext* context, int channels)
        : device_(device),
          context_(context),
          limiter_(channels, audioSampleRate, AudioDevice::limiting),
          channels_(channels) {
        alcMakeContextCurrent(context_);
        alDistanceModel(AL_NONE);
        alGenEffects(1, &reverb);
        alGenAuxiliaryEffectSlots(1, &reverbSlot);
        alGenFilters(1, &lowPass);
        alFilteri(lowPass, AL_FILTER_TYPE, AL_FILTER_LOWPASS);
        mixed_.reserve(static_cast<std::size_t>(deviceBufferFrames * channels));
    }
    Output(const Output&) = delete;
    Output& operator=(const Output&) = delete;
    ~Output() {
        // Waits for the output's thread to leave `render`.
        if (speakers_ != 0) {
            SDL_CloseAudioDevice(speakers_);
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
        }
        for (const Fading& voice : fading_) release(voice);
        for (const auto& [samples, buffer] : buffers_) alDeleteBuffers(1, &buffer);
        alDeleteFilters(1, &lowPass);
        alDeleteAuxiliaryEffectSlots(1, &reverbSlot);
        alDeleteEffects(1, &reverb);
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(context_);
        alcCloseDevice(device_);
    }

    /// Starts the system's output, which then pulls the mix on its own thread; the audio subsystem must be
    /// initialised, and is quit with the output.
    bool playOn(const SDL_AudioSpec& wanted) {
        SDL_AudioSpec request = wanted;
        request.callback = [](void* output, Uint8* stream, int bytes) {
            static_cast<Output*>(output)->render(
                {reinterpret_cast<std::int16_t*>(stream), static_cast<std::size_t>(bytes) / sizeof(std::int16_t)});
        };
        request.userdata = this;
        leveler_.emplace(channels_, audioSampleRate, AudioDevice::leveling);
        // Whatever the device wants instead, the audio subsystem converts to.
        speakers_ = SDL_OpenAudioDevice(nullptr, 0, &request, nullptr, 0);
        if (speakers_ == 0) {
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            return false;
        }
        SDL_PauseAudioDevice(speakers_, 0);
        return true;
    }

    bool isLoopback() const { return speakers_ == 0; }
    int channels() const { return channels_; }

    /// A voice that goes while it sounds; its sources fade from `gains` to silence, then are deleted with it.
    struct Fading {
        std::vector<ALuint> sources;
        ALuint silence = 0;
        /// Keeps its buffer while it sounds.
        std::shared_ptr<const Samples> samples;
        std::vector<float> gains;
        int framesLeft = 0;
        /// A streamed voice's pieces, which it plays out without more.
        std::vector<ALuint> pieces;
    };

    /// From any thread, as a voice starts with `sources`.
    void hold(std::size_t sources) {
        const int now = held_ += static_cast<int>(sources);
        for (int most = mostHeld_.load(); now > most;) {
            if (mostHeld_.compare_exchange_weak(most, now)) break;
        }
    }

    /// Deletes the sources and buffers of a voice that has gone; from any thread.
    void release(const Fading& voice) {
        alDeleteSources(static_cast<ALsizei>(voice.sources.size()), voice.sources.data());
        if (voice.silence != 0) alDeleteBuffers(1, &voice.silence);
        alDeleteBuffers(static_cast<ALsizei>(voice.pieces.size()), voice.pieces.data());
        held_ -= static_cast<int>(voice.sources.size());
    }

    int mostHeld() const { return mostHeld_; }

    /// From any thread.
    void fade(Fading voice) {
        const std::scoped_lock lock(fadingMutex_);
        fading_.push_back(std::move(voice));
    }

    /// Mixes the next frames that fit in `out`, interleaved, through the master limiter.
    void render(std::span<std::int16_t> out) {
        mixed_.resize(out.size());
        const auto frames = static_cast<int>(out.size()) / channels_;
        for (int done = 0; done < frames;) {
            const int step = std::min(stepFades() ? fadeStepFrames : longestStepFrames, frames - done);
            topUpStreams();
            alcRenderSamplesSOFT(device_, mixed_.data() + static_cast<std::ptrdiff_t>(done) * channels_, step);
            done += step;
        }
        if (leveler_) leveler_->process(mixed_);
        limiter_.process(mixed_, out);
        // Only the lowest matters, and another thread may take it at any time.
        for (float lowest = lowestGain_.load(); limiter_.lowestGain() < lowest;) {
            if (lowestGain_.compare_exchange_weak(lowest, limiter_.lowestGain())) break;
        }
        limiter_.resetLowestGain();
    }

    float takeLowestGain() { return lowestGain_.exchange(1); }

    /// Turns each fading voice down by one step, and deletes those that reach silence; false when none fades.
    bool stepFades() {
        const std::scoped_lock lock(fadingMutex_);
        constexpr auto fadeFrames = static_cast<int>(AudioDevice::releaseSeconds * audioSampleRate);
        std::erase_if(fading_, [this](Fading& voice) {
            voice.framesLeft -= fadeStepFrames;
            if (voice.framesLeft <= 0) {
                release(voice);
                return true;
            }
            const float left = static_cast<float>(voice.framesLeft) / fadeFrames;
            for (std::size_t i = 0; i < voice.sources.size(); ++i)
                alSourcef(voice.sources[i], AL_GAIN, voice.gains[i] * left);
            return false;
        });
        return !fading_.empty();
    }

    /// From any thread; from then on it is topped up before each step of the mix.
    void stream(std::shared_ptr<Stream> stream) {
        const std::scoped_lock lock(streamsMutex_);
        streams_.push_back(std::move(stream));
    }

    /// From any thread; once it returns, the stream is no longer touched here.
    void endStream(const Stream* stream) {
        const std::scoped_lock lock(streamsMutex_);
        std::erase_if(streams_, [&](const auto& known) { return known.get() == stream; });
    }

    void topUpStreams() {
        const std::scoped_lock lock(streamsMutex_);
        for (const auto& stream : streams_) stream->topUp();
    }

    double seconds() const {
        ALCint64SOFT nanoseconds = 0;
        alcGetInteger64vSOFT(device_, ALC_DEVICE_CLOCK_SOFT, 1, &nanoseconds);
        return static_cast<double>(nanoseconds) * 1e-9;
    }

    /// Uploads a clip on its first use, and drops those that are gone.
    ALuint bufferOf(const std::shared_ptr<const Samples>& samples, int channels) {
        if (const auto found = buffers_.find(samples); found != buffers_.end()) return found->second;
        std::erase_if(buffers_, [](const auto& entry) {
            if (entry.first.expired()) alDeleteBuffers(1, &entry.second);
            return entry.first.expired();
        });
        return buffers_[samples] = makeBuffer(*samples, channels);
    }

    ALuint reverb = 0;
    ALuint reverbSlot = 0;
    /// A source copies a filter's values, so one serves all.
    ALuint lowPass = 0;

private:
    ALCdevice* device_;
    ALCcontext* context_;
    SDL_AudioDeviceID speakers_ = 0;
    /// Touched only by whoever renders: the output's thread, or the caller of `AudioDevice::render`.
    MasterLimiter limiter_;
    /// The system's output only.
    std::optional<ProgrammeLeveler> leveler_;
    std::vector<float> mixed_;
    std::atomic<float> lowestGain_ = 1;
    int channels_;
    std::mutex fadingMutex_;
    std::vector<Fading> fading_;
    std::mutex streamsMutex_;
    std::vector<std::shared_ptr<Stream>> streams_;
    std::map<std::weak_ptr<const Samples>, ALuint, std::owner_less<>> buffers_;
    /// Sources that voices hold now, fading ones included, and the most they held at once.
    std::atomic<int> held_ = 0, mostHeld_ = 0;
};

std::shared_ptr<Output>& output() {
    static auto& current = *new std::shared_ptr<Output>;
    return current;
}

bool adopt(int channels) {
    ALCdevice* device = openMixer(channels);
    if (!device) return false;
    // A source sends only to the reverb's slot: each send more takes room in every voice that the mixer makes, 0.4 MB.
    const ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT,
                                 channels == 1 ? ALC_MONO_SOFT : ALC_STEREO_SOFT,
                                 ALC_FORMAT_TYPE_SOFT,
                                 ALC_FLOAT_SOFT,
                                 ALC_FREQUENCY,
                                 audioSampleRate,
                                 ALC_OUTPUT_LIMITER_SOFT,
                                 ALC_FALSE,
                                 ALC_MONO_SOURCES,
                                 AudioDevice::sources - 1,
                                 ALC_STEREO_SOURCES,
                                 1,
                                 ALC_MAX_AUXILIARY_SENDS,
                                 1,
                                 0};
    ALCcontext* context = alcCreateContext(device, attributes);
    if (!context) {
        alcCloseDevice(device);
        return false;
    }
    output() = std::make_shared<Output>(device, context, channels);
    return true;
}

EFXEAXREVERBPROPERTIES propertiesOf(AudioReverbPreset preset) {
    switch (preset) {
        case AudioReverbPreset::Room: return EFX_REVERB_PRESET_ROOM;
        case AudioReverbPreset::Hallway: return EFX_REVERB_PRESET_HALLWAY;
        case AudioReverbPreset::Cave: return EFX_REVERB_PRESET_CAVE;
        case AudioReverbPreset::Arena: return EFX_REVERB_PRESET_ARENA;
        case AudioReverbPreset::Hangar: return EFX_REVERB_PRESET_HANGAR;
        case AudioReverbPreset::Forest: return EFX_REVERB_PRESET_FOREST;
        case AudioReverbPreset::City: return EFX_REVERB_PRESET_CITY;
        case AudioReverbPreset::Underwater: return EFX_REVERB_PRESET_UNDERWATER;
        default: return EFX_REVERB_PRESET_GENERIC;
    }
}

ALint sourceValue(ALuint source, ALenum name) {
    ALint value = 0;
    alGetSourcei(source, name, &value);
    return value;
}

} // namespace

bool AudioDevice::open() {
    close();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        Debug::log(format("The game is silent: {0}", SDL_GetError()));
        return false;
    }
    if (!adopt(deviceChannels)) {
        Debug::log("The game is silent: the mixer did not open.");
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    SDL_AudioSpec wanted{};
    wanted.freq = audioSampleRate;
    wanted.format = AUDIO_S16SYS;
    wanted.channels = deviceChannels;
    wanted.samples = deviceBufferFrames;
    if (output()->playOn(wanted)) return true;
    Debug::log(format("The game is silent: {0}", SDL_GetError()));
    close();
    return false;
}

bool AudioDevice::openLoopback(int channels) {
    if (channels != 1 && channels != 2)
        fail<ArgumentException>("An output has one or two channels, not {0}.", channels);
    close();
    return adopt(channels);
}

void AudioDevice::close() { output().reset(); }

int AudioDevice::channels() { return output() ? output()->channels() : 0; }

Samples AudioDevice::render(int frames) {
    if (!output() || !output()->isLoopback()) fail<InvalidOperationException>("No loopback output is open.");
    if (frames < 0) fail<ArgumentException>("Can't render {0} samples.", frames);
    Samples samples(static_cast<std::size_t>(frames) * static_cast<std::size_t>(output()->channels()));
    output()->render(samples);
    return samples;
}

int AudioDevice::mostSourcesHeld() { return output() ? output()->mostHeld() : 0; }

float AudioDevice::takeLowestMasterGain() { return output() ? output()->takeLowestGain() : 1; }

double AudioDevice::dspTime() { return output() ? output()->seconds() : Time::realtimeAsDouble(); }

void AudioDevice::setReverb(AudioReverbPreset preset) {
    if (!output()) return;
    const ALuint effect = output()->reverb;
    alEffecti(effect, AL_EFFECT_TYPE, preset == AudioReverbPreset::Off ? AL_EFFECT_NULL : AL_EFFECT_REVERB);
    if (preset != AudioReverbPreset::Off) {
        const EFXEAXREVERBPROPERTIES room = propertiesOf(preset);
        alEffectf(effect, AL_REVERB_DENSITY, room.flDensity);
        alEffectf(effect, AL_REVERB_DIFFUSION, room.flDiffusion);
        alEffectf(effect, AL_REVERB_GAIN, room.flGain);
        alEffectf(effect, AL_REVERB_GAINHF, room.flGainHF);
        alEffectf(effect, AL_REVERB_DECAY_TIME, room.flDecayTime);
        alEffectf(effect, AL_REVERB_DECAY_HFRATIO, room.flDecayHFRatio);
        alEffectf(effect, AL_REVERB_REFLECTIONS_GAIN, room.flReflectionsGain);
        alEffectf(effect, AL_REVERB_REFLECTIONS_DELAY, room.flReflectionsDelay);
        alEffectf(effect, AL_REVERB_LATE_REVERB_GAIN, room.flLateReverbGain);
        alEffectf(effect, AL_REVERB_LATE_REVERB_DELAY, room.flLateReverbDelay);
    }
    alAuxiliaryEffectSloti(output()->reverbSlot, AL_EFFECTSLOT_EFFECT, static_cast<ALint>(effect));
}

std::pair<float, float> panGains(float pan) {
    const float angle = (std::clamp(pan, -1.f, 1.f) + 1) * std::numbers::pi_v<float> / 4;
    // Exactly 0 at the edges: the library leaves a voice at its old gain when the new one is nearly silent.
    const auto exact = [](float gain) { return gain < 1e-4f ? 0.f : gain; };
    return {exact(std::cos(angle)), exact(std::sin(angle))};
}

struct Voice::State {
    /// Expires when the output closes, which ends the voice.
    std::weak_ptr<Output> output;
    /// Keeps the buffer from being dropped while it is queued.
    std::shared_ptr<const Samples> samples;
    /// One in mono or for a stereo clip; for a mono clip in stereo one at each side, which play in step.
    std::vector<ALuint> sources;
    /// Queued before the clip, so that a delayed start is exact to the sample.
    ALuint silence = 0;
    /// The gain each source was last given.
    std::vector<float> gains;
    /// For a long clip, which then owns the silence.
    std::shared_ptr<Stream> stream;
    /// Of the samples: 2 for a stereo clip.
    int channels = 1;
};

Voice::Voice(std::unique_ptr<State> state) : state_(std::move(state)) {}

Voice::~Voice() {
    const auto open = state_->output.lock();
    if (!open) return;
    std::vector<ALuint> pieces;
    if (const auto& stream = state_->stream) {
        open->endStream(stream.get());
        state_->silence = stream->silence;
        pieces.assign(stream->pieces.begin(), stream->pieces.end());
    }
    const bool sounds = sourceValue(state_->sources.front(), AL_SOURCE_STATE) == AL_PLAYING &&
                        std::ranges::any_of(state_->gains, [](float gain) { return gain > 0; });
    Output::Fading voice{std::move(state_->sources),
                         state_->silence,
                         std::move(state_->samples),
                         std::move(state_->gains),
                         static_cast<int>(AudioDevice::releaseSeconds * audioSampleRate),
                         std::move(pieces)};
    if (sounds) {
        open->fade(std::move(voice));
    } else {
        open->release(voice);
    }
}

std::unique_ptr<Voice> Voice::start(const VoiceClip& clip, const VoiceSettings& settings, int offset, double delay) {
    if (!output()) return nullptr;
    const auto& samples = clip.samples;
    const int channels = clip.channels;
    if (clip.asPlayed && channels != 2) fail<ArgumentException>("Sides made as they play have two channels.");
    if (channels != 1 && channels != 2) fail<ArgumentException>("A clip has one or two channels, not {0}.", channels);
    const bool stereo = output()->channels() == 2;
    // A stereo clip plays on one source, each side to its own speaker; a mono one on one source for each speaker.
    std::vector<ALuint> sources(stereo && channels == 1 ? 2 : 1);
    alGetError();
    alGenSources(static_cast<ALsizei>(sources.size()), sources.data());
    if (alGetError() != AL_NO_ERROR || sources.front() == 0) return nullptr;
    output()->hold(sources.size());

    auto state = std::make_unique<State>(State{output(), samples, sources});
    state->channels = channels;
    const int lead = std::max(saturatingCast<int>(roundHalfEven(delay * settings.pitch * audioSampleRate)), 0);
    const std::size_t frames = clip.frames();
    const bool streamed = clip.asPlayed || frames > streamedSamples;
    // The offset is counted from the queue's start, as for a whole clip, so one past the lead-in skips it; a stream's
    // queue holds too few pieces to reach that far.
    if (lead > 0 && !(streamed && offset >= lead))
        state->silence = makeBuffer(Samples(static_cast<std::size_t>(lead * channels)), channels);
    int queueOffset = offset;
    if (streamed) {
        auto& stream = *(state->stream = std::make_shared<Stream>());
        stream.samples = samples;
        stream.frames = frames;
        stream.channels = channels;
        stream.sources = sources;
        stream.silence = std::exchange(state->silence, 0);
        stream.loop = settings.loop;
        if (stream.silence == 0) {
            const auto start = std::clamp<std::size_t>(static_cast<std::size_t>(std::max(offset - lead, 0)), 0, frames);
            // The queue starts a little before, so that the mixer fades in from an offset as it does into a whole clip.
            stream.next = start - std::min(start, pieceSamples / 2);
            queueOffset = static_cast<int>(start - stream.next);
        }
        if (clip.asPlayed) stream.maker = std::make_unique<SidesMaker>(clip.asPlayed, stream.next);
        alGenBuffers(queuedPieces, stream.pieces.data());
        for (const ALuint source : sources) {
            if (stream.silence != 0) alSourceQueueBuffers(source, 1, &stream.silence);
        }
        for (const ALuint piece : stream.pieces) stream.queue(piece);
    } else {
        const ALuint buffer = output()->bufferOf(samples, channels);
        for (const ALuint source : sources) {
            if (state->silence != 0) alSourceQueueBuffers(source, 1, &state->silence);
            alSourceQueueBuffers(source, 1, &buffer);
        }
    }
    for (std::size_t i = 0; i < sources.size(); ++i) {
        const ALuint source = sources[i];
        alSourcei(source, AL_SAMPLE_OFFSET, queueOffset);
        alSourcef(source, AL_MAX_GAIN, largestGain);
        // A source straight to one side reaches only that speaker.
        alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
        alSource3f(source, AL_POSITION, sources.size() == 2 ? (i == 0 ? -1.f : 1.f) : 0.f, 0, 0);
        alSource3i(source, AL_AUXILIARY_SEND_FILTER, static_cast<ALint>(output()->reverbSlot), 0, AL_FILTER_NULL);
    }

    std::unique_ptr<Voice> voice(new Voice(std::move(state)));
    voice->update(settings);
    alSourcePlayv(static_cast<ALsizei>(sources.size()), sources.data());
    if (voice->state_->stream) output()->stream(voice->state_->stream);
    return voice;
}

bool Voice::update(const VoiceSettings& settings) {
    const auto open = state_->output.lock();
    if (!open) return false;
    auto& sources = state_->sources;
    // A stream leaves its silence to the mixer's side, and loops by queueing its start again after its end.
    if (state_->stream) state_->stream->loop = settings.loop;
    if (state_->silence != 0 && sourceValue(sources.front(), AL_BUFFERS_PROCESSED) > 0) {
        for (const ALuint source : sources) alSourceUnqueueBuffers(source, 1, &state_->silence);
        alDeleteBuffers(1, &state_->silence);
        state_->silence = 0;
    }
    const auto [left, right] = panGains(settings.pan);
    // A stereo clip holds its own panning.
    state_->gains =
        sources.size() == 1 ? std::vector{settings.gain} : std::vector{settings.gain * left, settings.gain * right};
    alFilterf(open->lowPass, AL_LOWPASS_GAINHF, 1 - settings.muffle);
    for (std::size_t i = 0; i < sources.size(); ++i) {
        const ALuint source = sources[i];
        alSourcef(source, AL_GAIN, state_->gains[i]);
        alSourcef(source, AL_PITCH, settings.pitch);
        alSourcei(source, AL_DIRECT_FILTER, settings.muffle > 0 ? static_cast<ALint>(open->lowPass) : AL_FILTER_NULL);
        // Looping repeats the whole queue, so it waits until the silence has left it.
        alSourcei(source, AL_LOOPING, settings.loop && state_->silence == 0 && !state_->stream);
    }
    return sourceValue(sources.front(), AL_SOURCE_STATE) != AL_STOPPED;
}

} // namespace kestrum
