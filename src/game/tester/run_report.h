#pragma once

#include "game/base.h"
#include "sim/data/match/match_results.h"
#include "sim/state/fwd.h"

namespace game::RunReport {

/// Whether the run prints each match's results: `--matches`, or `--frames`, which plays one match.
bool printsResults();

/// A match of this map begins to load; its results are now due.
void matchStarted(std::string map);
/// Prints the finished match's results, once, when the run prints results.
void matchFinished(const Frame& f, const MatchResults& results);
/// Prints the results of the match under way, marked unfinished, when the program quits before it ends. Installed once.
void printUnfinishedAtQuit();

/// A run that went wrong exits with a nonzero status.
bool& failed();
/// Marks the run failed; a run that nobody watches also quits, a few frames later.
void fail();

} // namespace game::RunReport
