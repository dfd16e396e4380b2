#pragma once

#include <cstddef>
#include <memory>

#include "platform/engine/audio/sound_recipe.h"
#include "platform/engine/content/asset.h"

namespace kestrum {

/// A sound asset; its file holds the recipe.
class AudioClip : public Asset, public SoundRecipe {
public:
    AudioClip() = default;
    explicit AudioClip(Samples samples)
        : frames_(samples.size()), samples_(std::make_shared<const Samples>(std::move(samples))) {}

    /// Seconds at pitch 1.
    float length() const { return static_cast<float>(frames_) / audioSampleRate; }
    /// Its length in frames, mono and stereo alike.
    std::size_t frames() const { return frames_; }
    /// Its mono samples. A panned clip makes them from its recipe when first asked, as only a mono output plays them:
    /// held beside its sides from the start, they took half as much again as the sides (5.7 MB for a minute).
    const std::shared_ptr<const Samples>& samples() const;
    /// Its left and right interleaved, for a panned recipe; null for one that is mono alone.
    const std::shared_ptr<const Samples>& sides() const { return sides_; }
    /// What a voice plays on an output of `channels`, 0 where none is open: a panned clip's sides but on a mono
    /// output, else its mono samples.
    const std::shared_ptr<const Samples>& samplesFor(int channels) const {
        return sides_ && channels != 1 ? sides_ : samples();
    }

    void afterRead();

private:
    std::size_t frames_ = 0;
    mutable std::shared_ptr<const Samples> samples_;
    std::shared_ptr<const Samples> sides_;
};

} // namespace kestrum
