/*
 * Prints a match's results as JSON on standard output and keeps the flag of a failed run. A call
 * to matchStarted arms one shared record; the end of the match or the quit handler, whichever
 * comes first, prints from it and disarms it.
 */
#include "game/tester/run_report.h"

#include <iostream>

#include "game/match/session/detrix_stats.h"
#include "game/tester/map_loading_tester.h"
#include "game/tester/match_report.h"
#include "platform/engine/system/application.h"
#include "sim/state/frame.h"
#include "toolkit/async/async.h"

namespace game::RunReport {
namespace {

struct Due {
    std::string map;
    // True at first, so quitting before a match has started prints nothing.
    bool printed = true;
};

Due& due() {
    static auto& match = *new Due;
    return match;
}

void print(const Frame& f, const MatchResults& results, bool finished) {
    Due& match = due();
    if (match.printed || !printsResults()) return;
    // Marked before the output, so a quit after the match's end does not print it again.
    match.printed = true;
    std::cout << matchReportJson(match.map, f, results, finished) << std::endl;
}

} // namespace

bool printsResults() { return MapLoadingTester::matchesBeforeQuit() > 0; }

// Replaces the record whole: results still due for an earlier match are dropped.
void matchStarted(std::string map) { due() = {std::move(map), false}; }

void matchFinished(const Frame& f, const MatchResults& results) { print(f, results, true); }

void printUnfinishedAtQuit() {
    static const bool installed = [] {
        Application::onQuit().add([] {
            if (due().printed) return;
            if (const Frame* frame = QELDetrixGame::currentFrame()) {
                print(*frame, frame->createMatchResults().first, false);
            }
        });
        return true;
    }();
    (void)installed;
}

bool& failed() {
    static bool failed = false;
    return failed;
}

void fail() {
    failed() = true;
    // A few frames, so that the screen shows why.
    if (MapLoadingTester::unattended()) (void)vrk::ASync::AfterXFrames(3, [] { Application::quit(); });
}

} // namespace game::RunReport
