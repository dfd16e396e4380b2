/*
 * Gives the game's systems a shared random generator and a hook that runs once a match.
 */
#include "sim/systems/game_system_base.h"

#include "sim/state/frame.h"

namespace detrix {

void GameSystemBase::OnInit(Frame& f) { rng(f) = f.RNG(); }

void GameSystemBase::OnEnabled(Frame& f) {
    // The bit lives in the frame, so a rollback past the first enabling lets the hook run again.
    if (f.Global().systemFirstOnEnabledRan.IsSet(RuntimeIndex())) return;
    FirstOnEnable(f);
    f.Global().systemFirstOnEnabledRan.Set(RuntimeIndex());
}

RNGSession& GameSystemBase::rng(Frame& f) { return f.Global().rngGameMode; }

} // namespace detrix
