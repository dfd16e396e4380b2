#include "sim/bots/blackboard/actions.h"
#include "sim/bots/blackboard/decisions.h"
#include "sim/data/assets.h"
#include "sim/systems/combat/duel.h"

namespace detrix {
namespace {

class Blackboards : public Duel {
protected:
    Blackboard board(int who = 0) { return {f(), character(who)}; }
    bool decide(std::string_view name, int who = 0) { return asset<HFSMDecision>(name).decide(f(), character(who)); }
    void act(std::string_view name, int who = 0) { asset<AIAction>(name).update(f(), character(who)); }
};

TEST_F(Blackboards, ValuesLastAcrossStepsUntilTheBoardIsFull) {
    start();
    board().set(AIBlackboardValueKeys::vector2, "spot", {1, 2});
    board().set(AIBlackboardValueKeys::vector2, "spot", {3, 4});
    EXPECT_FALSE(board().setBoolIfValidKey("", true));
    step(2);
    EXPECT_EQ(board().tryVector2("spot"), some(FPVector2(3, 4)));
    EXPECT_FALSE(board().tryBool("spot"));
    EXPECT_FALSE(board(1).tryVector2("spot"));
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
    act("aim");
    EXPECT_FALSE(board().tryByte("kind"));
    EXPECT_TRUE(decide("find"));
    EXPECT_EQ(board().tryBool("found"), some(true));
    act("me");
    EXPECT_FALSE(decide("mutual"));
    decide("find", 1);
    EXPECT_TRUE(decide("mutual"));

    act("aim");
    act("go");
    expectError("wants to go to entity ref, but it is not set in AIBlackboardValueKey(elsewhere)");
    character().health.hp = 49;
    EXPECT_TRUE(decide("hurt"));
    EXPECT_FALSE(decide("hurt", 1));
}

} // namespace
} // namespace detrix
