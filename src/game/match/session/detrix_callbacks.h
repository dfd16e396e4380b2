#pragma once

#include <span>

#include "game/base.h"
#include "platform/engine/scene/component.h"
#include "sim/systems/game_callbacks.h"

namespace game {

/// A component that hears the callbacks of every game started with the default callback set, for as long as it is
/// enabled. The most recently enabled hears first; one that throws is logged and the others still hear.
class DetrixCallbacks : public SceneComponent {
public:
    virtual void OnGameStart(DetrixGame& /*game*/) {}
    virtual void OnGameStartFromSnapshot(DetrixGame& /*game*/, std::int32_t /*frameNumber*/) {}
    virtual void OnGameDestroyed(DetrixGame& /*game*/) {}
    virtual void OnUpdateView(DetrixGame& /*game*/) {}
    virtual void OnSimulateFinished(DetrixGame& /*game*/, const Frame& /*frame*/) {}
    virtual void OnChecksumError(DetrixGame& /*game*/, const ChecksumError& /*error*/,
                                 std::span<const Frame* const> /*frames*/) {}

    /// The enabled ones, the most recently enabled first.
    static std::vector<Handle<DetrixCallbacks>> registered();

protected:
    /// An override must call these.
    void onEnable() override;
    void onDisable() override;
};

/// The callbacks with which a game is started unless it is given others: polls go to `DetrixInput::Instance()`, and
/// the game's news goes to every enabled `DetrixCallbacks`. Each part is disposed with the callbacks.
std::shared_ptr<DetrixGameCallbacks> createDefaultDetrixGameCallbacks();
} // namespace game
