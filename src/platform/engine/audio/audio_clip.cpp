/*
 * Makes a clip's samples from its recipe, at once or on a small pool of threads, and hands them to
 * voices. `makeFromRecipe` either takes the result directly or stores a pending answer in
 * `making_`; the getters go through `settle`, which remakes a clip that was let go and waits for a
 * pending answer. The caches are mutable, so const getters may fill them. The pool's mutex guards
 * its queue and counts, while the clip's own fields have no lock.
 */
#include "platform/engine/audio/audio_clip.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>

#include "platform/engine/loop/frame_loop.h"

namespace kestrum {
namespace {

/// The workers of `AudioClip::MadeAside` and what waits for them.
struct Workers {
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<std::function<void()>> jobs;
    int started = 0, idle = 0, busy = 0;
};

Workers& workerPool() {
    static auto& instance = []() -> Workers& {
        // What one test asked aside is not left running into the next, nor counted by its `working`.
        FrameLoop::onReset().add([] {
            auto& pool = workerPool();
            std::unique_lock lock(pool.mutex);
            // Dropping the queued jobs lowers `working` for them; the wait then lets the running
            // ones finish, since they cannot be stopped midway.
            pool.jobs.clear();
            pool.changed.wait(lock, [&] { return pool.busy == 0; });
        });
        return *new Workers;
    }();
    return instance;
}

} // namespace

thread_local int AudioClip::MadeAside::depth_ = 0;

int AudioClip::MadeAside::started() {
    auto& pool = workerPool();
    const std::lock_guard lock(pool.mutex);
    return pool.started;
}

void AudioClip::MadeAside::post(std::function<void()> job) {
    // Counted until it has run, or until a reset drops it unrun.
    struct Counted {
        Counted() { ++working_; }
        ~Counted() { --working_; }
        Counted(const Counted&) = delete;
        Counted& operator=(const Counted&) = delete;
    };
    auto& pool = workerPool();
    const std::lock_guard lock(pool.mutex);
    // The count sits behind a shared pointer because `std::function` needs a copyable callable and
    // `Counted` is not one; it falls when the last copy is gone.
    pool.jobs.emplace_back([job = std::move(job), counted = std::make_shared<const Counted>()] { job(); });
    pool.changed.notify_all();
    // A woken worker counts as idle until it takes the mutex, so the queue's length is compared:
    // with one idle and two jobs queued, another thread starts.
    if (static_cast<int>(pool.jobs.size()) <= pool.idle || pool.started == workers) return;
    ++pool.started;
    // The workers, like the pool, last as long as the process.
    std::thread([&pool] {
        std::unique_lock lock(pool.mutex);
        for (;;) {
            ++pool.idle;
            pool.changed.wait(lock, [&] { return !pool.jobs.empty(); });
            --pool.idle;
            auto next = std::move(pool.jobs.front());
            pool.jobs.pop_front();
            ++pool.busy;
            lock.unlock();
            next();
            // Frees the job and its `Counted` before `busy` falls, so a reset that sees no busy
            // worker also finds the count lowered. It is done outside the lock, so freeing what
            // the job owns holds up no one.
            next = nullptr;
            lock.lock();
            --pool.busy;
            pool.changed.notify_all();
        }
    }).detach();
}

bool AudioClip::ready() const {
    remakeIfLetGone();
    return !making_.valid() || making_.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

const std::shared_ptr<const Samples>& AudioClip::samples() const {
    settle();
    // Sides without mono samples mean a panned recipe, so the mono ones are made now and kept. A
    // clip with nothing made returns null.
    if (!samples_ && (sides_ || asPlayed_)) samples_ = std::make_shared<const Samples>(synthesise(*this));
    return samples_;
}

const std::shared_ptr<const Samples>& AudioClip::sides() const {
    settle();
    if (!sides_ && asPlayed_) sides_ = std::make_shared<const Samples>(synthesiseSides(*this));
    return sides_;
}

VoiceClip AudioClip::voiceFor(int channels) const {
    if (asPlayed() && channels != 1) return {.asPlayed = asPlayed_, .channels = 2};
    const auto& played = samplesFor(channels);
    // Both pointers may be null, so `played` is tested before the comparison picks two channels.
    return {.samples = played, .channels = played && played == sides_ ? 2 : 1};
}

bool AudioClip::resumesOn(const VoiceClip& voice, int channels) const {
    settle();
    if (voice.channels == 2 && (voice.asPlayed ? voice.asPlayed == asPlayed_ : voice.samples == sides_)) return true;
    return voice == voiceFor(channels);
}

AudioClip::Made AudioClip::make(const SoundRecipe& recipe) {
    if (recipe.score && recipe.panned()) {
        auto asPlayed = std::make_shared<const SidesAsPlayed>(recipe);
        const std::size_t frames = asPlayed->frames();
        return {.asPlayed = std::move(asPlayed), .frames = frames};
    }
    if (recipe.panned()) {
        auto sides = std::make_shared<const Samples>(synthesiseSides(recipe));
        // Left and right are interleaved, so 2000 values are 1000 frames.
        const std::size_t frames = sides->size() / 2;
        return {.sides = std::move(sides), .frames = frames};
    }
    auto samples = std::make_shared<const Samples>(synthesise(recipe));
    const std::size_t frames = samples->size();
    return {.samples = std::move(samples), .frames = frames};
}

void AudioClip::take(Made made) const {
    samples_ = std::move(made.samples);
    sides_ = std::move(made.sides);
    asPlayed_ = std::move(made.asPlayed);
    frames_ = made.frames;
}

void AudioClip::settle() const {
    remakeIfLetGone();
    // `get` leaves the answer invalid, so a result is taken once and later calls skip this.
    if (making_.valid()) take(making_.get());
}

void AudioClip::remakeIfLetGone() const {
    // The flag is cleared before making, so one letting go leads to one remaking.
    if (std::exchange(letGone_, false)) makeFromRecipe();
}

void AudioClip::makeFromRecipe() const {
    if (MadeAside::active()) {
        making_ = MadeAside::run([recipe = SoundRecipe(*this)] { return make(recipe); });
    } else {
        take(make(*this));
    }
}

void AudioClip::afterRead() {
    // What a worker still makes of the recipe before is dropped: it makes from a copy.
    making_ = {};
    take({});
    letGone_ = false;
    makeFromRecipe();
}

void AudioClip::letGo() {
    if (layers.empty() && !score) return;
    making_ = {};
    take({});
    letGone_ = true;
}

} // namespace kestrum
