#pragma once

#include "sim/support/scenario.h"

namespace detrix {

/// A flat arena that supports all nine modes. Team A's base is at x = -20 and team B's at x = 20: each has its gate,
/// its flag, an outpost and an end of the cart's track. The ball, the tokens and the cart appear at x = 0. Mobs appear
/// at x = 30, and the core is at x = 26. The tutorial's steps end at x = 4, 8 and 12, and the tutorial itself at x
/// = 16.
class ModeScenario : public Scenario {
protected:
    ModeScenario();

    /// Lets the character walk to `x` and stop there.
    void walkTo(int who, FP x);
    /// The shooter fires to the side it faces until the victim is dead.
    void shootDead(int shooter, int victim);
    /// Without credit to anyone, unless a killer is given.
    void kill(int victim, Option<int> killer = None);

    bool hasEnded() { return FrameExts::matchEnded(f()); }
    /// Fails unless the match has ended exactly once.
    EventMatchEnded ending();
    FP score(int who) { return character(who).stats(f()).score; }
    std::pair<int, int> teamScores() { return {f().Global().teamAScore, f().Global().teamBScore}; }
    std::vector<TeamEventType> teamEvents();
    int32_t countItems(std::string_view type);

private:
    void addTutorial();
};

} // namespace detrix
