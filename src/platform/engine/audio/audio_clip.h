#pragma once

#include <memory>

#include "platform/engine/audio/sound_recipe.h"
#include "platform/engine/content/asset.h"

namespace kestrum {

/// A sound asset; its file holds the recipe.
class AudioClip : public Asset, public SoundRecipe {
public:
    AudioClip() = default;
    explicit AudioClip(Samples samples) : samples_(std::make_shared<const Samples>(std::move(samples))) {}

    /// Seconds at pitch 1.
    float length() const { return samples_ ? static_cast<float>(samples_->size()) / audioSampleRate : 0; }
    const std::shared_ptr<const Samples>& samples() const { return samples_; }
    /// Its left and right interleaved, for a panned recipe; null for one that is mono alone.
    const std::shared_ptr<const Samples>& sides() const { return sides_; }

    void afterRead() {
        auto made = synthesiseWithSides(*this);
        samples_ = std::make_shared<const Samples>(std::move(made.mono));
        if (panned()) sides_ = std::make_shared<const Samples>(std::move(made.sides));
    }

private:
    std::shared_ptr<const Samples> samples_;
    std::shared_ptr<const Samples> sides_;
};

} // namespace kestrum
