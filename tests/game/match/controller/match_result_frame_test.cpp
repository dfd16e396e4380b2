/*
 * Checks how headsThePlayers judges the local player in a match without teams: more kills win,
 * deaths decide between equal kills, and points change nothing. The fixture runs a local match
 * until three characters exist, then writes figures straight into the verified frame. No step runs
 * between a write and its check, so the simulation cannot change them.
 */
#include "game/match/controller/game_controller.h"
#include "game/match/session/session_fixture.h"
#include "sim/state/entities/character.h"

namespace game {
namespace {

/// A local match without teams, whose frame the test writes the players' figures into.
class HeadsThePlayersTest : public SessionTest {
protected:
    void SetUp() override {
        ASSERT_EQ(firstMode(), GameMode::Deathmatch);
        ASSERT_TRUE(stepUntilCharacters(3));
        auto& f = const_cast<Frame&>(*verified());
        for (Character& c : f.GetAllCharacters()) {
            // Cleared figures keep the third character from leading; `other` ends up as the last
            // character that is not the local player's.
            c.stats(f) = PlayerStats();
            (c.getPlayerData(f) && c.getPlayerData(f)->userId == me ? mine : other) = &c;
        }
        ASSERT_TRUE(mine && other);
    }

    void set(Character* c, std::int16_t kills, std::uint16_t deaths, std::int64_t score) {
        auto& stats = c->stats(frame());
        stats.kills = kills;
        stats.deaths = deaths;
        stats.score = FP(score);
    }
    static Frame& frame() { return const_cast<Frame&>(*verified()); }

    DetrixSession session{localMatch(None, 2), nullptr};
    Character* mine = nullptr;
    Character* other = nullptr;
};

TEST_F(HeadsThePlayersTest, KillsThenDeathsDecideAndPointsCountForNothing) {
    set(mine, 3, 0, 0);
    set(other, 2, 0, 50);
    EXPECT_TRUE(headsThePlayers(frame(), me)) << "more kills, fewer points";
    set(mine, 2, 1, 50);
    set(other, 2, 0, 0);
    EXPECT_FALSE(headsThePlayers(frame(), me)) << "equal kills, more deaths";
    set(mine, 2, 0, 0);
    set(other, 2, 1, 0);
    EXPECT_TRUE(headsThePlayers(frame(), me));
    EXPECT_FALSE(headsThePlayers(frame(), QGuid::fromName("nobody")));
}

} // namespace
} // namespace game
