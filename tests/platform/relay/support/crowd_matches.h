#pragma once

#include <algorithm>
#include <deque>
#include <string>
#include <vector>

#include "core/text/format.h"
#include "platform/relay/support/issued_seats.h"
#include "platform/relay/support/lobby_flood.h"
#include "platform/relay/support/test_player.h"

namespace corvex::test {

/// Tries that the game makes to connect to its match's relay, each ended by a failure before the lobby.
constexpr int connectTries = 3;

/// How pairs play through a crowd.
struct CrowdPlay {
    /// Pairs that play one after the other, and the ticks that each plays.
    int matches = 3;
    std::int32_t ticks = 60;
    /// Whether each player has a home connection of its own, as two friends in their own homes do; else both share
    /// one.
    bool homesApart = false;
    /// The longest that a player may wait for the next tick once the match has begun, in seconds; none when 0. As
    /// long as the relay waits for a player before it counts it absent: a relay whose turn waited longer held
    /// every match up.
    double longestTickWait = 0;
};

/// A matched pair behind `vias` (one for both, or one each), which enter the lobby together, each asking for `room`
/// with its ticket as soon as it is there, and connecting again when it could not reach the lobby, as the game does:
/// both take their seats and play the ticks of `play` with neither absent, no tick longer in coming than it allows. A
/// place in the lobby that a player loses, or a seat refused, fails. Gives the pair.
inline std::vector<TestPlayer*> seatAndPlay(Crowd& crowd, const std::vector<Endpoint>& vias, const std::string& room,
                                            const SeatTickets& tickets, const CrowdPlay& play = {}) {
    std::vector<TestPlayer*> pair;
    for (const auto* name : {"alpha", "bravo"}) {
        auto& player = crowd.players.emplace_back(ClientSettings{vias.at(pair.size() % vias.size())});
        player.client.connectToRegion(CloudRegionCode::eu, "1.0", name);
        pair.push_back(&player);
    }
    std::vector<bool> asked(pair.size());
    std::vector<int> tries(pair.size(), 1);
    const auto failed = [](const TestPlayer* player) {
        return std::ranges::any_of(player->news, [](const auto& news) { return news != "lobby" && news != "room"; });
    };
    crowd.runUntil([&] {
        bool settled = true;
        for (std::size_t at = 0; at < pair.size(); ++at) {
            auto& player = *pair[at];
            auto& client = player.client;
            if (player.news.size() == 1 && player.lastNews().starts_with("failed: ") && tries[at] < connectTries) {
                ++tries[at];
                player.news.clear();
                client.connectToRegion(CloudRegionCode::eu, "1.0", client.localPlayer().nickname);
            }
            if (!asked[at] && client.state() == ClientState::InLobby)
                asked[at] =
                    client.joinOrCreateRoom(room, {}, tickets.issue(seatFor(room, client.localPlayer().nickname)));
            settled = settled && (failed(pair[at]) || (asked[at] && client.state() != ClientState::JoiningRoom));
        }
        return settled;
    });
    const auto args = lockstep::test::argsFor(lockstep::DeterministicGameMode::Multiplayer, 2);
    for (auto* player : pair) {
        EXPECT_TRUE(player->client.inRoom()) << room << " " << player->client.localPlayer().nickname << ": "
                                             << player->lastNews() << " " << player->refusal;
        if (!player->client.inRoom()) return pair;
        player->play(args);
    }
    // The wait of each for its next tick, from its first on.
    std::vector<std::int32_t> lastTick(pair.size());
    std::vector<double> lastTickAt(pair.size());
    double longestWait = 0;
    crowd.runUntil([&] {
        const double now = lockstep::realSeconds();
        for (std::size_t at = 0; at < pair.size(); ++at) {
            const std::int32_t tick = pair[at]->match->verifiedTick();
            if (lastTick[at] > 0) longestWait = std::max(longestWait, now - lastTickAt[at]);
            if (tick != lastTick[at]) lastTickAt[at] = now;
            lastTick[at] = tick;
        }
        return std::ranges::all_of(
            pair, [&](auto* player) { return player->match->verifiedTick() >= play.ticks || failed(player); });
    });
    if (play.longestTickWait > 0) {
        EXPECT_LT(longestWait, play.longestTickWait) << "seconds without a tick";
    }
    for (auto* player : pair) {
        EXPECT_FALSE(failed(player)) << player->lastNews();
        EXPECT_EQ(player->match->verified().players[0].absentTicks + player->match->verified().players[1].absentTicks,
                  0);
    }
    return pair;
}

inline std::vector<TestPlayer*> seatAndPlay(Crowd& crowd, const Endpoint& via, const std::string& room,
                                            const SeatTickets& tickets) {
    return seatAndPlay(crowd, std::vector<Endpoint>{via}, room, tickets);
}

/// A crowd of outsiders from 2,000 addresses of 250 networks at `relay`, one connection an address and each back the
/// moment it is let go, until the relay is full and lets them go for newcomers; then matched pairs in turn, each
/// behind home connections over a line of 25 ms each way, in a network of which the crowd holds addresses too, take
/// their seats and play, as `seatAndPlay`.
inline void playThroughACrowd(const Endpoint& relay, const SeatTickets& tickets, const CrowdPlay& play = {}) {
    std::vector<UdpSocket::Address> addresses;
    for (int network = 0; network < 250; ++network) {
        for (int host = 0; host < 8; ++host) {
            // The first network is the players' own, 127.0.0.0/24.
            addresses.push_back(UdpSocket::Address::of(
                {network == 0 ? format("127.0.0.{0}", host + 2) : format("127.1.{0}.{1}", network, host + 1), 0}));
        }
    }
    // Pressing on to the last match's end, at a tick of 1/60 s, or twice as long where the relay falls behind.
    AddressCrowd outsiders(relay, std::move(addresses), 50 + play.matches * play.ticks / 30.0);
    std::deque<LossyProxy> homes;
    for (std::uint32_t home = 0; home < (play.homesApart ? 2u : 1u); ++home)
        homes.emplace_back(relay, 7 + home, lockstep::LinkConditions{.delaySeconds = 0.025});
    std::vector<Endpoint> vias;
    for (const auto& home : homes) vias.push_back(home.endpoint());
    Crowd crowd{.alsoUpdate = [&] {
        for (auto& home : homes) home.update();
    }};
    crowd.runUntil([&] { return outsiders.letGo() >= 500; });

    for (int match = 0; match < play.matches; ++match) {
        const int letGoBefore = outsiders.letGo();
        const auto pair = seatAndPlay(crowd, vias, format("match {0}", match), tickets, play);
        ASSERT_FALSE(testing::Test::HasFailure()) << "match " << match;
        EXPECT_GT(outsiders.letGo(), letGoBefore) << "the crowd pressed on meanwhile";
        for (auto* player : pair) {
            player->match.reset();
            player->client.disconnect();
        }
    }
}

} // namespace corvex::test
