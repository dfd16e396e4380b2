// What a match's loading makes of its sounds on the workers of `AudioClip::MadeAside`: every sound of the fight with
// its variants, the match's music and the maps' beds, asked as the loading screen asks them and looked at every
// millisecond until all are made:
//
//     build/release/bin/game_bench --benchmark_filter=soundsAside
//
// `firstS` is the seconds until all are made the first time, files read; then each is let go as a match lets it go,
// and `inPlaceS` is the seconds of making them all again one after another on the calling thread, `asideS` of making
// them again aside, and `aside/inPlace` their ratio, in the same run so that the machine's load cancels. `threads` is
// the most threads that the process held beyond those it had before during the first, `threadsAgain` during the
// second, and `asked` the sounds and clips asked.
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>

#include "game/sounds/ambience.h"
#include "game/sounds/gameplay_sound.h"
#include "game/start_up.h"
#include "platform/engine/audio/audio_clip.h"
#include "platform/engine/content/resources.h"
#include "platform/engine/loop/frame_loop.h"
#include "platform/engine/scene/node.h"

namespace game {
namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* themes[] = {"foundry", "ice", "forest", "ruins", "sky"};

std::ptrdiff_t threadsNow() {
    return std::distance(std::filesystem::directory_iterator("/proc/self/task"), std::filesystem::directory_iterator());
}

struct MatchSounds {
    std::vector<Handle<GameplaySound>> sounds;
    std::vector<Handle<AudioClip>> clips;

    /// Loads them all, under a `MadeAside`.
    MatchSounds() {
        const AudioClip::MadeAside aside;
        for (const auto& path : Resources::list("sounds")) {
            if (const auto sound = Resources::load<GameplaySound>(path)) sounds.push_back(sound);
        }
        for (const auto& clip : Resources::require<ChainBackgroundAudio>("audio/themes/match")->chain)
            clips.push_back(clip);
        for (const char* theme : themes) {
            const auto backdrop = Resources::require<SceneNode>(std::string("templates/map/") + theme + "/backdrop");
            clips.push_back(backdrop->getComponentInChildren<AmbientBed>(true)->clip);
        }
    }

    /// Asks for each, as the loading screen does; true once all are made.
    bool made() const {
        bool all = true;
        for (const auto& sound : sounds) all = sound->settle() && all;
        for (const auto& clip : clips) all = clip->ready() && all;
        return all;
    }

    void letGo() const {
        for (const auto& sound : sounds) sound->letGo();
        for (const auto& clip : clips) clip->letGo();
    }
};

void soundsAside(benchmark::State& state) {
    registerTypes();
    Resources::mount(Resources::findAssetsFolder());
    // The first loading, which reads the files and starts what workers it starts.
    const auto before = threadsNow();
    std::ptrdiff_t most = 0;
    auto start = Clock::now();
    const MatchSounds match;
    for (; !match.made(); std::this_thread::sleep_for(std::chrono::milliseconds(1)))
        most = std::max(most, threadsNow() - before);
    const std::chrono::duration<double> first = Clock::now() - start;
    for (auto _ : state) {
        match.letGo();
        start = Clock::now();
        (void)match.made();
        const std::chrono::duration<double> inPlace = Clock::now() - start;

        match.letGo();
        const auto threads = threadsNow();
        std::ptrdiff_t again = 0;
        start = Clock::now();
        {
            const AudioClip::MadeAside aside;
            (void)match.made();
        }
        for (; !match.made(); std::this_thread::sleep_for(std::chrono::milliseconds(1)))
            again = std::max(again, threadsNow() - threads);
        const std::chrono::duration<double> aside = Clock::now() - start;

        state.counters["inPlaceS"] = inPlace.count();
        state.counters["asideS"] = aside.count();
        state.counters["aside/inPlace"] = aside.count() / inPlace.count();
        state.counters["firstS"] = first.count();
        state.counters["threads"] = static_cast<double>(most);
        state.counters["threadsAgain"] = static_cast<double>(again);
        state.counters["asked"] = static_cast<double>(match.sounds.size() + match.clips.size());
    }
    FrameLoop::reset();
}
BENCHMARK(soundsAside)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

} // namespace
} // namespace game
