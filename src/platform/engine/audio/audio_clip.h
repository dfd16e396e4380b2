#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>
#include <future>
#include <memory>

#include "platform/engine/audio/audio_device.h"
#include "platform/engine/audio/sound_recipe.h"
#include "platform/engine/content/asset.h"

namespace kestrum {

/// A sound asset; its file holds the recipe.
class AudioClip : public Asset, public SoundRecipe {
public:
    /// While one lives, the clips read on its thread are made on a worker rather than as they are read, so that a long
    /// piece of music (a second to make) does not hold up the frames: see `ready`.
    class MadeAside {
    public:
        /// Workers that make sounds at once, started as they are first needed and kept: as many as rasterise pictures.
        /// A match's first loading asks for some 230 clips and sets of variants, and a thread for each took the cores.
        static constexpr int workers = 3;

        MadeAside() { ++depth_; }
        ~MadeAside() { --depth_; }
        MadeAside(const MadeAside&) = delete;
        MadeAside& operator=(const MadeAside&) = delete;

        /// Whether one lives on the calling thread.
        static bool active() { return depth_ > 0; }
        /// How many sounds are being made or wait for a worker, in the whole process.
        static int working() { return working_.load(); }
        /// How many workers have been started in the whole process; never more than `workers`.
        static int started();

        /// What is made once, by a worker or by the thread that asks for it first.
        class Job {
        public:
            explicit Job(std::function<void()> make) : make_(std::move(make)) {}
            void runOnce() {
                if (!begun_.exchange(true)) make_();
            }

        private:
            std::atomic<bool> begun_ = false;
            std::function<void()> make_;
        };

        /// What `run` made or threw, as a `std::future`'s; `get` makes it on the calling thread when no worker has
        /// begun it yet, so that a sound asked for waits for no queue of others asked before it.
        template <class T>
        class Answer {
        public:
            Answer() = default;
            Answer(std::future<T> made, std::shared_ptr<Job> job) : made_(std::move(made)), job_(std::move(job)) {}

            bool valid() const { return made_.valid(); }
            template <class Rep, class Period>
            std::future_status wait_for(const std::chrono::duration<Rep, Period>& wait) const {
                return made_.wait_for(wait);
            }
            T get() {
                if (const auto job = std::exchange(job_, nullptr)) job->runOnce();
                return made_.get();
            }

        private:
            std::future<T> made_;
            std::shared_ptr<Job> job_;
        };

        /// Runs `make` on a worker, in the order asked, counted by `working` until a worker has passed it; the answer
        /// holds what it made or threw. Dropping the answer waits for nothing, so `make` owns everything that it reads.
        template <class Make>
        static auto run(Make make) {
            using Made = std::invoke_result_t<Make&>;
            auto task = std::make_shared<std::packaged_task<Made()>>(std::move(make));
            auto made = task->get_future();
            auto job = std::make_shared<Job>([task = std::move(task)] { (*task)(); });
            post([job] { job->runOnce(); });
            return Answer<Made>(std::move(made), std::move(job));
        }

    private:
        /// Queues `job` for the next free worker, starting one while fewer than `workers` are busy or waiting.
        static void post(std::function<void()> job);

        static thread_local int depth_;
        static inline std::atomic<int> working_ = 0;
    };

    /// What a recipe makes: its sides when panned, else its mono samples; a panned one may hold its mono samples too.
    /// Music's sides are made as they play.
    struct Made {
        std::shared_ptr<const Samples> samples, sides;
        std::shared_ptr<const SidesAsPlayed> asPlayed;
        std::size_t frames = 0;
    };

    AudioClip() = default;
    explicit AudioClip(Samples samples)
        : frames_(samples.size()), samples_(std::make_shared<const Samples>(std::move(samples))) {}
    /// A clip of `recipe` with what was made of it elsewhere, as on a worker, by `make`.
    AudioClip(const SoundRecipe& recipe, Made made) : SoundRecipe(recipe) { take(std::move(made)); }
    /// False while a worker makes it; everything below waits for the worker, and throws what it threw. A clip let go
    /// starts anew here, or below, as `afterRead` makes it.
    bool ready() const;

    /// Seconds at pitch 1.
    float length() const { return static_cast<float>(frames()) / audioSampleRate; }
    /// Its length in frames, mono and stereo alike.
    std::size_t frames() const {
        settle();
        return frames_;
    }
    /// Its mono samples. A panned clip makes them from its recipe when first asked, as only a mono output plays them:
    /// held beside its sides from the start, they took half as much again as the sides (5.7 MB for a minute).
    const std::shared_ptr<const Samples>& samples() const;
    /// Its left and right interleaved, for a panned recipe; null for one that is mono alone. Music plays its sides as
    /// they are made (`asPlayed`), and makes them whole only when first asked here.
    const std::shared_ptr<const Samples>& sides() const;
    /// The sides of a panned score, music, made as they play; null for every other clip.
    const std::shared_ptr<const SidesAsPlayed>& asPlayed() const {
        settle();
        return asPlayed_;
    }
    /// Its samples whole for an output of `channels`, 0 where none is open: a panned clip's sides but on a mono
    /// output, else its mono samples.
    const std::shared_ptr<const Samples>& samplesFor(int channels) const {
        return channels != 1 && sides() ? sides_ : samples();
    }
    /// What a voice plays on an output of `channels`: as `samplesFor`, but music's sides as they are made.
    VoiceClip voiceFor(int channels) const;
    /// Whether a source paused on `voice` resumes on it on an output of `channels`: on its sides whatever the output (a
    /// mono one hears them summed), else on what it plays there.
    bool resumesOn(const VoiceClip& voice, int channels) const;

    /// Makes its samples from the recipe, on a worker under a `MadeAside`.
    void afterRead();
    /// Lets its samples go, for the sounds that only a match plays once it has gone: they are made again from the
    /// recipe when next asked for, with the same samples. One of samples and no recipe keeps them.
    void letGo();
    /// Whether it was let go and not asked for since.
    bool letGone() const { return letGone_; }

    /// What `recipe` makes; on any thread.
    static Made make(const SoundRecipe& recipe);

private:
    void take(Made made) const;
    /// Makes it, or starts a worker making it under a `MadeAside`.
    void makeFromRecipe() const;
    /// Takes what the worker made, once it has.
    void settle() const;
    void remakeIfLetGone() const;

    mutable std::size_t frames_ = 0;
    mutable std::shared_ptr<const Samples> samples_;
    mutable std::shared_ptr<const Samples> sides_;
    mutable std::shared_ptr<const SidesAsPlayed> asPlayed_;
    /// The worker's result until it is taken. Only the main thread reads the clip, so only it takes the result; the
    /// worker makes from a copy of the recipe and writes nothing of the clip, so that letting the result go (the clip
    /// read again, let go or gone) waits for no worker.
    mutable MadeAside::Answer<Made> making_;
    mutable bool letGone_ = false;
};

} // namespace kestrum
