#pragma once

#include <functional>
#include <span>
#include <vector>

#include "core/lifetime/subscription.h"
#include "platform/lockstep/session/game.h"
#include "sim/state/records/input.h"

namespace detrix {

class DetrixGame;

struct PolledInput {
    Input input = Input::DEFAULT_PLAYING_INPUT;
    InputFlags flags = InputFlags::None;
};

/// The client's hooks on a game. Any may be empty. All are called on the thread that updates the session.
class DetrixGameCallbacks {
public:
    std::function<PolledInput(int32_t tick, int32_t player)> PollInput;
    /// Exactly one of these two is called, before the first step.
    std::function<void(DetrixGame&)> OnGameStart;
    std::function<void(DetrixGame&, int32_t tick)> OnGameStartFromSnapshot;
    std::function<void(DetrixGame&)> OnGameDestroyed;
    std::function<void(DetrixGame&)> OnUpdateView;
    /// After each simulation of a frame and its events.
    std::function<void(DetrixGame&, const Frame&)> OnSimulateFinished;
    std::function<void(DetrixGame&, const ChecksumError&, std::span<const Frame* const>)> OnChecksumError;
    std::function<void(DetrixGame&, const DeterministicTickInputSet&)> OnInputConfirmed;
    std::function<void(DetrixGame&, int32_t tick, uint64_t checksum)> OnChecksumComputed;

    /// It is disposed when the game ends, after `OnGameDestroyed`.
    void AddDisposableObject(Subscription disposable) { disposables_.push_back(std::move(disposable)); }
    void Dispose() {
        for (Subscription& disposable : std::exchange(disposables_, {})) disposable.unsubscribe();
    }

private:
    std::vector<Subscription> disposables_;
};

} // namespace detrix
