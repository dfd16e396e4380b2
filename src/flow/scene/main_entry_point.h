#pragma once

#include "flow/base.h"
#include "game/entry/main_entry_point.h"
#include "platform/engine/loop/signal.h"
#include "platform/engine/scene/component.h"
#include "reactive/trackers/disposable_tracker.h"

namespace flow {

/// The component that starts the main scene ("MainEntryPoint"): it logs in, builds the menu controller and drives it
/// every frame. The statics that outlive the scene are `game::MainEntryPoint`'s.
class MainEntryPoint final : public SceneComponent {
public:
    class Init;

    QEL_FIELDS()

    /// Raised once a frame while the component lives; the menu controller's `update` hangs on it.
    Signal<> updateEvent;
    /// Disposed with the component, and the menu controller with it.
    DisposableTracker& tracker();

    void update() override { updateEvent.emit(); }
    void onDestroy() override;

private:
    std::unique_ptr<DisposableTracker> tracker_;
};

} // namespace flow
