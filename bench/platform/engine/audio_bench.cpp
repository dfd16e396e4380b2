#include <chrono>

#include <benchmark/benchmark.h>

#include "platform/engine/audio/audio_source.h"
#include "platform/engine/content/resources.h"
#include "platform/engine/engine.h"
#include "platform/engine/loop/frame_loop.h"
#include "platform/engine/scene/node.h"

namespace kestrum {
namespace {

/// Frames that the system's output asks the mix for at a time, as `AudioDevice::open` does: about 12 ms.
constexpr int bufferFrames = 512;

/// What the audio thread spends mixing one buffer of stereo with 1 or 64 voices playing: each a looping clip of its own
/// pitch and pan, through a group. The counter `core%` is the share of one core that the thread takes at that rate:
/// the time spent mixing over the time the sound lasts.
void mixVoices(benchmark::State& state) {
    registerEngineTypes();
    FrameLoop::reset();
    AudioDevice::openLoopback(2);
    const auto group = create<AudioMixerGroup>();
    const int voices = static_cast<int>(state.range(0));
    std::vector<Handle<AudioSource>> sources;
    for (int i = 0; i < voices; ++i) {
        const auto source = SceneNode::create("Voice")->addComponent<AudioSource>();
        const float hertz = 110 + 37.f * static_cast<float>(i);
        source->clip = create<AudioClip>(synthesise({.layers = {{.wave = i % 2 == 0 ? Waveform::Saw : Waveform::Noise,
                                                                 .duration = 1.05f,
                                                                 .pitch = {hertz},
                                                                 .attack = 0.05f,
                                                                 .hold = 0.95f,
                                                                 .decay = 1}},
                                                     .loopLength = 1}));
        source->loop = true;
        source->pitch = 0.9f + 0.01f * static_cast<float>(i % 20);
        source->panStereo = static_cast<float>(i % 9) / 4 - 1;
        source->outputAudioMixerGroup = group;
        source->play();
        sources.push_back(source);
    }
    FrameLoop::step();
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) benchmark::DoNotOptimize(AudioDevice::render(bufferFrames));
    const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
    const double heard = static_cast<double>(state.iterations()) * bufferFrames / audioSampleRate;
    state.counters["core%"] = 100 * spent.count() / heard;
    sources.clear();
    AudioDevice::close();
    FrameLoop::reset();
}
BENCHMARK(mixVoices)->Arg(1)->Arg(64)->Unit(benchmark::kMicrosecond);

/// The menu's music, 65 s in stereo, made from its recipe as the menu's start makes it: the level of its summed mix,
/// then both sides.
void synthesiseMenuMusic(benchmark::State& state) {
    registerEngineTypes();
    Resources::mount(Resources::findAssetsFolder());
    const SoundRecipe recipe = *Resources::require<AudioClip>("audio/tracks/menu");
    for (auto _ : state) benchmark::DoNotOptimize(synthesiseSides(recipe));
}
BENCHMARK(synthesiseMenuMusic)->Unit(benchmark::kMillisecond)->Iterations(3);

/// The menu's music read once round as a voice's thread reads it while it plays, a piece of 186 ms at a time: both
/// sides made again in order. The counter `core%` is the share of one core that the thread takes while it plays.
void readMenuMusicAsPlayed(benchmark::State& state) {
    registerEngineTypes();
    Resources::mount(Resources::findAssetsFolder());
    const SoundRecipe recipe = *Resources::require<AudioClip>("audio/tracks/menu");
    const auto sides = std::make_shared<const SidesAsPlayed>(recipe);
    constexpr std::size_t pieceFrames = 8192;
    Samples piece(2 * pieceFrames);
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        SidesAsPlayed::Reader reader(sides, 0);
        for (std::size_t done = 0; done < sides->frames(); done += pieceFrames) reader.read(piece);
        benchmark::DoNotOptimize(piece.data());
    }
    const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
    const double heard = static_cast<double>(state.iterations() * sides->frames()) / audioSampleRate;
    state.counters["core%"] = 100 * spent.count() / heard;
}
BENCHMARK(readMenuMusicAsPlayed)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
} // namespace kestrum
