/*
 * Checks the loaded game configuration and the assets reached from it against the rules that the
 * menus and the simulation count on: complete descriptions, valid files, ordering, naming, icons
 * and fallbacks. Most tests take the shared GameConfigAsset, then compare what it returns with the
 * simulation's content or with values written out in the test. Several change a loaded asset in
 * place before asking, so the change must come before the call it is meant to influence. Where a
 * lookup falls back instead of throwing, the test also reads the logged errors through takeErrors,
 * which shows which fallbacks are silent. The last two tests load their own resources on the
 * plainer ProgressionTest fixture.
 */
#include <set>

#include "core/fields/validation.h"
#include "progression/data/assets/ability_assets.h"
#include "progression/data/assets/game_config_asset.h"
#include "progression/data/assets/map_asset.h"
#include "progression/data/assets/weapon_data_asset.h"
#include "progression/data/database/wrapper_factory.h"
#include "progression/data/game_tips.h"
#include "progression/data/names.h"
#include "progression/metagame/daily_quest_exts.h"
#include "progression/metagame/technologies/technology_icons.h"
#include "progression/support/progression_test.h"
#include "sim/data/assets.h"
#include "sim/maps/game_content.h"

namespace game {
namespace {

using namespace qel::replays::daily_quests;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using GameData = DatabaseTest;

TEST_F(GameData, EveryCharacterAndWeaponOnOfferIsDescribed) {
    const auto config = GameConfigAsset::instance();
    // One set serves characters and weapons alike, so a technology slot's guid must be unique
    // across all owners and not just within one.
    std::set<QGuid> slotGuids;
    const auto check = [&](const IWithDisplayNameAndTechs& owner) {
        SCOPED_TRACE(owner.analyticsName);
        EXPECT_FALSE(owner.displayName.empty() || owner.description.empty() || owner.technologies.levels.empty());
        for (const auto& row : owner.technologies.levels) {
            // insert().second is false when the guid is already in the set, so a guid copied from
            // another slot fails here, under the trace of the second owner that uses it.
            for (const auto* slot : row.slots()) EXPECT_TRUE(slotGuids.insert(slot->guid).second);
        }
    };
    for (const auto& character : config->charactersData.characters) {
        check(*character);
        // The character's settings hold a simulation reference to the ability; the description
        // sits on the wrapper, hence the lookup through the database.
        EXPECT_NE(GetKestrumAsset(character->Settings().ability)->description, "");
    }
    for (const auto& weapon : config->weapons.allWeapons()) check(*weapon);
    // These compare counts alone: a character or weapon listed on one side but not on the other
    // shows up as a different size.
    EXPECT_EQ(config->charactersData.characters.size(), KestrumDB::content().characters().size());
    EXPECT_EQ(config->weapons.startingWeapons.size(), KestrumDB::content().starterWeapons().size());
}

TEST_F(GameData, TheFilesPassValidation) {
    FieldValidator validator;
    for (const auto& asset : KestrumDB::AllOf<AssetBase>()) {
        EXPECT_TRUE(AssetBase::onValidateGuid(*asset));
        // The validator gathers problems over the whole loop, so one run reports the faults of all
        // assets together instead of stopping at the first.
        validator.check(wrapperFields(*asset), asset->name());
    }
    EXPECT_THAT(validator.problems(), IsEmpty());

    const auto names = GameConfigAsset::instance()->startingPlayerNames.get();
    const size_t count = names->names.size();
    // A player's nickname takes two characters fewer than the longest: ten here.
    names->names.push_back("TenLetters");
    // Eleven characters, one over the limit, so the filter has to remove this name and keep the
    // one before it.
    names->names.push_back("ElevenChars");
    names->filterMaxNicknameLengthPlayer();
    // The size also covers the names that were there before: had the filter dropped one of them,
    // the total would fall below count + 1.
    EXPECT_EQ(names->names.size(), count + 1);
    EXPECT_EQ(names->names.back(), "TenLetters");
}

TEST_F(GameData, EveryConfigurationsSlowMotionEndsAtExactlyZero) {
    for (const auto& config : KestrumDB::AllOf<GameConfigAsset>()) {
        // The comparison has no tolerance, so a last curve key that merely comes close to zero
        // fails.
        EXPECT_EQ(config->Settings().matchEndedTimescaleCurve.evaluate(1), FP(0)) << config->name();
        EXPECT_GT(config->Settings().matchEndedTimescaleLength.frames, 0);
    }
}

TEST_F(GameData, MapsAreWrappedAndPlayableOnceTheyHaveAScene) {
    const auto map = GameConfigAsset::instance()->playgroundMap;
    EXPECT_EQ(map->extrasAsset()->mapName, map->baked().title);
    // A map's guid is derived from its link, so both routes to the same map must give equal keys.
    EXPECT_EQ(map->guid, MapGuid(map->link()));

    // Being in the database is not enough for a map to be offered; the same query is repeated
    // below once the scene exists.
    EXPECT_THAT(MapAssetUtils::getPlayableMaps(GameMode::Deathmatch), testing::Not(testing::Contains(map)))
        << "not while its scene is missing from the build";
    // An empty builder will do, because the query depends on the scene being defined and not on
    // what it contains.
    SceneManager::define(map->Settings().scene, [](Scene&) {});
    EXPECT_THAT(MapAssetUtils::getPlayableMaps(GameMode::Deathmatch), testing::Contains(map));
    const auto foundry = Resources::require<MapAsset>("maps/foundry");
    SceneManager::define(foundry->Settings().scene, [](Scene&) {});
    // A scene alone does not make a map playable in every mode: foundry now has one and is still
    // left out of the tutorial's list.
    EXPECT_THAT(MapAssetUtils::getPlayableMaps(GameMode::Tutorial), testing::Not(testing::Contains(foundry)));
}

TEST_F(GameData, WeaponsAreOrderedByLevelAndThenByPrice) {
    const auto weapon = [](std::uint32_t level, std::uint32_t price) {
        const auto made = create<RangedWeaponDataAsset>();
        made->unlockLevel = Level(level);
        made->unlockCost = {price};
        return made;
    };
    // Level outranks price: late costs nothing but needs level 1, so it goes behind dear, which
    // costs 500 at level 0. The two free weapons tie on both keys and must keep the order in which
    // they were listed.
    const auto late = weapon(1, 0), dear = weapon(0, 500), free = weapon(0, 0), alsoFree = weapon(0, 0);
    const GameConfigAsset::GameWeapons weapons{.startingWeapons = {late, dear, free, alsoFree}};
    EXPECT_THAT(weapons.orderedStartingWeapons(), ElementsAre(free, alsoFree, dear, late));
}

TEST_F(GameData, TheConfigurationFallsBackForUnknownChestsAndRanks) {
    const auto config = GameConfigAsset::instance();
    // isBox selects the noun, and the amount selects its form: 2 gives "2 Gold Boxes", while 0
    // gives the bare singular "Gold Box" with no number. An unknown id still yields readable text.
    config->chests.byId.set("test", {.name = "Gold", .isBox = true});
    EXPECT_EQ(config->getChestName("test", 2), "2 Gold Boxes");
    EXPECT_EQ(config->getChestName("test", 0), "Gold Box");
    EXPECT_EQ(config->getChestName("other", 3), "3 Unknown chests");

    // Addresses are compared to show that a negative rank gets the noRankFrame member itself and
    // not an equal copy.
    EXPECT_EQ(&config->getFrameSprites(some(-1)), &config->noRankFrame);
    EXPECT_EQ(config->getIconForRank(UINT32_MAX), config->rankIcons.back());
    // Exactly one error is expected, from the rank beyond the last icon. The unknown chest and the
    // negative rank are therefore silent fallbacks.
    EXPECT_THAT(takeErrors(), ElementsAre(HasSubstr("rankIndex = 4294967295")));

    // The list never rises, yet it is rejected, so each factor must be strictly smaller than the
    // one before it.
    config->resolutionFactors = {1, 0.75f, 0.75f};
    EXPECT_THAT(config->onObjectValidate(), ElementsAre("Needs to be sorted max -> min"));
}

// Nothing while the meter is empty, then from the start colour to the end colour as the meter fills, and no further.
TEST_F(GameData, AColdTintRunsFromItsStartColourToItsEndColour) {
    const GameConfigSections::CharactersData::ColdEffectTintColors tint{Color::blue, Color::white};
    EffectsData::ColdData cold;
    cold.maxMeter = FP(10);
    EXPECT_TRUE(tint.calculateColor(FP(0), cold).isNone());
    // A meter of 5 out of maxMeter 10 is a ratio of 0.5, halfway between the colours. A meter of
    // 20 would be a ratio of 2, and the result still stays at the end colour.
    EXPECT_EQ(tint.calculateColor(FP(5), cold).get(), Color::lerp(Color::blue, Color::white, 0.5f));
    EXPECT_EQ(tint.calculateColor(FP(10), cold).get(), Color::white);
    EXPECT_EQ(tint.calculateColor(FP(20), cold).get(), Color::white);
}

TEST_F(GameData, EachWeaponEventHasItsOwnSound) {
    const WeaponSounds sounds;
    const std::pair<WeaponEventType, const Deferred<GameplaySound>*> events[] = {
        {WeaponEventType::Discarded, &sounds.discard},
        {WeaponEventType::OutOfAmmo, &sounds.outOfAmmo},
        {WeaponEventType::PickedUp, &sounds.pickedUp},
        {WeaponEventType::AmmoCollected, &sounds.ammoCollected}};
    // The addresses tell which member was chosen; comparing values could pass for the wrong member
    // if two sounds were equal.
    for (const auto& [type, sound] : events) EXPECT_EQ(&sounds.getSound(type), sound) << toText(type);
}

// Only the starting weapons that the player has unlocked are offered, the first of them first.
TEST_F(GameData, OnlyUnlockedStartingWeaponsAreOffered) {
    const auto& weapons = GameConfigAsset::instance()->weapons;
    // This is an ASSERT because the next line indexes the second weapon. Unlocking the second
    // alone shows that the first is skipped and not used as a default.
    ASSERT_EQ(weapons.startingWeapons.size(), 2u);
    const UpgradableGuid second = weapons.startingWeapons[1]->guid;
    const auto isUnlocked = [&](const UpgradableGuid& guid) { return guid == second; };
    const auto unlocked = weapons.unlockedStartingWeapons(isUnlocked);
    ASSERT_EQ(unlocked.size(), 1u);
    EXPECT_EQ(unlocked[0], weapons.startingWeapons[1]);
    // The list holds wrappers, while this call returns the simulation link of one, so the expected
    // value goes through link().
    EXPECT_EQ(weapons.firstUnlockedStartingWeapon(isUnlocked), weapons.startingWeapons[1]->link());
}

TEST_F(GameData, QuestsReadAsEnglish) {
    using namespace ConcreteDailyQuestType;
    const auto config = GameConfigAsset::instance();
    const auto quest = [](std::uint32_t needed, Kind kind) { return DailyQuest{None, needed, a(std::move(kind))}; };
    const std::pair<DailyQuest, const char*> cases[] = {
        {quest(0, WithoutParams{StandardQuestType::KillEnemies}), "Kill 0 enemy"},
        {quest(3, WithoutParams{StandardQuestType::KillBombHolder}), "Kill 3 bomb holders"},
        {quest(UINT32_MAX, WithoutParams{KestrumStandardQuestType::GainScore}), "Gain 2147483647 score"},
        {quest(1, WinGameMode{TeamGameMode::CaptureTheFlag}), "Win 1 capture the flag match"},
        {quest(5, PlayWithCharacter{config->tutorial.startingCharacter->guid}), "Play as Rook in 5 matches"},
        {quest(2, KillEnemiesWith{}), "Kill 2 enemies with ???"},
        {quest(2, PlayGameMode{TeamGameMode::Payload}), "Play 2 payload matches"},
        {quest(2, WinGameMode{TeamGameMode::Harvest}), "Win 2 harvest matches"},
        {quest(150, DealDamageWith{config->weapons.startingWeapons.at(0)->guid}), "Deal 150 damage with Peashooter"},
        {quest(2, WithoutParams{StandardQuestType::DeliverBombs}), "Deliver 2 bombs in bombing run"},
        {quest(1, WithoutParams{StandardQuestType::HoldHarvestTokens}), "Hold 1 ring in harvest"},
        {quest(3, WithoutParams{StandardQuestType::KillEnemyNearPayload}), "Kill 3 enemies near payload"},
    };
    for (const auto& [daily, text] : cases) {
        EXPECT_EQ(DailyQuestExts::toString(daily), text);
        EXPECT_TRUE(config->dailyQuestsIcons.find(daily)) << text;
    }
    // One error for the whole table: it belongs to the quest without a weapon, and the other rows
    // must log nothing.
    EXPECT_THAT(takeErrors(), ElementsAre(HasSubstr("not found!")));
}

TEST_F(GameData, EachQuestKindHasItsIcon) {
    using namespace ConcreteDailyQuestType;
    using enum StandardQuestType;
    const auto& icons = GameConfigAsset::instance()->dailyQuestsIcons;
    const auto quest = [](Kind kind) { return DailyQuest{None, 1, a(std::move(kind))}; };
    const auto standard = [&](StandardQuestType type) { return quest(WithoutParams{type}); };
    const auto kestrum = [&](KestrumStandardQuestType type) { return quest(WithoutParams{type}); };
    const auto character = GameConfigAsset::instance()->tutorial.startingCharacter->guid;
    // Grouping follows the icon and not the wording: killing with a given weapon counts as damage,
    // and playing a mode shows the score icon while winning one shows the win icon.
    const std::pair<std::vector<DailyQuest>, Handle<Sprite>> cases[] = {
        {{standard(KillEnemies), standard(KillBombHolder), standard(KillFlagHolder), standard(KillRingHolder),
          standard(KillEnemyNearPayload)},
         icons.kill},
        {{standard(DealDamage), standard(DealDamageWithMelee), standard(PunchEnemy), standard(DealDamageWithBMan),
          standard(DealDamageWithTurret), quest(KillEnemiesWith{}), quest(DealDamageWith{})},
         icons.dealDamage},
        {{standard(CollectArmor), standard(ReturnFlags)}, icons.collect},
        {{standard(FreezeEnemies)}, icons.effectFreeze},
        {{standard(StunEnemies)}, icons.effectShock},
        {{standard(SetEnemiesOnFire)}, icons.effectFire},
        {{standard(DeliverBombs), standard(DeliverFlags)}, icons.deliver},
        {{standard(HoldHarvestTokens), standard(MovePayload), kestrum(KestrumStandardQuestType::GainScore),
          quest(PlayGameMode{TeamGameMode::Payload})},
         icons.score},
        {{kestrum(KestrumStandardQuestType::WinGame), quest(WinGameMode{TeamGameMode::Harvest}),
          quest(PlayWithCharacter{character})},
         icons.win},
    };
    std::vector<Handle<Sprite>> distinct;
    for (const auto& [quests, icon] : cases) {
        // Two empty handles could compare equal, so a missing sprite has to be ruled out before
        // the comparisons below mean anything.
        ASSERT_TRUE(icon);
        // Keeps one of each sprite. If two groups shared a picture, the comparisons would still
        // pass, but the final count would drop below nine.
        if (std::ranges::find(distinct, icon) == distinct.end()) distinct.push_back(icon);
        for (const auto& daily : quests) EXPECT_EQ(icons.find(daily), icon) << DailyQuestExts::toString(daily);
    }
    EXPECT_EQ(distinct.size(), 9u) << "the nine icons are told apart";
    // A value outside the enumeration throws and does not fall back to some icon, so a new quest
    // type needs its own case in the lookup.
    EXPECT_THROW((void)icons.find(standard(static_cast<StandardQuestType>(200))), ArgumentOutOfRangeException);
    (void)takeErrors();
}

TEST_F(ProgressionTest, EachTechnologyKindShowsAnIconOfTheGame) {
    const auto icons = Resources::require<TechnologyIcons>("data/menus/technology_icons");
    const auto of = [](TechnologyType type) {
        Technology technology;
        technology.type = type;
        return technology;
    };
    // Kinds are visited by number, with 20 left out, so a kind numbered above 65 is reached only
    // if this bound is raised.
    for (int number = 0; number <= 65; ++number) {
        if (number == 20) continue;
        EXPECT_TRUE(icons->get(of(TechnologyType(number)))) << toText(TechnologyType(number));
    }
    // These show another kind's icon.
    for (const auto& [type, entry] : {std::pair{TechnologyType::KnockbackOnSelf, "KnockBackInAir"},
                                      {TechnologyType::RangedReduceSpread, "ReduceSpread"},
                                      {TechnologyType::ReloadSpeedOnCharacter, "ReloadSpeed"},
                                      {TechnologyType::Damage, "Damage"}}) {
        // Comparing addresses proves that the lookup lands on the named entry itself; if the name
        // had no entry, find could not return a matching address.
        EXPECT_EQ(&icons->get(of(type)), icons->icons.find(entry)) << toText(type);
    }
}

TEST_F(ProgressionTest, EachTipIsShownOnce) {
    const auto tips = Resources::require<GameTipsSO>("data/tips");
    tips->showFor = qel::lib::Duration(50);
    std::vector<std::string> shown;
    // The first tip arrives during this call, before any time has passed, which is why one is
    // already in the list on the next line.
    const auto showing = GameTipsSO::Init(*tips).showTips(tracker, [&](const auto& tip) { shown.push_back(tip); });
    EXPECT_EQ(shown.size(), 1u);
    step(200);
    // The order is left open, but the matcher pairs the elements one to one, so a repeated or
    // skipped tip fails.
    EXPECT_THAT(shown, testing::UnorderedElementsAreArray(tips->tips));
    EXPECT_FALSE(showing->unsubscribe()) << "it should have ended itself";
}

} // namespace
} // namespace game
