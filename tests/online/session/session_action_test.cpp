/*
 * Checks both halves of a session action: the JSON body and route meant for the server, and the
 * edit that `applyOnState` makes to the local game state. The fixture's `GameState` shares its
 * `UserState` with the test, so an edit made through the state can be read straight from `user`.
 * Edits within a test build on each other, so their order decides the expected balances. The edits
 * take prices without asking whether the player can pay.
 */
#include "online/session/session_action.h"

#include <gmock/gmock.h>

#include "core/json/json.h"
#include "game/binding/conversions.h"
#include "game/support/game_test.h"
#include "online/records/state/game_state.h"

namespace online {
namespace {

using qel::replays::daily_quests::DailyQuestId;
using qel::replays::daily_quests::QuestProgress;
using Rating = SessionAction::CollectFeedback::Rating;

// Sets up a player with known balances and picks a character, a weapon and a row of technologies
// from the real game config.
class SessionActionTest : public game::DatabaseTest {
protected:
    SessionActionTest() {
        // Progress is present so that claiming the quest has something to clear.
        user->dailyQuests.medium.progress = some(QuestProgress{3});
        // The key counts below start here: 2 + 5 = 7 after the quest, then 7 - 100 stops at 0.
        user->chestKeys.spinKeys = ChestKeys{2};
    }

    static std::string body(const SessionAction& action) { return Json::Serialize(JsonNode(action.toJsonObject())); }
    TechnologyStateKind stateOf(const TechnologySlot& slot) const { return state.technologyStateWoDefaultTechs(slot); }

    // Order matters from here on: `character` and `weapon` are read from `config`, `floor` refers
    // into `character`, and `state` takes `user`.
    const Handle<GameConfigAsset> config = GameConfigAsset::instance();
    const Handle<CharacterDataAsset> character = config->charactersData.characters.at(1);
    const Handle<RangedWeaponDataAsset> weapon = config->weapons.startingWeapons.at(0);
    const TechnologySlots& floor = character->technologies.levels.at(0);
    // The tests count from 50 hard currency and 30 research tokens: 50 - 40 leaves 10, and 30 - 25
    // leaves 5.
    std::shared_ptr<UserState> user = std::make_shared<UserState>(
        None, 80, 50, 0, 30, 0, DBChestKeys{}, character->guid, UnixTime{}, UnixTime{}, 0, UserState::DailyQuests{},
        TutorialsPassed{}, ImmutableHashSet<std::int16_t>{}, MMR{}, ExpandedStorageLevel{}, CampaignStage{});
    // The other collections start empty, so whatever is unlocked or selected later comes from the
    // edits.
    GameState state{user, {}, {}, {}, {}};
};

TEST_F(SessionActionTest, BodiesAndRoutes) {
    const UpgradableGuid c = character->guid, w(weapon->link());
    const QGuid first = QGuid::random(), second = QGuid::random();
    const LevelReward reward{.level = Level(2), .id = 7};
    // Pairs each action with its exact body. Amounts that serve only the local edit are not sent:
    // the quest claim's 5, the inbox messages' 1 and the technology's cost of 4 appear in no body.
    // The doubled braces are how `format` writes a literal one.
    const std::pair<SessionActionPtr, std::string> cases[] = {
        {std::make_shared<SessionAction::SelectStartingWeapon>(c, w),
         format(R"({{"character":"{0}","id":"{1}"}})", c.asString(), w.asString())},
        {std::make_shared<SessionAction::ClaimLevelReward>(reward, w),
         format(R"({{"rewardId":7,"startingWeapon":"{0}"}})", w.asString())},
        {std::make_shared<SessionAction::ClaimDailyQuestReward>(DailyQuestId::Medium, SessionCallback(), 5),
         R"({"id":"m"})"},
        {std::make_shared<SessionAction::UseInboxMsgs>(ImmutableArray<InboxMessageId>({{first}, {second}}),
                                                       SessionCallback(), 1),
         format(R"({{"ids":["{0}","{1}"]}})", Conversions::toShortUUIDString(first),
                Conversions::toShortUUIDString(second))},
        {std::make_shared<SessionAction::PurchaseForHardCurrency>(PurchaseForHardCurrencyKind::Doubler,
                                                                  ItemForHardCurrency{5, 40, None}),
         R"({"kind":"doubler","item":{"amount":5,"hardCurrency":40}})"},
        {std::make_shared<SessionAction::CollectFeedback>(Rating::Meh, "ok"), R"({"rating":"meh","feedback":"ok"})"},
        {std::make_shared<SessionAction::RegisterFCMToken>("push"), R"({"token":"push"})"},
        {std::make_shared<SessionAction::SelectCharacter>(c), format(R"({{"id":"{0}"}})", c.asString())},
        {std::make_shared<SessionAction::UnlockCharacter>(character, w),
         format(R"({{"id":"{0}","startingWeapon":"{1}"}})", character->link().guid, w.asString())},
        {std::make_shared<SessionAction::UnlockStartingWeapon>(weapon),
         format(R"({{"id":"{0}"}})", weapon->link().guid)},
        {std::make_shared<SessionAction::UnlockTechnology>(c, floor.slot2, UnlockCostResearchTokens{4}),
         format(R"({{"upgradable":"{0}","id":"{1}"}})", c.guid().asString(), floor.slot2.guid.asString())},
        {std::make_shared<SessionAction::ActivateTechnology>(floor, TechRow::_2),
         format(R"({{"id":"{0}"}})", floor.slot3.guid.asString())},
    };
    // Compared as text, so the order of the keys and the spacing count too. The action's own text
    // tells which row failed.
    for (const auto& [action, expected] : cases) EXPECT_EQ(body(*action), expected) << action->ToString();
    // Index 5 is the feedback row; a row inserted above it shifts this.
    EXPECT_EQ(cases[5].first->route(), "collect-feedback");
    EXPECT_EQ(SessionAction::ActivateTechnologyV2(floor, SerializableGUID()).route(), "activate-technology");
    // A value outside the enum throws instead of yielding some text for the body.
    EXPECT_THROW((void)SessionActions::str(Rating(7)), ArgumentOutOfRangeException);
}

TEST_F(SessionActionTest, TechnologiesUnlockThenActivateWithinTheirRow) {
    // Takes 25 of the 30 tokens and leaves the slot unlocked but not yet active; activating is a
    // separate action.
    SessionAction::UnlockTechnology(character->guid, floor.slot2, UnlockCostResearchTokens{25}).applyOnState(state);
    EXPECT_EQ(stateOf(floor.slot2), TechnologyStateKind::Unlocked);
    EXPECT_EQ(user->researchTokens, 5);

    // Rows count from 0, so `_1` is `slot2` and `_0` below is `slot1`.
    SessionAction::ActivateTechnology(floor, TechRow::_1).applyOnState(state);
    EXPECT_EQ(stateOf(floor.slot2), TechnologyStateKind::Active);
    // The default slot, chosen, gets an entry of its own; the others lose theirs being active.
    SessionAction::ActivateTechnology(floor, TechRow::_0).applyOnState(state);
    EXPECT_EQ(stateOf(floor.slot1), TechnologyStateKind::Active);
    EXPECT_EQ(stateOf(floor.slot2), TechnologyStateKind::Unlocked);
    // Choosing another slot of the row doesn't unlock this one.
    EXPECT_EQ(stateOf(floor.slot3), TechnologyStateKind::Locked);

    // A GUID of no slot deactivates the whole row.
    SessionAction::ActivateTechnologyV2(floor, SerializableGUID(Guid::NewGuid())).applyOnState(state);
    // Only the active mark is lost: the slot falls back to unlocked, not to locked.
    EXPECT_EQ(stateOf(floor.slot1), TechnologyStateKind::Unlocked);
}

TEST_F(SessionActionTest, EditsTakePricesWithoutCheckingAndRunTheirCallbackOnce) {
    // Sets the balance 20 short of the price, so the purchase must end at exactly -20 whatever the
    // config's price is.
    user->softCurrency = std::int32_t(character->unlockCost.softCurrency) - 20;
    SessionAction::UnlockCharacter(character, UpgradableGuid(weapon->link())).applyOnState(state);
    EXPECT_EQ(user->softCurrency, -20);
    // The same edit also unlocks the character and selects the starting weapon given with it.
    EXPECT_TRUE(state.upgradables().find(character->guid)->unlocked);
    EXPECT_EQ(state.selectedStartingWeapons().find(character->guid)->asString(),
              UpgradableGuid(weapon->link()).asString());

    // Kept in a variable because its rewards are read after it has been applied.
    const SessionAction::PurchaseForHardCurrency purchase(PurchaseForHardCurrencyKind::Doubler,
                                                          ItemForHardCurrency{5, 40, None});
    purchase.applyOnState(state);
    EXPECT_EQ(user->hardCurrency, 10);
    EXPECT_EQ(purchase.rewards(), Rewards{.doublers = 5});
    EXPECT_EQ(user->doublers, 0) << "the goods come with the reward screen";
    // 3,000,000,000 doesn't fit a signed 32-bit number, so 2,147,483,647 is taken from the 10 left
    // above. The result, -2,147,483,637, still fits.
    SessionAction::PurchaseForHardCurrency(PurchaseForHardCurrencyKind::SoftCurrency, {1, 3'000'000'000u, None})
        .applyOnState(state);
    EXPECT_EQ(user->hardCurrency, 10 - INT32_MAX) << "a price above the signed range counts as its largest";

    int ran = 0;
    // Claiming clears the quest's progress, adds the 5 keys and runs the callback, all within this
    // one call.
    SessionAction::ClaimDailyQuestReward(DailyQuestId::Medium, SessionCallback([&] { ++ran; }), 5).applyOnState(state);
    EXPECT_EQ(ran, 1);
    EXPECT_FALSE(user->dailyQuests.medium.progress);
    EXPECT_EQ(user->chestKeys.spinKeys.keys, 7u);
    // A negative amount takes keys away. The count is unsigned, so going below 0 would wrap to a
    // huge number.
    SessionAction::UseInboxMsgs({{InboxMessageId{QGuid::random()}}}, SessionCallback([&] { ++ran; }), -100)
        .applyOnState(state);
    EXPECT_EQ(ran, 2);
    EXPECT_EQ(user->chestKeys.spinKeys.keys, 0u) << "never below 0";
    // The constructor itself refuses an empty list of messages, so no such action can reach a
    // state.
    EXPECT_THROW(SessionAction::UseInboxMsgs({}, SessionCallback(), 1), ArgumentException);
}

TEST_F(SessionActionTest, EqualFieldsAreEqualActionsAndTheTokenStaysOutOfTheText) {
    // One callback is shared by both sides of the first comparison, since a second one with the
    // same empty body counts as different.
    const SessionCallback callback([] {});
    EXPECT_EQ(SessionAction::ClaimDailyQuestReward(DailyQuestId::Easy, callback, 1),
              SessionAction::ClaimDailyQuestReward(DailyQuestId::Easy, callback, 1));
    EXPECT_FALSE(SessionAction::ClaimDailyQuestReward(DailyQuestId::Easy, SessionCallback([] {}), 1) ==
                 SessionAction::ClaimDailyQuestReward(DailyQuestId::Easy, callback, 1))
        << "callbacks compare as callbacks";
    EXPECT_EQ(SessionAction::CollectFeedback(Rating::Good, "a").ToString(),
              "CollectFeedback(rating: Good, feedback: a)");
    // Looks for just the first part of the token, so a shortened token in the text would fail as
    // well.
    EXPECT_THAT(SessionAction::RegisterFCMToken("secret-push-token").ToString(),
                testing::Not(testing::HasSubstr("secret")));
}

} // namespace
} // namespace online
