/*
 * Builds game states from a canned login reply, changes them through their own methods, and checks
 * the resulting balances, version counters, technology states and stored ids. The fixture starts
 * with two upgradables, two unlocked technologies and a small set of balances, and the expected
 * numbers below are sums on top of those. Each test parses its own state, but steps within a test
 * share it, so their order matters. Small records such as chest keys, chest slots and the inbox
 * are tested directly, without a login. The last two tests use the database fixture because they
 * need the real game configuration.
 */
#include "online/records/state/game_state.h"

#include "game/support/game_test.h"
#include "online/records/config/server_game_config.h"
#include "online/records/inbox_messages.h"
#include "online/records/login_reply.h"
#include "online/support/online_test.h"
#include "progression/data/assets/game_config_asset.h"
#include "progression/support/parsed.h"

namespace online {
namespace {

using TechnologyStateKind::Active;
using TechnologyStateKind::Locked;
using TechnologyStateKind::Unlocked;
using testing::ElementsAre;
using testing::HasSubstr;

// Turns text into the id type that the state's dictionaries use as a key, so the tests can write
// ids as plain literals.
UpgradableGuid idOf(std::string_view text) { return UpgradableGuid::fromString(text); }

const UpgradableGuid character = idOf(fixtures::characterId);
const UpgradableGuid weapon = idOf(fixtures::weaponId);

// The rating is handed to the parser rather than read from the reply, which is why 1300 turns up
// in later expectations. A reply that is not valid JSON throws here and fails the calling test.
std::shared_ptr<GameState> stateOf(const std::string& reply) {
    const auto login = Config::parseJson(reply).rightOrThrow();
    return login.get("state", GameState::parser(MMR{1300}));
}

/// The state of the fixture's login reply.
std::shared_ptr<GameState> fixtureState() { return stateOf(fixtures::loginReply()); }

/// A row of three slots with ids 1, 2, 3 under `prefix`.
TechnologySlots row(std::string_view prefix, bool canBeAdditive = true) {
    TechnologySlots slots;
    int n = 0;
    // Slot n gets an id ending in n and a max health value of 10 * n, so the slots are worth 10,
    // 20 and 30. A sum of active values therefore tells which slots took part. Rows used on one
    // state need different prefixes, or their ids would collide.
    for (TechnologySlot* slot : {&slots.slot1, &slots.slot2, &slots.slot3}) {
        slot->guid = QGuid::fromStringAllocatingThrowing(format("{0}-0000-4000-8000-00000000000{1}", prefix, ++n));
        slot->technology.type = TechnologyType::MaxHealth;
        slot->technology.ushortValue = static_cast<std::uint16_t>(10 * n);
    }
    // Decides whether the row lets unlocked slots work together when the caller asks for the
    // additive mode; both have to agree.
    slots.canBeAdditive = canBeAdditive;
    return slots;
}

using GameStateTest = OnlineTest;

// A read through `upgradableState` is also an insert: the fixture's two items become three. The
// version stays put, so whoever watches it is not told of a change that carries no news.
TEST_F(GameStateTest, ReadingAnUnknownItemAddsItWithoutABump) {
    auto state = fixtureState();
    const auto unknown = idOf("9e000000-0000-4000-8000-000000000001");
    const auto versionBefore = state->upgradablesV();
    EXPECT_EQ(state->upgradableState(unknown), UpgradableState::fresh(unknown));
    EXPECT_EQ(state->upgradables().size(), 3u);
    EXPECT_EQ(state->upgradablesV(), versionBefore);

    // Writing bumps once, and the versioned view holds the very dictionary.
    state->unlockUpgradable(idOf("9e000000-0000-4000-8000-000000000002"));
    // The count goes from 0 to 1 for one unlock, even though the unlocked item was not in the
    // dictionary before.
    EXPECT_EQ(state->upgradablesV().version, 1u);
    EXPECT_EQ(state->upgradablesV().value.get(), &state->upgradables());
    EXPECT_NE(state->upgradablesV(), versionBefore);
    EXPECT_TRUE(state->upgradableState(idOf("9e000000-0000-4000-8000-000000000002")).unlocked);
}

TEST_F(GameStateTest, SpendingHasNoLowerBoundAndRewardsAreClampedAndLogged) {
    auto state = fixtureState();
    auto& user = *state->user();
    // The fixture holds 100 soft currency, so paying 150 leaves -50 and the unlock still goes
    // through. Callers who want to refuse a purchase have to ask an `enough...` method first.
    state->unlockUpgradableSoft(idOf("9e000000-0000-4000-8000-000000000003"), UnlockCostSoft{150});
    EXPECT_EQ(user.softCurrency, -50);
    EXPECT_TRUE(state->upgradableState(idOf("9e000000-0000-4000-8000-000000000003")).unlocked);

    // Both kinds of cost end up in the same balances: 7 - 10 = -3 research tokens and 5 - 1 = 4
    // skin tokens.
    state->useCurrency(IUnlockCostBase(UnlockCostResearchTokens{10}));
    state->useCurrency(IUnlockCostShopOffer(UnlockCostSkinTokens{1}));
    EXPECT_EQ(user.researchTokens, -3);
    EXPECT_EQ(user.skinTokens, 4);

    // A negative balance is never enough, not even for nothing.
    user.hardCurrency = -5;
    EXPECT_FALSE(state->enoughHardCurrency(UnlockCostHard{0}));
    user.hardCurrency = 5;
    EXPECT_TRUE(state->enoughHardCurrency(UnlockCostHard{5}));

    user.softCurrency = 0;
    // The reward is unsigned and the balance signed, so 3,000,000,000 is cut to 2,147,483,647 and
    // the cut is logged. The doublers fit and simply add up: 1 + 2 = 3.
    state->claimReward({.softCurrency = 3'000'000'000u, .doublers = 2});
    EXPECT_EQ(user.softCurrency, INT32_MAX);
    EXPECT_EQ(user.doublers, 3);
    // Exactly one entry is expected, so neither the negative balances above nor the doublers may
    // log anything.
    EXPECT_THAT(takeErrors(), ElementsAre(HasSubstr("UIntExts.toIntOrLog called with 3000000000 from ")));

    // Sums stop at the range's end rather than wrap.
    state->claimReward({.softCurrency = 10});
    EXPECT_EQ(user.softCurrency, INT32_MAX);
    // One above the lowest value, so that any larger cost would run past the end of the range; the
    // balance has to stop at INT32_MIN.
    user.hardCurrency = INT32_MIN + 1;
    state->useCurrency(IUnlockCostShopOffer(UnlockCostHard{UINT32_MAX}));
    EXPECT_EQ(user.hardCurrency, INT32_MIN);
}

// Covers how a row's default slot, the stored unlocked and active flags, and the additive mode
// combine into one state per slot.
TEST_F(GameStateTest, TheFirstSlotOfARowIsInEffectUnlessAnotherIsActive) {
    auto state = fixtureState();
    const auto slots = row("7a000000");
    const TechsCanBeAdditive single{false}, additive{true};
    // Captures the state by reference, so each call shows the row as it is after the latest
    // change.
    const auto kinds = [&](TechsCanBeAdditive flag) {
        return std::vector{state->technologyStateIncludingDefaultTechs(slots, slots.slot1, flag),
                           state->technologyStateIncludingDefaultTechs(slots, slots.slot2, flag),
                           state->technologyStateIncludingDefaultTechs(slots, slots.slot3, flag)};
    };
    EXPECT_THAT(kinds(single), ElementsAre(Active, Locked, Locked));

    // In single mode the active second slot displaces the first, which drops to Unlocked, not
    // Locked, because a first slot counts as owned without any record. In additive mode both are
    // in effect.
    state->unlockTechnology(slots.slot2, true);
    EXPECT_THAT(kinds(single), ElementsAre(Unlocked, Active, Locked));
    EXPECT_THAT(kinds(additive), ElementsAre(Active, Active, Locked));

    // Unlocking again with false switches the slot off but keeps it owned. Single mode then falls
    // back to the first slot, while additive mode still counts the second, since there being
    // unlocked is enough to be in effect.
    state->unlockTechnology(slots.slot2, false);
    EXPECT_THAT(kinds(single), ElementsAre(Active, Unlocked, Locked));
    EXPECT_THAT(kinds(additive), ElementsAre(Active, Active, Locked));

    // The third slot active takes the first out of effect as the second does.
    const auto third = fixtureState();
    third->unlockTechnology(slots.slot3, true);
    EXPECT_EQ(third->technologyStateIncludingDefaultTechs(slots, slots.slot1, single), Unlocked);
    // An unlocked first slot is the row's default, never counted among the unlocked ones.
    third->unlockTechnology(slots.slot1, false);
    data::Technologies one;
    one.levels = {slots};
    // Slots one and three both have a record now, yet the count is 1: the third slot alone.
    EXPECT_EQ(third->technologiesUnlockedFor(one), TechNo{1});

    // A copy of the first slot is not the row's first slot.
    const TechnologySlot copy = slots.slot1;
    EXPECT_EQ(state->technologyStateIncludingDefaultTechs(slots, copy, single), Locked);

    // A row that may not add up keeps its choice.
    const auto lone = row("7b000000", false);
    state->unlockTechnology(lone.slot3, false);
    // Even though the caller asks for additive mode, the row's own flag wins: the third slot is
    // unlocked but not active, so it stays out of effect.
    EXPECT_EQ(state->technologyStateIncludingDefaultTechs(lone, lone.slot3, additive), Unlocked);

    data::Technologies tree;
    tree.levels = {slots, lone};
    // Counts one slot in each row: the second of the first row and the third of the other.
    EXPECT_EQ(state->technologiesUnlockedFor(tree), TechNo{2});
    // Row one: the first slot (10) and the unlocked second (20) add up; row two: its first slot (10).
    EXPECT_EQ(state->activeTechnologyValues(tree, additive).extraMaxHealth, 40);
    // In single mode the unlocked but inactive slots give nothing, leaving the two first slots: 10
    // + 10 = 20.
    EXPECT_EQ(state->activeTechnologyValues(tree, single).extraMaxHealth, 20);
}

// Unlike reading an unknown item, this call counts as a write even if the slot has no record. It
// adds no record either: the fixture's two technologies remain, and the active one stays active.
TEST_F(GameStateTest, DeactivatingBumpsEvenWhenNothingWasOn) {
    auto state = fixtureState();
    const auto slots = row("7c000000");
    const auto before = state->unlockedTechnologiesV().version;
    state->deactivateIfActive(slots.slot2);
    EXPECT_EQ(state->unlockedTechnologiesV().version, before + 1);
    EXPECT_EQ(state->unlockedTechnologies().size(), 2u);
    EXPECT_EQ(state->technologyStateWoDefaultTechs(
                  QGuid::fromStringAllocatingThrowing("3a000000-0000-4000-8000-000000000001")),
              Active);
}

TEST_F(GameStateTest, AStateEqualsNothingNotEvenItself) {
    const auto state = fixtureState();
    // Equality is false even for the same object, so comparing states cannot be used to detect a
    // change; the version counters serve for that.
    EXPECT_FALSE(qel::lib::equals(*state, *state));
    EXPECT_FALSE(qel::lib::equals(*state->user(), *state->user()));
    // The text form is checked in fragments, which leaves room for other fields between them. It
    // shows the negative balance, the rating given to the parser and a version that starts at 0.
    const auto text = toText(*state);
    EXPECT_THAT(text, HasSubstr("GameState(user: UserState(nickname: None, softCurrency: 100, hardCurrency: -3"));
    EXPECT_THAT(text, HasSubstr("claimedRewards: [3, 7], mmr: MMR(1300)"));
    EXPECT_THAT(text, HasSubstr("upgradablesV: Version(version: 0"));
}

TEST_F(GameStateTest, RepeatedIdsFailTheRead) {
    std::string reply = fixtures::loginReply();
    const std::string second = "3a000000-0000-4000-8000-000000000002";
    // Both ids have the same length, so the reply stays valid JSON and the repeated key is its one
    // defect.
    reply.replace(reply.find(second), second.size(), "3a000000-0000-4000-8000-000000000001");
    // The dictionary's duplicate key error does not escape as an exception: the parser hands it
    // back as a Left of kind EXCEPTION with the message kept. The rating plays no part here, so a
    // default one will do.
    const auto error = Config::parseJson(reply).rightOrThrow().eitherGet("state", GameState::parser(MMR{}));
    EXPECT_EQ(error.leftOrThrow().kind, ConfigLookupError::Kind::EXCEPTION);
    EXPECT_THAT(toText(error.leftOrThrow()),
                HasSubstr("Can't add duplicate key '3a000000-0000-4000-8000-000000000001'"));
}

TEST_F(GameStateTest, StartingWeaponsAndSkinParts) {
    auto state = fixtureState();
    const auto other = idOf("9e000000-0000-4000-8000-000000000004");
    // A character without a choice gives a Left with a readable message rather than a default
    // weapon.
    EXPECT_EQ(state->getStartingWeapon(other).leftOrThrow(), "no selected starting weapon for " + other.asString());

    // One call does two things: it records the starting weapon and marks the character itself as
    // unlocked.
    state->unlockCharacter(other, weapon);
    EXPECT_EQ(state->selectedStartingWeapons().find(other)->asString(), fixtures::weaponId);
    EXPECT_TRUE(state->upgradableState(other).unlocked);

    const auto parts = state->getSkinParts(character);
    EXPECT_EQ(parts->active.size(), 1u);
    EXPECT_EQ(parts->all.size(), 2u);
    EXPECT_EQ(state->getSkinParts(character), parts);
    // Asking for a character without any parts gives an empty set, not a null or an error.
    const auto empty = state->getSkinParts(other);
    EXPECT_TRUE(empty->all.empty());
    // Taken as a copy before the call, so that the comparison afterwards is against the old
    // contents. The worn part is already owned, and unlocking it again must not change the set.
    const auto all = parts->all;
    parts->unlockItem(*parts->active.begin());
    EXPECT_EQ(parts->all, all);
}

TEST_F(GameStateTest, TheInboxKeepsTheNewestFirst) {
    InboxMessages inbox;
    const auto message = [](std::uint8_t id, std::int64_t at) {
        QGuid guid = QGuid::random();
        // The lower half of the id is fixed and the upper half random, so messages with different
        // numbers can never share an id.
        guid.leastSigBits = id;
        return InboxMessage{{guid}, UnixTime(at), std::make_shared<InboxMessagePayload::UnclaimedDailyQuestReward>(1)};
    };
    const auto a = message(1, 50), b = message(2, 200), c = message(3, 100);
    // Times arrive as 50, 200, 100 through both ways of adding. The expected order of 200, 100, 50
    // shows that the list is sorted by creation time and not by arrival, with `add` placing its
    // message between the two present.
    inbox.addAll({a, b});
    inbox.add(c);
    std::vector<std::int64_t> order;
    for (const auto& m : inbox.list()) order.push_back(m.createdOn.secondsSinceEpoch);
    EXPECT_THAT(order, ElementsAre(200, 100, 50));

    const auto before = inbox.list();
    // Deleting an id that is not in the list is allowed and leaves the list as it was.
    inbox.delete_(message(9, 1).id);
    EXPECT_EQ(inbox.list(), before);
    inbox.delete_(b.id);
    EXPECT_EQ(inbox.list().size(), 2u);
}

TEST_F(GameStateTest, TheUserRecordTakesEachFieldFromItsOwnKeyAndTheRatingFromTheReader) {
    const auto user = fixtureState()->user();
    // Every field is widened to one integer type so that a single loop can check them all. The
    // numbers in `sent` are matched by position, so a new field needs its number at the same place
    // there.
    const std::pair<const char*, std::int64_t> fields[] = {
        {"softCurrency", user->softCurrency},
        {"hardCurrency", user->hardCurrency},
        {"availableAdSpins", user->availableAdSpins},
        {"skinTokens", user->skinTokens},
        {"researchTokens", user->researchTokens},
        {"nextOffersRefresh", user->nextOffersRefresh.secondsSinceEpoch},
        {"dailyQuestRefresh", user->dailyQuestRefresh.secondsSinceEpoch},
        {"doublers", user->doublers},
        {"expandedStorageLevel", user->expandedStorageLevel.level},
        {"campaignStage", user->campaignStage.s},
        {"mmr", user->mmr.mmr},
    };
    const std::int64_t sent[] = {100, -3, 2, 5, 7, 0, 1'700'003'600, 1, 1, 2, 1300};
    for (std::size_t i = 0; i < std::size(fields); ++i) EXPECT_EQ(fields[i].second, sent[i]) << fields[i].first;
    EXPECT_EQ(user->claimedRewards.size(), 2u);
}

// The pool is computed on demand from the stored count, the rate per second and the time since the
// last change, then held between zero and the cap.
TEST_F(GameStateTest, ChestKeysAccrueRoundingHalvesToEven) {
    struct Case {
        std::uint32_t pool;
        double rate;
        std::int64_t secondsAgo;
        std::uint32_t cap;
        std::uint32_t expected;
    };
    const UnixTime now(1'700'000'000);
    // Only the accrued part is rounded, before it is added: 0.25 * 10 = 2.5 becomes 2, giving 5,
    // and 1.5 * 3 = 4.5 becomes 4, giving 7. Rounding the totals 5.5 and 7.5 would give 6 and 8. A
    // pool of 50 is cut to its cap of 30, a last change 100 seconds ahead ends at 0, a huge rate
    // stops at INT32_MAX, and a rate that is not a number adds nothing.
    const Case cases[] = {
        {3, 0.5, 10, 100, 8},          {3, 0.25, 10, 100, 5},
        {3, 1.5, 3, 100, 7},           {50, 1, 0, 30, 30},
        {20, 1, -100, 100, 0},         {0, 1e30, 10, UINT32_MAX, INT32_MAX},
        {5, std::nan(""), 10, 100, 5},
    };
    for (const Case& c : cases) {
        const DBChestKeys keys{{c.pool}, {}, UnixTime(now.secondsSinceEpoch - c.secondsAgo)};
        EXPECT_EQ(keys.currentPoolKeys({c.cap}, {c.rate}, now), ChestKeys{c.expected}) << c.pool << " " << c.rate;
    }

    const DBChestKeys keys{{1}, {3}, UnixTime(9)};
    // Spin keys stop at both ends of the unsigned range: 3 - 5 gives 0 instead of wrapping to a
    // huge count, and two more on UINT32_MAX - 1 gives UINT32_MAX.
    EXPECT_EQ(keys.withSpinKeysAdded(-5).spinKeys, ChestKeys{0});
    EXPECT_EQ(keys.copy(some(ChestKeys{UINT32_MAX - 1})).withSpinKeysAdded(2).spinKeys, ChestKeys{UINT32_MAX});
    EXPECT_EQ(keys.copy(), keys);
    // The argument of `copy` replaces the spin keys; the pool and the time carry over.
    EXPECT_EQ(keys.copy(some(ChestKeys{7})), (DBChestKeys{{1}, {7}, UnixTime(9)}));

    EXPECT_EQ(game::parsed(DBChestKeys::parser(), R"({"poolKeys": 1, "spinKeys": 2, "lastChestKeysChange": 3})"),
              (DBChestKeys{{1}, {2}, UnixTime(3)}));
    EXPECT_THAT(game::parseError(DBChestKeys::parser(), R"({"poolKeys": 1, "spinKeys": 2, "lastChange": 3})"),
                HasSubstr("lastChestKeysChange"));
}

TEST_F(GameStateTest, ChestSlotsByIndex) {
    const std::string chest =
        R"({"lootbox": "l", "priceKeys": 2, "priceHardCurrency": 3, "humanReadableProbabilities": "p"})";
    std::string five = "{";
    // The reply names the chests "1" to "5". The last round closes the object instead of adding a
    // comma.
    for (int i = 1; i <= 5; ++i) five += format("\"{0}\": {1}{2}", i, chest, i < 5 ? "," : "}");
    const auto chests = game::parsed(Chests::parser(), five);
    const Chest* const slots[] = {&chests._1, &chests._2, &chests._3, &chests._4, &chests._5};
    // Indexes start at 0 while the keys start at 1, so index 0 is `_1`. Addresses are compared
    // because the five chests have equal contents, and comparing values could not tell them apart.
    for (std::int32_t idx = 0; idx < 5; ++idx) EXPECT_EQ(&chests.byIdx({idx}), slots[idx]) << idx;
    EXPECT_EQ(chests.byIdx({0}).priceKeys, ChestKeys{2});
    EXPECT_THROW(chests.byIdx({5}), ArgumentOutOfRangeException);
    EXPECT_THROW(chests.byIdx({-1}), ArgumentOutOfRangeException);
    EXPECT_EQ(Chests::all.size(), 5u);
}

TEST_F(GameStateTest, UpgradableRecords) {
    const UpgradableState item{character, {100}, false};
    // The records are changed by making new ones: `item` is const and keeps its 100 while the
    // result holds 150.
    EXPECT_EQ(item.addXP({50}), (UpgradableState{character, {150}, false}));
    EXPECT_EQ(item.unlock().unlock(), item.unlock());
    EXPECT_EQ(toText(item), "UpgradableState(guid: " + character.asString() + ", xp: XP(value: 100), unlocked: False)");

    // Experience is unsigned, so a negative number is refused as a wrong type instead of wrapping
    // to a large one.
    EXPECT_THAT(game::parseError(UpgradableState::parser(),
                                 R"({"guid": "1c000000-0000-4000-8000-000000000001", "xp": -1, "unlocked": true})"),
                HasSubstr("WRONG_TYPE"));
    EXPECT_EQ(toText(TechnologyState{QGuid(), true}),
              "TechnologyState(id: 00000000-0000-0000-0000-000000000000, active: True)");
}

using GameStateAssetsTest = game::DatabaseTest;

TEST_F(GameStateAssetsTest, PlayerLevelSumsTheCharactersAndWeaponsLockByLevel) {
    auto state = fixtureState();
    const auto& config = *GameConfigAsset::instance();
    const auto before = state->upgradables().size();
    // Computing the level looks up every configured character, and each lookup inserts a fresh
    // entry. That is why the dictionary grows by exactly the number of configured characters.
    const Level level = state->playerLevel(config);
    // Only the fixture's character has experience, and it is not one of the configured characters.
    EXPECT_EQ(level, Level(0));
    EXPECT_EQ(state->upgradables().size(), before + config.charactersData.characters.size());

    const auto first = config.charactersData.characters.front();
    // Holding exactly the experience that the formula asks for at zero is enough for level 1. The
    // other characters stay at 0, so the sum is 1 as well.
    state->updateUpgradableState({first->guid, {first->levelFormula.apply({0}).xpForNextLevel.value}, true});
    EXPECT_EQ(state->playerLevel(config), Level(1));

    const auto& weapons = config.weapons.normalWeapons;
    const auto locked =
        std::find_if(weapons.begin(), weapons.end(), [](const auto& w) { return w->unlockLevel.level > 0; });
    // A weapon with an unlock level above 0 is needed so that there is a level just below it;
    // without one the dereference that follows would be invalid.
    ASSERT_NE(locked, weapons.end());
    const auto& gun = **locked;
    const UpgradableState owned{gun.guid, {}, true};
    const Level below(gun.unlockLevel.level - 1);
    // Two separate conditions lock a weapon. An owned one is locked below its level and reports
    // the level it needs; at that level it opens and reports none. A fresh one stays locked even
    // at the right level, because it is not owned.
    EXPECT_EQ(owned.lockedState(below, gun).levelRequirement(), some(gun.unlockLevel));
    EXPECT_TRUE(owned.lockedState(below, gun).isLocked());
    EXPECT_FALSE(owned.lockedState(gun.unlockLevel, gun).isLocked());
    EXPECT_TRUE(owned.lockedState(gun.unlockLevel, gun).levelRequirement().isNone());
    EXPECT_TRUE(UpgradableState::fresh(gun.guid).lockedState(gun.unlockLevel, gun).isLocked());

    state->setStartingWeapon(first->guid, config.weapons.startingWeapons.front()->guid);
    // The state stores the weapon's id, and the getter resolves it back to the configured asset.
    EXPECT_EQ(state->getStartingWeapon(first->guid).rightOrThrow(), config.weapons.startingWeapons.front());

    // Weapons are covered in full, not just the selected one, while the character gets the values
    // of its default technologies.
    const auto active = activeTechnologiesOf(*first, config, *state, TechsCanBeAdditive{false});
    EXPECT_EQ(active.weapon.size(), config.weapons.allWeapons().size());
    EXPECT_EQ(active.character, first->technologies.defaultTechs().values());
}

TEST_F(GameStateAssetsTest, WearingAPartTakesOffTheWornOneOfItsTypeAndNoOther) {
    auto state = fixtureState();
    const Handle<CharacterDataAsset> asset = GameConfigAsset::instance()->charactersData.characters.front();
    const auto* animations = game::CharacterAnimationConfig::db().find(asset);
    ASSERT_NE(animations, nullptr);
    // Hides the id of the same name at the top of the file; in this test `character` is the asset
    // together with its animation configuration, which `activate` takes as its third argument.
    const CharacterDataAsset::Init character{asset, animations};
    const auto& hats = animations->byType.at(SkinItemType::Hat).otherItems;
    const auto& torsos = animations->byType.at(SkinItemType::Torso).otherItems;
    // Replacing one hat with another takes two hats, and the torso is there to show that other
    // types are left alone.
    ASSERT_GE(hats.size(), 2u);
    ASSERT_GE(torsos.size(), 1u);
    const QGuid hat1 = hats[0].guid, hat2 = hats[1].guid, torso = torsos[0].guid;
    // A part that the character's configuration does not know is never taken for a worn hat.
    const QGuid unknown = QGuid::fromStringAllocatingThrowing("5e000000-0000-4000-8000-000000000001");
    const auto parts = state->getSkinParts(*asset);
    ASSERT_TRUE(parts->active.empty());
    const auto unlocked = parts->all;
    struct Case {
        QGuid part;
        SkinItemType type;
        std::vector<QGuid> worn;
    };
    // Each case starts from what the previous one left on, so the order matters. The second hat
    // replaces the first and the torso stays. The unknown part, worn as a hat, removes the second
    // hat, but is itself not found among the hats later, so it remains when the first hat returns.
    for (const auto& [part, type, worn] :
         {Case{hat1, SkinItemType::Hat, {hat1}}, Case{torso, SkinItemType::Torso, {hat1, torso}},
          Case{hat2, SkinItemType::Hat, {torso, hat2}}, Case{unknown, SkinItemType::Hat, {torso, unknown}},
          Case{hat1, SkinItemType::Hat, {torso, unknown, hat1}}}) {
        parts->activate(part, type, character);
        // Compares contents without regard to order, as the order in which worn parts are kept is
        // not under test.
        const auto sorted = [](const auto& ids) {
            std::vector<std::string> texts;
            for (const QGuid& id : ids) texts.push_back(id.asString());
            std::ranges::sort(texts);
            return texts;
        };
        EXPECT_EQ(sorted(parts->active), sorted(worn)) << "after wearing " << part.asString();
    }
    EXPECT_EQ(parts->all, unlocked) << "wearing unlocks nothing";
}

} // namespace
} // namespace online
