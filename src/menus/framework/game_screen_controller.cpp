/*
 * Adds to the base controller a single slot for a chest-key animation. One call fills the slot,
 * and a later one takes the animation out and plays it, at most once.
 */
#include "menus/framework/game_screen_controller.h"

namespace menus {

// `log` goes to the base only; this class writes its own lines to the default log under its own
// scope.
GameScreenController::GameScreenController(ScreenPtr initialScreen, Handle<ScreenTransitions> transitions,
                                           std::function<bool()> userClickedBackHanded,
                                           IgnoreBackClicks ignoreBackPresses, ILog* log, Comparer comparer)
    : Base([](const ScreenPtr&) {}, std::move(initialScreen), SceneName("[Empty]"), std::move(userClickedBackHanded),
           std::move(ignoreBackPresses), log, std::move(comparer)),
      transitions(transitions),
      log_(ScopedLogExts::withScope(Log::d(), "GameScreenController")) {}

void GameScreenController::setPendingKeysToChestAnimation(const PendingKeysToChestAnimation& animation) {
    const auto& pending = maybePendingKeysToChestAnimation_.value();
    if (pending.isSome()) {
        log_.error(format("Already have pending keys animation {0}, but received other {1}, overriding!", pending.get(),
                          animation));
    }
    if (log_.isDebug()) log_.debug(format("{0}={1}", "pendingKeysToChestAnimation", animation));
    maybePendingKeysToChestAnimation_.setValue(Option<PendingKeysToChestAnimation>(animation));
}

void GameScreenController::playPendingAddKeysAnimation(
    const std::function<void(const PendingKeysToChestAnimation&)>& play) {
    // A copy, because the slot is emptied before the animation is used.
    const auto pending = maybePendingKeysToChestAnimation_.value();
    if (pending.isNone()) return;
    // Emptied before `play` runs, so an animation that `play` sets in turn is kept, and a nested
    // call does not play this one again.
    maybePendingKeysToChestAnimation_.setValue(None);
    play(pending.get());
}

} // namespace menus
