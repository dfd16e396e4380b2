/*
 * Forwards a game's callbacks to the components that are registered at that moment. Enabling and
 * disabling a component edits one process-wide list, which is read afresh at each callback, so
 * components may come and go while a game runs. Input takes another path: it is polled from the
 * single DetrixInput instance, not from the list.
 */
#include "game/match/session/detrix_callbacks.h"

#include "game/match/session/detrix_runner.h"
#include "platform/engine/loop/frame_loop.h"
#include "platform/engine/system/debug.h"
#include "platform/lockstep/session/log.h"
#include "sim/systems/detrix_game.h"

namespace game {
namespace {

std::vector<Handle<DetrixCallbacks>>& registry() {
    // The reset hook is added once, on first use. The list is never deleted, so it stays valid
    // during static destruction.
    static auto& list = [&]() -> std::vector<Handle<DetrixCallbacks>>& {
        FrameLoop::onReset().add([] { registry().clear(); });
        return *new std::vector<Handle<DetrixCallbacks>>;
    }();
    return list;
}

/// Calls `call` on each registered component, newest first, on a copy of the list, since a call may change it.
template <class Call>
void forEachRegistered(Call&& call) {
    // A component disabled during the pass is still in the copy; one enabled during it waits for
    // the next callback.
    for (const auto& component : DetrixCallbacks::registered()) {
        if (!component) continue;
        // Caught inside the loop, so one throwing component does not keep the older ones from
        // being called.
        try {
            call(*component);
        } catch (const std::exception& error) {
            gameLog().exception(format("Callbacks of {0} threw", component->ToString()), error);
        }
    }
}

PolledInput pollLocalInput(std::int32_t player) {
    // Without an instance the poll still yields a default input, with a warning each time.
    if (const auto input = DetrixInput::Instance()) return input->PollInput(player);
    Debug::logWarning("No DetrixInput.Instance found.");
    return {};
}

} // namespace

// Enabling A, B, then C gives C, B, A.
std::vector<Handle<DetrixCallbacks>> DetrixCallbacks::registered() { return {registry().rbegin(), registry().rend()}; }

void DetrixCallbacks::onEnable() { registry().push_back(this); }

// Erases every entry for this component, and does nothing if a reset has already cleared the list.
void DetrixCallbacks::onDisable() { std::erase(registry(), Handle<DetrixCallbacks>(this)); }

std::shared_ptr<DetrixGameCallbacks> createDefaultDetrixGameCallbacks() {
    auto callbacks = std::make_shared<DetrixGameCallbacks>();
    // Raw pointers: the parts are disposed with the callbacks, and the game holds those.
    DetrixGameCallbacks* self = callbacks.get();

    // Ignores the first argument; only the player selects the input.
    self->PollInput = [](std::int32_t, std::int32_t player) { return pollLocalInput(player); };
    self->AddDisposableObject(Subscription([self] { self->PollInput = nullptr; }));

    self->OnGameStart = [](DetrixGame& game) { forEachRegistered([&](auto& c) { c.OnGameStart(game); }); };
    self->OnGameStartFromSnapshot = [](DetrixGame& game, std::int32_t frame) {
        forEachRegistered([&](auto& c) { c.OnGameStartFromSnapshot(game, frame); });
    };
    self->OnGameDestroyed = [](DetrixGame& game) { forEachRegistered([&](auto& c) { c.OnGameDestroyed(game); }); };
    self->OnUpdateView = [](DetrixGame& game) { forEachRegistered([&](auto& c) { c.OnUpdateView(game); }); };
    self->OnSimulateFinished = [](DetrixGame& game, const Frame& frame) {
        forEachRegistered([&](auto& c) { c.OnSimulateFinished(game, frame); });
    };
    self->OnChecksumError = [](DetrixGame& game, const ChecksumError& error, std::span<const Frame* const> frames) {
        forEachRegistered([&](auto& c) { c.OnChecksumError(game, error, frames); });
    };
    self->AddDisposableObject(Subscription([self] {
        self->OnGameStart = nullptr;
        self->OnGameStartFromSnapshot = nullptr;
        self->OnUpdateView = nullptr;
        self->OnSimulateFinished = nullptr;
        self->OnChecksumError = nullptr;
    }));
    return callbacks;
}

} // namespace game
