/*
 * Plays small matches through the shared StateTest fixture and checks the rules that characters
 * follow: scoring, weapons, abilities, forced movement, respawning and flags. A test sets up the
 * fixture's config, hero or weapons where the rule depends on them, calls start for a frame,
 * spawns characters and then calls the rule directly. Rules that depend on time are checked by
 * moving the clock with setClock to just before, at or after a limit. The expected numbers follow
 * from the values set in the same test, so changing a setting means reworking them.
 */
#include "sim/data/assets/ability_data.h"
#include "sim/state/state_test.h"

namespace detrix {
namespace {

using testing::ElementsAre;
using CharacterRules = StateTest;
using Reason = Character::SwitchToDefaultWeaponReason;

TEST_F(CharacterRules, KillsScoreByMode) {
    // The point values differ from one another, so a kill scored from the wrong mode or the wrong
    // field gives a number that cannot match by accident.
    config.bombingRun.points = {.kill = {1}, .killEnemyBombHolder = {2}, .suicideOrTeamKill = {-1}};
    config.captureTheFlag.points = {.kill = {3}, .suicideOrTeamKill = {-2}, .killEnemyFlagHolder = {4}};
    config.payload.points = {.kill = {5}, .killEnemyNearPayload = {6}, .suicideOrTeamKill = {-3}};
    config.harvest.points = {.kill = {7}, .suicideOrTeamKill = {-4}};
    config.teamDeathmatch.points.kill._2v2 = {8};
    config.conquest = {.kill = {9}, .suicideOrTeamKill = {-5}};
    BombingRunSettings bombingRun;
    // Sharing one item name makes whoever holds the rifle count as the bomb holder, which the
    // objective kill in BombingRun relies on.
    bombingRun.ballItem = rifle.item = "ball";
    extras.kestrumConfigureable.gameModes.bombingRun = some(bombingRun);

    const struct {
        GameMode mode;
        // Modes without a bonus for an objective kill repeat the plain kill value. Team deathmatch
        // sets no penalty and deathmatch sets no points, so zeros are expected there.
        int kill, objectiveKill, teamKill;
    } cases[] = {{GameMode::BombingRun, 1, 2, -1}, {GameMode::CaptureTheFlag, 3, 4, -2}, {GameMode::Payload, 5, 6, -3},
                 {GameMode::Harvest, 7, 7, -4},    {GameMode::TeamDeathmatch, 8, 8, 0},  {GameMode::Conquest, 9, 9, -5},
                 {GameMode::Deathmatch, 0, 0, 0}};
    for (const auto& expected : cases) {
        SCOPED_TRACE(toText(expected.mode));
        Frame& f = start(expected.mode);
        Character& killer = spawn(1, Team::A);
        Character& enemy = spawn(3, Team::B, {9, 0});
        const auto pointsFor = [&](const Character& victim) {
            killer.killedCharacter(f, victim);
            // Taking the score and zeroing it in one step makes the result the points of this kill
            // alone, not a running sum.
            return std::exchange(killer.stats(f).score, 0);
        };
        f.CreateAnchorableBody();
        EXPECT_EQ(pointsFor(enemy), expected.kill);
        EXPECT_EQ(pointsFor(spawn(2, Team::A)), expected.teamKill);

        // The objective conditions are set together and the mode picks the one that matters: the
        // held ball, the carried flag, or the position, which moves from nine units away to the
        // origin. In Payload the same victim is therefore worth 5 before and 6 after.
        enemy.inventory.ranged.weapon = &rifle;
        f.Global().teamAFlagOwner = enemy.entityRef();
        enemy.transform2D.position = {};
        EXPECT_EQ(pointsFor(enemy), expected.objectiveKill);
        // Three characters were killed, but the teammate does not count as a kill, even in
        // deathmatch.
        EXPECT_EQ(killer.stats(f).kills, 2);
    }
}

TEST_F(CharacterRules, AComboLastsUpToItsTimeout) {
    Frame& f = start(GameMode::Deathmatch);
    Character& killer = spawn(1);
    const Character& victim = spawn(2);
    killer.lastKillFrame = neverFrame;
    // A gap of 240 frames (10 to 250) still extends the combo, while 241 (250 to 491) starts again
    // at 1.
    for (const auto& [clock, combo] : {std::pair(10, 1), std::pair(250, 2), std::pair(491, 1)}) {
        setClock(clock);
        killer.killedCharacter(f, victim);
        // Killing oneself must leave the counter alone; if it counted, the first round would read
        // 2.
        killer.killedCharacter(f, killer);
        EXPECT_EQ(killer.killsComboCounter, combo);
    }
}

TEST_F(CharacterRules, FallingBackToTheDefaultWeapon) {
    pistol.switchCooldown.time = Duration(30);
    Frame& f = start();
    Character& character = spawn(1);
    const auto eventsOf = [&](Reason reason) {
        // Starts from an empty event list, so that a second call does not report the events of the
        // first.
        f.Reset();
        character.inventory.ranged = {.weapon = &rifle, .ammoInClip = 3};
        EXPECT_TRUE(character.canDropWeapon(f));
        character.switchToDefaultWeapon(f, reason);
        std::vector<std::string> texts;
        for (int32_t i = 0; i < f.Events().size(); ++i) {
            // The cast gives null for an event of another kind, which is written as "wait" so that
            // the order of the list can still be checked.
            const auto* event = f.Events()[i].as<EventCharacterWeaponEvent>();
            texts.push_back(event ? format("{0} {1}", event->type, event->weapon->guid) : "wait");
        }
        return texts;
    };
    EXPECT_THAT(eventsOf(Reason::OutOfAmmo), ElementsAre("OutOfAmmo rifle", "wait", "PickedUp pistol"));
    // Dropping the bomb reports neither the lost weapon nor the pistol picked up, yet the switch
    // still happens, as the checks below show.
    EXPECT_THAT(eventsOf(Reason::BombDropped), ElementsAre("wait"));
    EXPECT_TRUE(character.hasDefaultWeapon(f));
    EXPECT_EQ(character.inventory.ranged.ammoInClip, 0);
    // The switch happens at frame 0, so the pistol's cooldown of 30 ends at frame 30.
    EXPECT_EQ(character.waitState->endsAt, 30);
}

TEST_F(CharacterRules, StunsAndForcedDirectionsOverrideTheInput) {
    Frame& f = start();
    Character& character = spawn(1);
    const auto result = [&](MovementType wanted) {
        Input input;
        input.setMovementType(wanted);
        return character.movementType(f, input);
    };
    // Both effects are given frame 10 but treat it differently: the shock is already over at 10,
    // while the forced direction still holds.
    character.shockEffectData.shockedUntilFrame = 10;
    character.forceDirectionEndsAt = 10;
    character.directionForcedRight = true;
    setClock(8);
    EXPECT_EQ(result(MovementType::Right), MovementType::Still);
    setClock(10);
    EXPECT_EQ(result(MovementType::Right), MovementType::Right);
    // Input against the forced direction turns into facing that way without moving; it is not
    // replaced by a walk to the right.
    EXPECT_EQ(result(MovementType::Left), MovementType::FaceRight);
    setClock(12);
    EXPECT_EQ(result(MovementType::Left), MovementType::Left);
}

TEST_F(CharacterRules, TheBarrelMirrorsWithTheFacing) {
    hero.standing = {.gunYOffset = 1, .gunXOffset = 2};
    pistol.barrelOffset = {1, 0};
    start();
    Character& character = spawn(1, None, {10, 0});
    EXPECT_EQ(character.barrel(0), FPVector2(7, 1));
    // The gun offset and the barrel turn together around a point 1 above the character: 2 + 1 = 3
    // along the aim, so aiming straight up gives y = 1 + 3 = 4. At angle 0 the same 3 is taken
    // from x while facing left (10 - 3 = 7) and added while facing right (13).
    EXPECT_EQ(character.barrel(FP::piOver2), FPVector2(10, 4));
    character.isFacingRight = true;
    EXPECT_EQ(character.barrel(0), FPVector2(13, 1));
}

TEST_F(CharacterRules, KillsShortenATeleportsCooldownDownToNothing) {
    hero.ability = "teleport";
    Frame& f = start();
    Character& character = spawn(1);
    // The test owns its assets and may change them in place.
    auto& teleport = const_cast<CharacterAbility&>(*character.data->ability);
    setClock(100);
    // Fractions of a step are dropped: 601 x 0.75 and 601 x 0.5 last 450 and 300.
    for (const auto& [cooldown, kills, readyAt] :
         {std::tuple(600, 0, 700), std::tuple(600, 1, 550), std::tuple(601, 1, 550), std::tuple(601, 2, 400),
          std::tuple(600, 5, 100)}) {
        // A kill takes a quarter off the cooldown, counted from clock 100: 600 with one kill
        // leaves 450, ready at 550. Five kills would give a negative time, which is held at zero,
        // so the ability is ready at 100.
        teleport._cooldown = Duration(cooldown);
        // The state is rebuilt for each case, which also replaces the end mark left by the last
        // one; the kills must be set after this.
        character.ability = CharacterAbilityState(true, 200);
        character.ability.assassinKills = kills;
        character.deactivateAbility(f);
        EXPECT_EQ(character.ability.endMarkFrame, readyAt);
    }
    EXPECT_TRUE(character.canUseAbility(f));
}

TEST_F(CharacterRules, ADashEndsAtItsMarkRoundedToAStep) {
    hero.ability = "dash";
    Frame& f = start();
    Character& character = spawn(1);
    // Dashing needs the ability to be active, so it is refused until the state below is set.
    EXPECT_FALSE(character.canDash(f));
    character.ability = CharacterAbilityState(true, 100);
    character.ability.startDash(f, FPVector2::right, 5, {});
    for (const int clock : {2, 4}) {
        setClock(clock);
        // The dash has ended by clock 4, and a new one is allowed at that same clock because the
        // ability itself runs on.
        EXPECT_EQ(character.isDashing(f) != nullptr, clock == 2);
        EXPECT_EQ(character.canDash(f) != nullptr, clock == 4);
    }
}

TEST_F(CharacterRules, GhostsMoveWithTheirHost) {
    Frame& f = start();
    const Character& host = spawn(1);
    const Character& nextHost = spawn(2);
    spawn(3).ability = CharacterAbilityState(true, 100, host.entityRef());
    // A mob cannot be a host. The failed call must leave the ghost where it was, since the next
    // line still has to find it in the first host.
    EXPECT_THROW(host.setNewHostForGhostsInside(f, f.CreateMob()->entityRef()), InvalidCastException);
    host.setNewHostForGhostsInside(f, nextHost.entityRef());
    EXPECT_FALSE(host.hasGhostsInside(f));
    EXPECT_TRUE(nextHost.hasGhostsInside(f));
}

TEST_F(CharacterRules, PickingUpNeedsStayingSlowOnOneItem) {
    config.items.pickUpTime = Duration(5);
    config.items.pickUpVelocityUnder = 1;
    Frame& f = start();
    Character& character = spawn(1);
    PickingUpWeapon& pickUp = character.inventory.pickingUpWeapon;
    const auto touch = [&](int32_t clock, int32_t item, FP speed) {
        setClock(clock);
        character.dynamicBody.velocity.x = speed;
        pickUp.registerTouchingItem(f, character, {item, 2});
        return pickUp.shouldPickUp(f);
    };
    // The first touch starts the wait. Changing to item 1 at clock 6 restarts it, although 6
    // frames have passed.
    EXPECT_FALSE(touch(0, 0, 0));
    EXPECT_FALSE(touch(6, 1, 0));
    // Speed counts without its sign: -2 is too fast and restarts the wait at 12. A speed of
    // exactly 1 is accepted, so 16 is too early (4 of 5 frames) and 18 is enough.
    EXPECT_FALSE(touch(12, 1, -2));
    EXPECT_FALSE(touch(16, 1, 1));
    EXPECT_TRUE(touch(18, 1, 1));
}

TEST_F(CharacterRules, ATeamWinsOnlyWhileItLeadsInATeamMode) {
    Frame& f = start();
    const Character& a = spawn(1, Team::A);
    const Character& b = spawn(3, Team::B);
    const Character& teamless = spawn(2);
    struct Case {
        int16_t teamA, teamB;
        bool aWins, bWins;
    };
    // A tie wins for nobody, so the lead must be strict.
    for (const Case& c : {Case{1, 0, true, false}, Case{0, 1, false, true}, Case{2, 2, false, false}}) {
        f.Global().teamAScore = c.teamA;
        f.Global().teamBScore = c.teamB;
        EXPECT_EQ(a.isWinning(f), c.aWins) << c.teamA << ":" << c.teamB;
        EXPECT_EQ(b.isWinning(f), c.bWins) << c.teamA << ":" << c.teamB;
        EXPECT_EQ(teamless.isWinning(f), c.bWins) << "a character without a team reads team B's score";
    }

    Frame& alone = start(GameMode::Deathmatch);
    const Character& loner = spawn(1);
    // Without a team the character would read team B's score, so this lead would make it a winner
    // if the mode were not checked first.
    alone.Global().teamBScore = 3;
    EXPECT_FALSE(loner.isWinning(alone));
}

TEST_F(CharacterRules, OnlyTheDeadWaitToRespawnAndTheWaitRunsPastZero) {
    extras.kestrumConfigureable.gameModes.teamDeathMatch =
        some(TeamDeathMatchSettings{{.playerRespawnTime = Duration(60)}});
    Frame& f = start();
    Character& character = spawn(1);
    const int32_t wait = 60;
    setClock(100);
    for (const SpawnState state : {SpawnState::Alive, SpawnState::Spawning}) {
        character.spawnState = state;
        EXPECT_EQ(character.respawnTimeLeft(f), None) << toText(state);
    }
    character.spawnState = SpawnState::Dead;
    character.diedInFrame = 90;
    // Ten of the 60 frames have passed since the death at 90, which leaves 50.
    EXPECT_EQ(character.respawnTimeLeft(f), some(wait - 10));
    setClock(90 + wait + 4);
    // The time left is not held at zero, so callers must treat a negative value as a wait that is
    // over.
    EXPECT_EQ(character.respawnTimeLeft(f), some(-4));
}

TEST_F(CharacterRules, TheHeadStartsAtItsOwnHeight) {
    hero.standing.height = 1;
    hero.standing.headHeight = 0.25_fp;
    start();
    const Character& character = spawn(1, None, {0, 10});
    // The top is at 10 + 1 = 11 and the head takes the upper 0.25, so it starts at 10.75
    // inclusive; the smallest step below already misses.
    EXPECT_TRUE(character.headHit(10.75_fp));
    EXPECT_FALSE(character.headHit(10.75_fp - FP::fromRaw(1)));
}

TEST_F(CharacterRules, EitherTeamsFlagIsCarriedAndAGhostCannotDropItsWeapon) {
    Frame& f = start(GameMode::CaptureTheFlag);
    Character& character = spawn(1, Team::A);
    const Character& host = spawn(2, Team::A);
    EXPECT_FALSE(character.hasCtfFlag(f));
    // Carrying the flag of one's own team counts as well. The owner is cleared after each pass so
    // that one flag cannot stand in for the other.
    for (EntityRefCharacter* owner : {&f.Global().teamAFlagOwner, &f.Global().teamBFlagOwner}) {
        *owner = character.entityRef();
        EXPECT_TRUE(character.hasCtfFlag(f));
        *owner = {};
    }

    character.inventory.ranged.weapon = &rifle;
    // Shows that the weapon can be dropped at first, so the later refusal can come only from being
    // inside the host.
    EXPECT_TRUE(character.canDropWeapon(f));
    character.ability.insideOfCharacter = host.entityRef();
    EXPECT_FALSE(character.canDropWeapon(f)) << "inside another character";
}

TEST_F(CharacterRules, ABotTakesOverFromAnAbsentPlayer) {
    Frame& f = start();
    Character& character = spawn(1);
    EXPECT_TRUE(character.isAiControlled(f));
    character.type.assignPlayer(0);
    EXPECT_FALSE(character.isAiControlled(f));
    // The flag on the player's input is enough to hand over control; the character stays assigned
    // to player 0.
    beginTick(1, true, {{0, {}}}, InputFlags::PlayerNotPresent);
    EXPECT_TRUE(character.isAiControlled(f));
    EXPECT_EQ(f.debugPlayerCounts(), "[conn: 2, max: 3]");
}

} // namespace
} // namespace detrix
