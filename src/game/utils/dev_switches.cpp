/*
 * Holds the debug switches in one shared record and hands out references into it, so whoever
 * writes a switch and whoever reads it through the same function work on one value.
 */
#include "game/utils/dev_switches.h"

#include "toolkit/prefs/pref_val_storage.h"
#include "toolkit/runtime.h"

namespace game {
namespace {

struct Switches {
    RxRef<bool> detrixStats{false}, playerUI{true}, gameUI{true}, inputUI{true}, viewUpdate{true}, mainCamera{true},
        easing{true};
    // The one switch read from the player's preferences; false is its default there. The others
    // begin with the values written above.
    PrefVal<bool> gameStats = PrefValStorage::player().boolean("show-game-stats", false);
};

const Switches& switches() { return untilReset<Switches>(); }

} // namespace

const RxRef<bool>& DisplaySwitches::showDetrixStats() { return switches().detrixStats; }
const RxRef<bool>& DisplaySwitches::showPlayerUI() { return switches().playerUI; }
const RxRef<bool>& DisplaySwitches::showGameUI() { return switches().gameUI; }
const RxRef<bool>& DisplaySwitches::showInputUI() { return switches().inputUI; }
const RxRef<bool>& DisplaySwitches::showGameStats() { return switches().gameStats; }

const RxRef<bool>& RenderingSwitches::runGameControllerDtxUpdate() { return switches().viewUpdate; }
const RxRef<bool>& RenderingSwitches::enableMainCamera() { return switches().mainCamera; }
const RxRef<bool>& RenderingSwitches::easeClearOfControls() { return switches().easing; }

} // namespace game
