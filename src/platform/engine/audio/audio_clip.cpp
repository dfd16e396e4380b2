#include "platform/engine/audio/audio_clip.h"

namespace kestrum {

const std::shared_ptr<const Samples>& AudioClip::samples() const {
    if (!samples_ && sides_) samples_ = std::make_shared<const Samples>(synthesise(*this));
    return samples_;
}

void AudioClip::afterRead() {
    samples_.reset();
    sides_.reset();
    if (panned()) {
        sides_ = std::make_shared<const Samples>(synthesiseSides(*this));
        frames_ = sides_->size() / 2;
    } else {
        samples_ = std::make_shared<const Samples>(synthesise(*this));
        frames_ = samples_->size();
    }
}

} // namespace kestrum
