/*
 * Checks what has to happen before a match begins: players send join data, then report that they
 * are ready, and the gate opens on the last report or on a timeout. The tests use create(), which
 * leaves the joining to them, and drive each player with join() and send(). The later ones cover
 * refused or repeated join data and the state of freshly spawned characters.
 */
#include "sim/support/scenario.h"
#include "sim/systems/commands.h"
#include "sim/systems/detrix_game.h"

namespace detrix {
namespace {

using testing::AllOf;
using testing::Contains;
using testing::Each;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::Not;

class StartGate : public Scenario {
protected:
    StartGate() {
        addFloor();
        addPlayer({-5, 0});
        addPlayer({5, 0}, Team::B);
    }

    void join(int32_t player, const RuntimePlayer& data) {
        // The step makes sure that the data has been handled on return.
        game().SendPlayerData(player, data);
        step();
    }
    // Counts ticks, which go up by one per step, unlike the game clock, which goes up by two.
    void stepTo(int32_t tick) { step(tick - f().Number()); }
};

TEST_F(StartGate, OpensInTheStepInWhichTheLastPlayerIsReady) {
    addBot({10, 0});
    create();
    join(0, joinData(0));
    join(1, joinData(1));
    stepTo(9);
    send(0, PerformanceStabilized());
    stepTo(13);
    EXPECT_TRUE(f().preGameStarted());
    EXPECT_FALSE(f().gameStarted());
    EXPECT_EQ(character(0).spawnState, SpawnState::Spawning);

    send(1, PerformanceStabilized());
    step();
    // The bot has sent nothing, so the gate waits for users only.
    EXPECT_TRUE(f().gameStarted());
    EXPECT_EQ(f().NumberGame(), 0);
    step();
    EXPECT_EQ(f().NumberGame(), 2);
    EXPECT_EQ(character(0).spawnState, SpawnState::Alive);
}

TEST_F(StartGate, ACommandBeforeTheJoinDataIsLostAndTheTimeoutCountsSteps) {
    // These are 20 steps and not 10, so the timeout does not run on the game clock.
    config.preMatchStart._maxTimeForPerformanceStabilization = Duration{20};
    create();
    for (const int who : {0, 1}) {
        // Sent too early on purpose. If these commands counted, the gate would be open after the
        // fourth step and not still closed at 19.
        send(who, PerformanceStabilized());
        step();
        join(who, joinData(who));
    }
    stepTo(19);
    EXPECT_FALSE(f().gameStarted());
    step();
    EXPECT_TRUE(f().gameStarted());
}

TEST_F(StartGate, BotsAloneStartAtOnce) {
    participants.clear();
    addBot();
    create();
    step(2);
    EXPECT_TRUE(f().gameStarted());
}

TEST_F(StartGate, RefusesBadJoinDataWithoutLoggingANonce) {
    rewind = false;
    create();
    join(0, joinData(0));
    // In turn: the nonce of player 0 again, an unknown user, a known user with someone else's
    // nonce, and a known user with an empty one.
    const std::pair<RuntimePlayer, std::string> refused[] = {
        {joinData(0), "Player 1 sent already used nonce"},
        {joinData(5), "Can't find user by " + toText(id(5)) + "!"},
        {{id(1), joinData(4).nonce}, "does not match server provided hash!\ncalculated="},
        {{id(1), Nonce()}, "Player 1 sent invalid nonce, invalidating!"},
    };
    for (const auto& [data, warning] : refused) {
        join(1, data);
        EXPECT_THAT(log.warnings().back(), HasSubstr(warning));
        EXPECT_FALSE(f().playerDataValidated(1));
        EXPECT_FALSE(character(1).type.isAssignedPlayer());
    }
    EXPECT_EQ(log.warnings().size(), std::size(refused));
    const auto hidesNonces = Each(AllOf(Not(HasSubstr("Nonce(ab")), Not(HasSubstr("Nonce(AB"))));
    EXPECT_THAT(log.warnings(), hidesNonces);
    // Each() also holds for an empty list, so the expected line proves that there was something to
    // look at.
    EXPECT_THAT(log.lines(LogSeverity::Info), AllOf(hidesNonces, Contains(HasSubstr("1 data set in frame 2"))));

    // Refusals do not lock a player out: the right data still works afterwards.
    join(1, joinData(1));
    EXPECT_TRUE(f().playerDataValidated(1));
}

TEST_F(StartGate, ANonceThatIsAbsentOnTheWireIsInvalid) {
    rewind = false;
    create();
    BitStream stream = BitStream::writer();
    QGuid user = id(0);
    Option<Bytes> absent;
    // Written by hand in the order of the join data, user first and then the nonce, because here
    // the nonce is missing altogether and not just empty.
    user.Serialize(stream);
    stream.Serialize(absent);
    session().sendPlayerData(0, stream.toBytes());
    step();
    EXPECT_THAT(log.warnings(), ElementsAre(HasSubstr("Player 0 sent invalid nonce")));
    EXPECT_FALSE(f().playerDataValidated(0));
}

TEST_F(StartGate, JoinDataSentTwiceRevokesValidationButKeepsTheSlot) {
    create();
    // Player 1 joins as user 0 and therefore steers character 0.
    join(1, joinData(0));
    EXPECT_THAT(log.warnings(), IsEmpty());
    join(1, joinData(0));
    EXPECT_THAT(log.warnings(), Contains(HasSubstr("Player 1 already sent player data")));
    EXPECT_EQ(f().GetPlayerData(1), nullptr);
    EXPECT_EQ(character(0).type.isAssignedPlayer(), some(1));

    controls(1).aim = 1;
    step();
    // The input still reaches the character although the player's data is gone.
    EXPECT_EQ(character(0).weaponRotation, config.maxAimAngle.radians);
}

TEST_F(StartGate, SpawnsTeamByTeamUsersFirst) {
    addBot({-8, 0}, Team::A);
    hero.armor._starting = 30;
    config.playerSpawnInvincibilityDuration = Duration{100};
    create(GameMode::TeamDeathmatch);
    // Team A comes first with its user and then its bot, so the bot gets place 1 ahead of team B's
    // user.
    EXPECT_EQ(character(0).EntityIndex(), 0);
    EXPECT_EQ(character(2).EntityIndex(), 1);
    EXPECT_EQ(character(1).EntityIndex(), 2);
    EXPECT_EQ(character(1).team, Team::B);
    EXPECT_EQ(character(1).spawnerIdx, 1);
    EXPECT_EQ(character(1).health.hp, 100);
    EXPECT_EQ(character(1).health.armor, 30);
    // The 100 extra frames count from the end of spawning and not from its start.
    EXPECT_EQ(character(1).invulnerabilityEndFrame, config.playerSpawnDuration + 100);
}

} // namespace
} // namespace detrix
