/*
 * Tests the decisions and actions that a bot's state machine is built from, and the blackboard
 * through which they pass values to each other. Each test adds its assets as text, starts a duel,
 * then runs decisions and actions by name for one of the two characters and checks the answer or
 * the board. The settings name the board keys, so one asset's output becomes another's input when
 * both name the same key. Assets have to be added, and the participants' weapons set, before the
 * duel starts.
 */
#include <map>
#include <set>

#include "sim/bots/blackboard/actions.h"
#include "sim/bots/blackboard/decisions.h"
#include "sim/data/assets.h"
#include "sim/systems/combat/duel.h"
#include "sim/systems/items/item_system.h"

namespace detrix {
namespace {

// Each call makes a new Blackboard for the current frame and character. Values that last from one
// call to the next therefore live with the character and not in the Blackboard object.
class Blackboards : public Duel {
protected:
    Blackboard board(int who = 0) { return {f(), character(who)}; }
    bool decide(std::string_view name, int who = 0) { return asset<HFSMDecision>(name).decide(f(), character(who)); }
    void act(std::string_view name, int who = 0) { asset<AIAction>(name).update(f(), character(who)); }
};

TEST_F(Blackboards, ValuesLastAcrossStepsUntilTheBoardIsFull) {
    start();
    board().set(AIBlackboardValueKeys::vector2, "spot", {1, 2});
    // A second set under the same key and kind replaces the first: {3, 4} is what is read after
    // the steps.
    board().set(AIBlackboardValueKeys::vector2, "spot", {3, 4});
    EXPECT_FALSE(board().setBoolIfValidKey("", true));
    // An empty key reads nothing, even where a value was set under it.
    board().set(AIBlackboardValueKeys::bool_, "", true);
    EXPECT_FALSE(board().tryBool(""));
    board().set(AIBlackboardValueKeys::bool_, "off", false);
    // A stored false is not the same as an unset key: the fallback of true applies to the unset
    // one alone.
    EXPECT_FALSE(board().getBoolOrElse("off", true));
    EXPECT_TRUE(board().getBoolOrElse("unset", true));
    step(2);
    EXPECT_EQ(board().tryVector2("spot"), some(FPVector2(3, 4)));
    // A key is read together with its kind, so a vector stored as "spot" is not found as a bool.
    // The line after shows that the other character's board does not have it either.
    EXPECT_FALSE(board().tryBool("spot"));
    EXPECT_FALSE(board(1).tryVector2("spot"));
    // Each number is a new key, so the board runs out of room before 99 of them are stored, and
    // the set that finds it full throws.
    EXPECT_ANY_THROW(
        for (int key = 0; key < 99; ++key) board().set(AIBlackboardValueKeys::int_, std::to_string(key), key));
}

TEST_F(Blackboards, DecisionsAndActionsTalkThroughTheBoard) {
    addAssets(R"(
find: {type: FindClosestCharacter, Settings: {relationship: Hostile, foundCharacterEntityKey: foe, storeResultIn: found}}
me: {type: SetEntityRefToSelf, Settings: {key: me}}
mutual: {type: ExtractAndCompareEntityRefs, Settings: {extractFromEntityRef: foe, extractFromKey: foe, agentKey: me}}
aim: {type: SetTargetType, Settings: {targetTypeKey: kind, type: Entity, checkIfEntityRefIsNotNone: true, entityRefKey: foe}}
go: {type: MoveAndFight, Settings: {moveTargetType: kind, moveTargetEntity: elsewhere}}
hurt: {type: CompareProperty, Settings: {property: HealthRelative, operator: LT, value: 0.5}}
)");
    start();
    // Nothing has set "foe" yet. The action is told to check the entity ref, so it leaves "kind"
    // unset.
    act("aim");
    EXPECT_FALSE(board().tryByte("kind"));
    EXPECT_TRUE(decide("find"));
    EXPECT_EQ(board().tryBool("found"), some(true));
    act("me");
    // Character 0 has found character 1, but the comparison reads "foe" from character 1's board,
    // which is still empty. Once character 1 has searched too, its foe is character 0, which
    // equals "me".
    EXPECT_FALSE(decide("mutual"));
    decide("find", 1);
    EXPECT_TRUE(decide("mutual"));

    // With "foe" set, this writes the target type Entity to "kind". The move then reads that type
    // and looks for its entity under "elsewhere", a key that nothing sets, hence the expected
    // error.
    act("aim");
    act("go");
    expectError("wants to go to entity ref, but it is not set in AIBlackboardValueKey(elsewhere)");
    // 49 has to count as less than half of full health, while the unhurt opponent does not.
    character().health.hp = 49;
    EXPECT_TRUE(decide("hurt"));
    EXPECT_FALSE(decide("hurt", 1));
}

// Items ignored by bots are never found; a pack that does not heal over health is not wanted for over-health.
TEST_F(Blackboards, AnItemIsFoundByTheKindsItsSettingsWant) {
    addAssets(R"(
pack: {type: ItemTypeDataHealth, Settings: {restoredHP: 10, body: {shape: {type: Circle, radius: 0.4}, mass: 1}}}
overpack: {type: ItemTypeDataHealth, Settings: {restoredHP: 10, healsOverHealth: true, body: {shape: {type: Circle, radius: 0.4}, mass: 1}}}
vest: {type: ItemTypeDataArmor, Settings: {armor: 100, ignoredByBots: true, body: {shape: {type: Circle, radius: 0.4}, mass: 1}}}
health: {type: ItemExists, Settings: {targetEntityKey: item, considerHealth: NeedsHP}}
over: {type: ItemExists, Settings: {targetEntityKey: item, considerHealth: NeedsOverHP}}
armour: {type: ItemExists, Settings: {targetEntityKey: item, considerArmor: true}}
nothing: {type: ItemExists, Settings: {targetEntityKey: item}}
)");
    start();
    std::map<std::string, EntityRef> items;
    // The distances make the filters matter: the pack at 3 is nearer than the overpack at 6, so a
    // search for over-health has to pass over it. The vest is nearest of all and must still not be
    // found.
    for (const auto& [name, x] : {std::pair{"vest", 2}, {"pack", 3}, {"overpack", 6}})
        items[name] =
            ItemSystem::createItem(f(), {x, 0}, &asset<ItemTypeData>(name), {.lockPosition = true})->entityRef();
    const auto found = [&](std::string_view decision) {
        // Cleared before each search, so that an item found by the previous decision cannot pass
        // for a result of this one.
        board().setEntityRefIfValidKey("item", EntityRef::None);
        return decide(decision) ? board().tryEntityRef("item").get() : EntityRef::None;
    };
    EXPECT_EQ(found("health"), items["pack"]);
    EXPECT_EQ(found("over"), items["overpack"]);
    EXPECT_EQ(found("armour"), EntityRef::None);
    // A search whose settings ask for no kind of item finds none, although three are lying there.
    EXPECT_EQ(found("nothing"), EntityRef::None);
}

// The closest character is never the agent; a character that no bot drives leads its friends; a limit holds at it.
TEST_F(Blackboards, ACharacterIsFoundByItsSettingsAndALeaderIsAPlayer) {
    addAssets(R"(
anyone: {type: FindClosestCharacter, Settings: {relationship: Any, foundCharacterEntityKey: near}}
leader: {type: FindLeader, Settings: {leaderKey: lead}}
atMost: {type: CompareProperty, Settings: {property: Health, operator: LTE, value: 49}}
)");
    start();
    EXPECT_TRUE(decide("anyone"));
    // Any relationship is allowed, and the agent is at no distance from itself, yet the other
    // character is the one found.
    EXPECT_EQ(board().tryEntityRef("near"), some(EntityRef(character(1).entityRef())));
    EXPECT_TRUE(decide("leader"));
    EXPECT_EQ(board().tryEntityRef("lead"), some(EntityRef(character().entityRef())));
    character().health.hp = 49;
    EXPECT_TRUE(decide("atMost"));
    character().health.hp = 50;
    EXPECT_FALSE(decide("atMost"));
}

// A bot's state machine branches on what it holds, who it is, the mode and the clock.
TEST_F(Blackboards, DecisionsReadTheAgentTheModeAndTheClock) {
    addAssets(
        "sword: {type: RangedWeaponData, Settings: {_betweenAttacks: 10, projectile: pistol_ray, projectiles: 1}}");
    // Added in a second call because the sword's guid is known once the sword exists. The doubled
    // braces come out of format as single ones.
    addAssets(format(R"(
pistolHeld: {{type: HasWeapon, Settings: {{weaponGuid: {0}}}}}
swordHeld: {{type: HasWeapon, Settings: {{weaponGuid: {1}}}}}
starting: {{type: HasStartingWeapon, Settings: {{}}}}
isHero: {{type: IsCharacter, Settings: {{characterGuid: {2}}}}}
isOther: {{type: IsCharacter, Settings: {{characterGuid: {0}}}}}
payload: {{type: GameModeIs, Settings: {{gameMode: Payload}}}}
deathmatch: {{type: GameModeIs, Settings: {{gameMode: Deathmatch}}}}
)",
                     pistol.guid, asset<RangedWeaponData>("sword").guid, hero.guid));
    // Set before the start, so character 1 begins the match with the sword and it counts as its
    // starting weapon.
    participants[1].weapon = &asset<RangedWeaponData>("sword");
    start();
    const struct {
        const char* decision;
        int who;
        bool decides;
    } cases[] = {{"pistolHeld", 0, true}, {"pistolHeld", 1, false}, {"swordHeld", 1, true},
                 {"starting", 0, true},   {"starting", 1, true},    {"isHero", 0, true},
                 {"isOther", 0, false},   {"deathmatch", 0, true},  {"payload", 0, false}};
    for (const auto& c : cases) EXPECT_EQ(decide(c.decision, c.who), c.decides) << c.decision << " of " << c.who;

    // Changing the weapon held is enough to make the decision false, even though the participant
    // was given the sword at the start.
    character(1).inventory.ranged.weapon = &pistol;
    EXPECT_FALSE(decide("starting", 1));
}

// A chance of c in 100 holds when the match's next draw from 0 to 100 is at most c: at the draw and not below it.
TEST_F(Blackboards, AChanceHoldsUpToTheDrawOfTheMatchsRandomSession) {
    addAssets("chance: {type: ChanceInt, Settings: {chance: 0}}");
    start();
    // A reference into the asset itself, so that each round of the loop can change the chance that
    // the decision reads.
    uint8_t& chance = asset<ChanceInt>("chance").chance;
    std::set<int32_t> draws;
    for (int i = 0; i < 400; ++i) {
        // A copy of the session: drawing from it foretells the match's next number without using
        // it up.
        RNGSession ahead = f().RNG();
        const int32_t draw = ahead.next(0, 101);
        draws.insert(draw);
        // Odd rounds set the chance just under the draw, so a draw of 37 is tried with 36 and must
        // fail, while even rounds use 37 and must hold. A draw of 0 is left as it is, because 0 -
        // 1 would wrap to 255 in a uint8_t.
        const bool below = i % 2 && draw > 0;
        chance = static_cast<uint8_t>(below ? draw - 1 : draw);
        ASSERT_EQ(decide("chance"), !below) << "draw " << draw;
        // After the decision the match's session must stand where the copy stands, which fails if
        // the decision drew twice or not at all.
        ASSERT_EQ(f().RNG(), ahead) << "one draw a decision";
    }
    EXPECT_TRUE(draws.contains(0) && draws.contains(100));
}

// Every fourth tick of the game clock, which moves on by two a step: every other step.
TEST_F(Blackboards, EveryNthFrameHoldsOnTheMultiplesOfTheGameClock) {
    addAssets("fourth: {type: EveryNthFrame, Settings: {nth: 4}}");
    start();
    std::string seen;
    // The clock is read before each step, so the first entry is the state right after the start: 4
    // is a multiple of 4, 6 is not, 8 is again.
    for (int i = 0; i < 6; ++i, step()) seen += format("{0}:{1} ", f().NumberGame(), decide("fourth") ? 'y' : 'n');
    EXPECT_EQ(seen, "4:y 6:n 8:y 10:n 12:y 14:n ");
}

TEST_F(Blackboards, EntityRefsAreCopiedClearedAndCompared) {
    addAssets(R"(
me: {type: SetEntityRefToSelf, Settings: {key: me}}
copy: {type: SetEntityRef, Settings: {readFrom: me, writeTo: other}}
clear: {type: SetEntityRefToNone, Settings: {key: other}}
same: {type: CompareEntityRefs, Settings: {aKey: me, bKey: other, storeResultIn: same}}
none: {type: IsEntityRefNone, Settings: {key: other}}
idle: {type: IdleAction, Settings: {}}
)");
    start();
    EXPECT_FALSE(decide("same"));
    // A key that was never set is not the same as one that holds None: this is false here and true
    // after "clear".
    EXPECT_FALSE(decide("none"));
    act("me");
    act("copy");
    EXPECT_EQ(board().tryEntityRef("other"), some(EntityRef(character().entityRef())));
    EXPECT_FALSE(decide("none"));
    EXPECT_TRUE(decide("same"));
    EXPECT_EQ(board().tryBool("same"), some(true));
    act("idle");
    EXPECT_TRUE(decide("same"));
    act("clear");
    EXPECT_TRUE(decide("none"));
    // "other" now holds None while "me" still holds the agent, so they differ, and the stored
    // result changes from true to false.
    EXPECT_FALSE(decide("same"));
    EXPECT_EQ(board().tryBool("same"), some(false));
}

} // namespace
} // namespace detrix
