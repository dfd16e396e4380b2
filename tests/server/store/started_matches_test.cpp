#include "server/store/started_matches.h"

#include <gtest/gtest.h>

#include "server/store/accounts.h"
#include "server/store/database.h"
#include "server/support/server_fixture.h"

namespace server::testing {
namespace {

/// A start of `userId`'s at `startedOn` on the wall clock and, where `boot` is named, at `ms` of that boot.
StartedMatch startOf(const std::string& userId, std::string nonceHash, std::int64_t startedOn, std::string boot = {},
                     std::int64_t ms = 0) {
    StartedMatch start{userId, std::move(nonceHash), startedOn, JsonObject{}, false};
    if (!boot.empty()) start.steadyStart = some(SteadyMoment{std::move(boot), ms});
    return start;
}

/// A match credited between 1000 and 1008 s on the wall clock, on the boot "first" from 0 to 8000 ms where it started
/// in one; then whether a match of each case overlaps it. The wall clock stepped between two starts of one boot moves
/// the one's seconds against the other's, not their milliseconds of the boot.
TEST(StartedMatches, MatchesOfOneBootOverlapOnItsClockAndOthersOnTheWallClock) {
    const struct {
        const char* what;
        bool creditedInRun;
        StartedMatch start;
        std::int64_t playedUntil;
        Option<std::int64_t> playedUntilBootMs;
        bool overlaps;
    } cases[] = {
        {"after it on one boot, the wall clock stepped back 5 s", true, startOf("", "b", 1004, "first", 9000), 1012,
         some<std::int64_t>(17000), false},
        {"after it on one boot, the wall clock stepped back 600 s", true, startOf("", "b", 409, "first", 9000), 417,
         some<std::int64_t>(17000), false},
        {"alongside it on one boot, the wall clock stepped on 600 s", true, startOf("", "b", 1604, "first", 4000), 1612,
         some<std::int64_t>(12000), true},
        {"alongside it on one boot, with no step", true, startOf("", "b", 1004, "first", 4000), 1012,
         some<std::int64_t>(12000), true},
        {"of another boot, alongside on the wall clock", true, startOf("", "b", 1004, "second", 4000), 1012, None,
         true},
        {"of another boot, after it on the wall clock", true, startOf("", "b", 1008, "second", 0), 1016, None, false},
        {"of a server that kept no moment of its boot, alongside on the wall clock", true, startOf("", "b", 1004), 1012,
         None, true},
        {"on one boot, beside one credited by a server that kept none", false, startOf("", "b", 1004, "first", 9000),
         1012, some<std::int64_t>(17000), true},
    };
    for (const auto& c : cases) {
        DataDir folder;
        std::filesystem::create_directories(folder.path());
        Database database(folder.path() / "stravelle.sqlite");
        Accounts accounts(database);
        StartedMatches matches(database);
        const std::string user = accounts.create(PlayerState{}, 1000);
        const StartedMatch credited = c.creditedInRun ? startOf(user, "a", 1000, "first", 0) : startOf(user, "a", 1000);
        matches.record(credited);
        matches.markCredited(user, "a", 1008, c.creditedInRun ? some<std::int64_t>(8000) : None);
        StartedMatch start = c.start;
        start.userId = user;
        matches.record(start);
        EXPECT_EQ(matches.overlapsCredited(start, c.playedUntil, c.playedUntilBootMs), c.overlaps) << c.what;
        // What was kept of the boot reads back as it was recorded.
        const auto found = matches.find(user, "b");
        ASSERT_TRUE(found) << c.what;
        EXPECT_EQ(found.unsafeGet().steadyStart.isSome(), start.steadyStart.isSome()) << c.what;
        if (start.steadyStart) {
            EXPECT_EQ(found.unsafeGet().steadyStart.unsafeGet().boot, start.steadyStart.unsafeGet().boot) << c.what;
            EXPECT_EQ(found.unsafeGet().steadyStart.unsafeGet().ms, start.steadyStart.unsafeGet().ms) << c.what;
        }
    }
}

} // namespace
} // namespace server::testing
