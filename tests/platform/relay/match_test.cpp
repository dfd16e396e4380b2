/*
 * Runs a relay server and eight clients, each behind its own lossy proxy, and checks that they
 * compute the same match. One client's line is cut until the master's verified frame marks its
 * slot absent. A ninth client then enters under the same name, asks the master for a snapshot by
 * event, starts from it and must get the old slot back. The proxies are updated through the
 * crowd's hook, so they advance while the crowd runs.
 */
#include <gmock/gmock.h>

#include "platform/relay/server/server_thread.h"
#include "platform/relay/support/lossy_proxy.h"
#include "platform/relay/support/test_player.h"

namespace corvex::test {
namespace {

using lockstep::DeterministicGameMode;
using lockstep::test::agreedTicks;
using lockstep::test::argsFor;

constexpr lockstep::LinkConditions badLine{.delaySeconds = 0.03, .jitterSeconds = 0.01, .loss = 0.1};
constexpr std::size_t snapshotSize = 200 * 1024;

TEST(Match, EightClientsOnABadLineAgreeWhileOneDropsAndRejoinsFromASnapshot) {
    const RelayServerThread server({.bind = {"127.0.0.1", 0}, .arbiter = {.startDelay = 0.2, .absentAfter = 1}});
    // Adding at a deque's end moves none of the proxies already in use, and the index follows the
    // order of entering.
    std::deque<LossyProxy> proxies;
    Crowd crowd{.alsoUpdate = [&] {
        for (auto& proxy : proxies) proxy.update();
    }};
    const auto enter = [&](int number) -> TestPlayer& {
        auto& proxy = proxies.emplace_back(server.endpoint(), proxies.size(), lockstep::LinkConditions{});
        auto& player = crowd.enter(crowd.connect({proxy.endpoint()}, std::to_string(number)), "match");
        // Connecting and entering use a clean line; delay and loss begin only here.
        proxy.setConditions(badLine);
        return player;
    };
    const auto play = [&](TestPlayer& player, lockstep::SessionArgs args) {
        player.play(std::move(args));
        player.match->game.snapshotSize = snapshotSize;
    };

    auto args = argsFor(DeterministicGameMode::Multiplayer, 8);
    for (int number = 0; number < 8; ++number) enter(number);
    for (auto& player : crowd.players) play(player, args);
    auto& master = crowd.players[0];
    auto& dropper = crowd.players[5];
    crowd.runUntil([&] { return dropper.match->verifiedTick() >= 20; });

    const int slot = dropper.match->session.localPlayers().at(0);
    const auto isAbsent = [&] {
        return master.match->verifiedTick() > 0 &&
               hasFlag(master.match->session.verifiedFrame()->inputFlags(slot), lockstep::InputFlags::PlayerNotPresent);
    };
    proxies[5].setConditions({.loss = 1});
    crowd.runUntil(isAbsent);

    auto& returner = enter(5);
    returner.client.raiseEvent(1, None, true, SendOptions::toMasterClient());
    crowd.runUntil([&] { return !master.events.empty(); });
    // Tick and frame are read with no crowd update between them, so the snapshot matches the tick
    // the returner starts from.
    args.initialFrame = master.match->verifiedTick();
    master.client.raiseEvent(2, some(master.match->session.verifiedFrame()->Serialize()), true,
                             SendOptions::toActors({master.events[0].sender}));
    crowd.runUntil([&] { return !returner.events.empty(); });
    args.frameData = returner.events[0].content.get();
    ASSERT_EQ(args.frameData.size(), snapshotSize);
    play(returner, args);
    crowd.runUntil([&] { return !isAbsent(); });

    const auto lastTick = master.match->verifiedTick() + 15;
    for (auto& player : crowd.players) {
        // The dropper's line stays cut, so it is not waited for.
        if (&player != &dropper) crowd.runUntil([&] { return player.match->verifiedTick() >= lastTick; });
    }
    EXPECT_THAT(returner.match->session.localPlayers(), testing::ElementsAre(slot));
    for (const auto& player : crowd.players) {
        // The returner has no ticks before its snapshot: with initialFrame 60 and lastTick 115 it
        // must agree on 55, the others on 115, and the dropper on the 20 it had verified before
        // the cut.
        const int expected = &player == &dropper ? 20 : &player == &returner ? lastTick - args.initialFrame : lastTick;
        EXPECT_GE(agreedTicks(*master.match, *player.match), expected);
        EXPECT_THAT(player.match->game.errors, testing::IsEmpty());
    }
}

} // namespace
} // namespace corvex::test
