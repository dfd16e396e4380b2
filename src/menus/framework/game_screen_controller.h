#pragma once

#include "menus/framework/game_screen.h"
#include "progression/metagame/economy/counters.h"
#include "reactive/log/loggers.h"
#include "toolkit/screens/screen_controller.h"

namespace menus {

class ScreenTransitions;

/// Chest keys that the shown rewards moved, played on the side bar when the main screen shows again.
struct PendingKeysToChestAnimation {
    ChestKeys spinKeysGiven;
    ChestKeys poolKeysLost;
    QEL_RECORD(PendingKeysToChestAnimation, spinKeysGiven, poolKeysLost)
};

/// The menu's screen history. Navigation is the base controller's.
class GameScreenController final : public ScreenController<IUsableGameScreen, GameScreenType> {
public:
    using Base = ScreenController<IUsableGameScreen, GameScreenType>;

    GameScreenController(ScreenPtr initialScreen, Handle<ScreenTransitions> transitions,
                         std::function<bool()> userClickedBackHanded = nullptr,
                         IgnoreBackClicks ignoreBackPresses = nullptr, ILog* log = nullptr,
                         Comparer comparer = nullptr);

    RxVal<Option<PendingKeysToChestAnimation>> maybePendingKeysToChestAnimation() const {
        return maybePendingKeysToChestAnimation_;
    }
    /// Replaces one that is still pending, with an error line.
    void setPendingKeysToChestAnimation(const PendingKeysToChestAnimation& animation);
    /// Hands the pending animation to `play` and forgets it; nothing when none is pending.
    void playPendingAddKeysAnimation(const std::function<void(const PendingKeysToChestAnimation&)>& play);

    /// The full-screen shade, for screens that run a transition around their own changes.
    const Handle<ScreenTransitions> transitions;

private:
    ScopedLog log_;
    RxRef<Option<PendingKeysToChestAnimation>> maybePendingKeysToChestAnimation_{None};
};

} // namespace menus
