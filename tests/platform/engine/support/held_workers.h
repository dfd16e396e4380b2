#pragma once

#include <chrono>
#include <future>
#include <vector>

#include "platform/engine/audio/audio_clip.h"

namespace kestrum {

/// Keeps every sound worker busy while it lives, so that what is asked aside meanwhile waits behind it in the queue and
/// is unmade however fast the workers are. The limit only guards against a hang: a test that waits on the workers while
/// it holds them fails instead, once they go.
class HeldWorkers {
public:
    HeldWorkers() {
        for (int worker = 0; worker < AudioClip::MadeAside::workers; ++worker) {
            held_.push_back(AudioClip::MadeAside::run([released = released_] {
                released.wait_for(std::chrono::minutes(5));
                return 0;
            }));
        }
    }
    HeldWorkers(const HeldWorkers&) = delete;
    HeldWorkers& operator=(const HeldWorkers&) = delete;
    /// Dropping the answers waits for nothing.
    ~HeldWorkers() { release_.set_value(); }

private:
    std::promise<void> release_;
    std::shared_future<void> released_ = release_.get_future().share();
    std::vector<AudioClip::MadeAside::Answer<int>> held_;
};

} // namespace kestrum
