#include "platform/engine/audio/audio_device.h"

#include <algorithm>
#include <atomic>
#include <map>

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

ALuint makeBuffer(const Samples& samples) {
    ALuint buffer = 0;
    alGenBuffers(1, &buffer);
    alBufferData(buffer, AL_FORMAT_MONO16, samples.data(), static_cast<ALsizei>(std::span(samples).size_bytes()),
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
        : device_(device), context_(context), limiter_(channels, audioSampleRate), channels_(channels) {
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

    /// Mixes the next frames that fit in `out`, interleaved, through the master limiter.
    void render(std::span<std::int16_t> out) {
        mixed_.resize(out.size());
        alcRenderSamplesSOFT(device_, mixed_.data(), static_cast<ALCsizei>(out.size() / channels_));
        limiter_.process(mixed_, out);
        // Only the lowest matters, and another thread may take it at any time.
        for (float lowest = lowestGain_.load(); limiter_.lowestGain() < lowest;) {
            if (lowestGain_.compare_exchange_weak(lowest, limiter_.lowestGain())) break;
        }
        limiter_.resetLowestGain();
    }

    float takeLowestGain() { return lowestGain_.exchange(1); }

    double seconds() const {
        ALCint64SOFT nanoseconds = 0;
        alcGetInteger64vSOFT(device_, ALC_DEVICE_CLOCK_SOFT, 1, &nanoseconds);
        return static_cast<double>(nanoseconds) * 1e-9;
    }

    /// Uploads a clip on its first use, and drops those that are gone.
    ALuint bufferOf(const std::shared_ptr<const Samples>& samples) {
        if (const auto found = buffers_.find(samples); found != buffers_.end()) return found->second;
        std::erase_if(buffers_, [](const auto& entry) {
            if (entry.first.expired()) alDeleteBuffers(1, &entry.second);
            return entry.first.expired();
        });
        return buffers_[samples] = makeBuffer(*samples);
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
    std::vector<float> mixed_;
    std::atomic<float> lowestGain_ = 1;
    int channels_;
    std::map<std::weak_ptr<const Samples>, ALuint, std::owner_less<>> buffers_;
};

std::shared_ptr<Output>& output() {
    static auto& current = *new std::shared_ptr<Output>;
    return current;
}

bool adopt(int channels) {
    ALCdevice* device = openMixer(channels);
    if (!device) return false;
    const ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT,
                                 channels == 1 ? ALC_MONO_SOFT : ALC_STEREO_SOFT,
                                 ALC_FORMAT_TYPE_SOFT,
                                 ALC_FLOAT_SOFT,
                                 ALC_FREQUENCY,
                                 audioSampleRate,
                                 ALC_OUTPUT_LIMITER_SOFT,
                                 ALC_FALSE,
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

bool AudioDevice::openLoopback() {
    close();
    return adopt(1);
}

void AudioDevice::close() { output().reset(); }

Samples AudioDevice::render(int count) {
    if (!output() || !output()->isLoopback()) fail<InvalidOperationException>("No loopback output is open.");
    if (count < 0) fail<ArgumentException>("Can't render {0} samples.", count);
    Samples samples(static_cast<std::size_t>(count));
    output()->render(samples);
    return samples;
}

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

struct Voice::State {
    /// Expires when the output closes, which ends the voice.
    std::weak_ptr<Output> output;
    /// Keeps the buffer from being dropped while it is queued.
    std::shared_ptr<const Samples> samples;
    ALuint source = 0;
    /// Queued before the clip, so that a delayed start is exact to the sample.
    ALuint silence = 0;
};

Voice::Voice(std::unique_ptr<State> state) : state_(std::move(state)) {}

Voice::~Voice() {
    if (state_->output.expired()) return;
    alDeleteSources(1, &state_->source);
    alDeleteBuffers(1, &state_->silence);
}

std::unique_ptr<Voice> Voice::start(const std::shared_ptr<const Samples>& samples, const VoiceSettings& settings,
                                    int offset, double delay) {
    if (!output()) return nullptr;
    ALuint source = 0;
    alGenSources(1, &source);
    if (source == 0) return nullptr;

    auto state = std::make_unique<State>(State{output(), samples, source});
    if (const int lead = saturatingCast<int>(roundHalfEven(delay * settings.pitch * audioSampleRate)); lead > 0) {
        state->silence = makeBuffer(Samples(lead));
        alSourceQueueBuffers(source, 1, &state->silence);
    }
    const ALuint buffer = output()->bufferOf(samples);
    alSourceQueueBuffers(source, 1, &buffer);
    alSourcei(source, AL_SAMPLE_OFFSET, offset);
    alSource3i(source, AL_AUXILIARY_SEND_FILTER, static_cast<ALint>(output()->reverbSlot), 0, AL_FILTER_NULL);

    std::unique_ptr<Voice> voice(new Voice(std::move(state)));
    voice->update(settings);
    alSourcePlay(source);
    return voice;
}

bool Voice::update(const VoiceSettings& settings) {
    const auto open = state_->output.lock();
    if (!open) return false;
    const ALuint source = state_->source;
    if (state_->silence != 0 && sourceValue(source, AL_BUFFERS_PROCESSED) > 0) {
        alSourceUnqueueBuffers(source, 1, &state_->silence);
        alDeleteBuffers(1, &state_->silence);
        state_->silence = 0;
    }
    alSourcef(source, AL_GAIN, settings.gain);
    alSourcef(source, AL_PITCH, settings.pitch);
    alFilterf(open->lowPass, AL_LOWPASS_GAINHF, 1 - settings.muffle);
    alSourcei(source, AL_DIRECT_FILTER, settings.muffle > 0 ? static_cast<ALint>(open->lowPass) : AL_FILTER_NULL);
    // Looping repeats the whole queue, so it waits until the silence has left it.
    alSourcei(source, AL_LOOPING, settings.loop && state_->silence == 0);
    return sourceValue(source, AL_SOURCE_STATE) != AL_STOPPED;
}

} // namespace kestrum
