#include "platform/engine/audio/audio_clip.h"

#include <chrono>
#include <utility>

namespace kestrum {

thread_local int AudioClip::MadeAside::depth_ = 0;

bool AudioClip::ready() const {
    remakeIfLetGone();
    return !making_.valid() || making_.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

const std::shared_ptr<const Samples>& AudioClip::samples() const {
    settle();
    if (!samples_ && sides_) samples_ = std::make_shared<const Samples>(synthesise(*this));
    return samples_;
}

AudioClip::Made AudioClip::make(const SoundRecipe& recipe) {
    if (recipe.panned()) {
        auto sides = std::make_shared<const Samples>(synthesiseSides(recipe));
        const std::size_t frames = sides->size() / 2;
        return {nullptr, std::move(sides), frames};
    }
    auto samples = std::make_shared<const Samples>(synthesise(recipe));
    const std::size_t frames = samples->size();
    return {std::move(samples), nullptr, frames};
}

void AudioClip::take(Made made) const {
    samples_ = std::move(made.samples);
    sides_ = std::move(made.sides);
    frames_ = made.frames;
}

void AudioClip::settle() const {
    remakeIfLetGone();
    if (making_.valid()) take(making_.get());
}

void AudioClip::remakeIfLetGone() const {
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
    // A worker still making the recipe before is waited for as its result is let go.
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
