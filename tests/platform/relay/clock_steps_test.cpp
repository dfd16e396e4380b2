#include <limits>

#include <enet/enet.h>
#include <gmock/gmock.h>

#include "platform/relay/server/server_thread.h"
#include "platform/relay/support/lossy_proxy.h"
#include "platform/relay/support/test_player.h"
#include "wall_clock/wall_clock_step.h"

// The time of day steps, as a time service, `date -s` or a virtual machine resumed steps it: connections are timed by
// the steady clock, which runs on.

namespace corvex::test {
namespace {

using lockstep::DeterministicGameMode;
using lockstep::test::agreedTicks;
using lockstep::test::argsFor;
using std::chrono::seconds;

/// Each way, and each farther than the silence limit and the library's longest timeout.
constexpr std::array steps{seconds(2), seconds(-2), seconds(30), seconds(-30), seconds(600), seconds(-600)};
/// Losses, so that messages are sent again after each step.
constexpr lockstep::LinkConditions lossyLine{.delaySeconds = 0.01, .loss = 0.05};

/// Two players in one match at a relay inside this process, each over a lossy line of its own.
struct PairOnALossyLine {
    PairOnALossyLine() {
        const auto args = argsFor(DeterministicGameMode::Multiplayer, 2);
        for (int number = 0; number < 2; ++number) {
            auto& proxy = proxies.emplace_back(server.endpoint(), proxies.size(), lossyLine);
            crowd.enter(crowd.connect({proxy.endpoint()}, std::to_string(number)), "match").play(args);
        }
    }

    const RelayServerThread server{{.bind = {"127.0.0.1", 0}, .arbiter = {.startDelay = 0.2, .absentAfter = 1}}};
    std::deque<LossyProxy> proxies;
    Crowd crowd{.alsoUpdate = [this] {
        for (auto& proxy : proxies) proxy.update();
    }};
};

TEST(ClockSteps, APairPlaysOnOverALossyLineWhileTheTimeOfDayStepsEitherWay) {
    // The relay, its clients and their games share this process's clock.
    PairOnALossyLine pair;
    auto& crowd = pair.crowd;
    auto& first = crowd.players[0];
    auto& second = crowd.players[1];
    const auto bothPast = [&](std::int32_t tick) {
        return first.match->verifiedTick() >= tick && second.match->verifiedTick() >= tick;
    };
    const auto present = [&](const TestPlayer& player) {
        const auto* frame = player.match->session.verifiedFrame();
        return std::ranges::none_of(player.match->session.localPlayers(), [&](int slot) {
            return hasFlag(frame->inputFlags(slot), lockstep::InputFlags::PlayerNotPresent);
        });
    };
    std::int32_t until = 20;
    crowd.runUntil([&] { return bothPast(until); });

    for (const auto step : steps) {
        support::stepWallClock(step);
        // Past the relay's look for silence, the library's resends and its timeouts; each side's inputs still come.
        until = std::max(first.match->verifiedTick(), second.match->verifiedTick()) + 40;
        crowd.runUntil([&] { return bothPast(until) || first.lastNews() != "room" || second.lastNews() != "room"; });
        const auto after = format("after a step of {0} s", step.count());
        ASSERT_EQ(first.lastNews(), "room") << after;
        ASSERT_EQ(second.lastNews(), "room") << after;
        EXPECT_TRUE(present(first) && present(second)) << after;
    }
    EXPECT_GE(agreedTicks(*first.match, *second.match), until);
    EXPECT_THAT(first.match->game.errors, testing::IsEmpty());
    EXPECT_THAT(second.match->game.errors, testing::IsEmpty());
}

/// The transport's clock, 32 bits of the steady clock's milliseconds, wraps every 49.7 days of a machine's uptime; here
/// it wraps a few seconds into a match over a lossy line, and the pair plays on past it.
TEST(ClockSteps, APairPlaysOnWhileTheTransportsClockWraps) {
    enet_time_set(std::numeric_limits<enet_uint32>::max() - 3000);
    PairOnALossyLine pair;
    auto& crowd = pair.crowd;
    auto& first = crowd.players[0];
    auto& second = crowd.players[1];
    crowd.runUntil([&] { return enet_time_get() < 1u << 31; });
    const auto until = std::max(first.match->verifiedTick(), second.match->verifiedTick()) + 60;
    crowd.runUntil([&] {
        return (first.match->verifiedTick() >= until && second.match->verifiedTick() >= until) ||
               first.lastNews() != "room" || second.lastNews() != "room";
    });
    EXPECT_EQ(first.lastNews(), "room");
    EXPECT_EQ(second.lastNews(), "room");
    EXPECT_GE(agreedTicks(*first.match, *second.match), until);
}

} // namespace
} // namespace corvex::test
