/*
 * Checks the rules by which the server reads its game content, and the shipped content itself.
 * Small YAML texts are turned into JSON or into refusals that name a file and line. The shipped
 * content is loaded through GameContent::load and held against the assets as detrix::GameContent
 * reads them, so that ids, maps and modes agree on both sides. Technology rows are parsed against
 * a table of four keys and summed. The refusal tests edit a copy of the content folder and compare
 * the message with which its load stops.
 */
#include <algorithm>
#include <fstream>
#include <functional>
#include <optional>
#include <set>

#include <gmock/gmock.h>

#include "core/fields/asset_files.h"
#include "core/fields/asset_node.h"
#include "core/json/json.h"
#include "server/content/game_content.h"
#include "server/content/json_fields.h"
#include "server/content/yaml_json.h"
#include "server/support/server_fixture.h"
#include "sim/data/assets/character_data.h"
#include "sim/data/assets/weapon_data.h"
#include "sim/maps/baked_map.h"
#include "sim/maps/game_content.h"
#include "sim/values/game_mode.h"
#include "sim/values/qguid.h"

namespace server::testing {
namespace {

namespace fs = std::filesystem;
using ::testing::AllOf;
using ::testing::HasSubstr;
using ::testing::Optional;
using ::testing::StartsWith;
using ::testing::StrEq;

// Comparing serialized text keeps a number apart from a quoted one: 1.5 and "1.5" must give
// different JSON. A plain 08:00 stays a text, and a key without a value gives null just as ~ does.
// The last case holds the largest unsigned 64-bit number, which a double could not carry exactly.
TEST(YamlContent, PlainAndQuotedScalarsBecomeTheirJson) {
    const struct {
        std::string_view yaml;
        std::string_view json;
    } cases[] = {
        {"a: 1", R"({"a":1})"},
        {"a: -7", R"({"a":-7})"},
        {"a: \"1.5\"", R"({"a":"1.5"})"},
        {"a: 1.5", R"({"a":1.5})"},
        {"a: ~", R"({"a":null})"},
        {"a:", R"({"a":null})"},
        {"a: true", R"({"a":true})"},
        {"a: 'true'", R"({"a":"true"})"},
        {"a: 08:00", R"({"a":"08:00"})"},
        {"a: [1, two, {b: c}]", R"({"a":[1,"two",{"b":"c"}]})"},
        {"- x\n- 18446744073709551615", R"(["x",18446744073709551615])"},
    };
    for (const auto& [yaml, json] : cases) EXPECT_EQ(Json::Serialize(yamlToJson(yaml)), json) << yaml;
}

TEST(YamlContent, RefusesWhatItCannotMapAndNamesTheLine) {
    const struct {
        std::string_view yaml;
        std::string_view message;
    } cases[] = {
        {"a: 1\nb: [1, 2", "f.yaml:"},
        {"a: &x 1\nb: *x", "f.yaml:2: aliases are not allowed"},
        {"a: !!str 1", "f.yaml:1: tags are not allowed"},
        {"a: 1\na: 2", "f.yaml:2: the key 'a' is given twice"},
        {"? [1]\n: 2", "f.yaml:1: a key must be a text"},
    };
    for (const auto& [yaml, message] : cases) {
        try {
            yamlToJson(yaml, "f.yaml");
            // Reached only when the YAML was accepted. An exception of another type is not caught
            // below and fails the test as well.
            ADD_FAILURE() << yaml;
        } catch (const ContentException& error) {
            EXPECT_TRUE(error.message().starts_with(message)) << error.message();
        }
    }
}

/// The server names assets by the ids that the match's own loader gives them.
TEST(GameContentFiles, IdsMatchTheAuthoredAssets) {
    const fs::path assets = defaultContentDir().parent_path();
    const auto content = GameContent::load(defaultContentDir(), assets);
    AssetFiles files(assets.string());
    // Declared before the content that is built from it, so it is also destroyed after it.
    const detrix::GameContent authored(files);

    // Sets make the comparison independent of the order in which either side lists its assets.
    std::set<std::string> characters, starters, served, servedStarters;
    for (const auto* character : authored.characters()) characters.insert(character->guid);
    for (const auto* weapon : authored.starterWeapons()) starters.insert(weapon->guid);
    for (const auto& [guid, upgradable] : content->upgradables) {
        // Upgradables of kinds other than these two take no part in the comparison.
        if (upgradable.kind == Upgradable::Kind::Character) served.insert(guid);
        if (upgradable.kind == Upgradable::Kind::StartingWeapon) servedStarters.insert(guid);
    }
    EXPECT_EQ(served, characters);
    EXPECT_EQ(servedStarters, starters);
    // Two empty sets would be equal, so this makes sure that the starter weapons were really
    // compared.
    EXPECT_GE(starters.size(), 2u);
    // The lookup goes by name and throws when the server lacks the map, so a missing map fails the
    // test just as a different id does.
    for (const auto& map : authored.maps()) EXPECT_EQ(content->maps.at(map.name), map.map->guid) << map.name;
    // Slots come in rows of three, so a remainder would mean an incomplete row. An upgradable
    // without slots passes.
    for (const auto& [guid, upgradable] : content->upgradables) EXPECT_EQ(upgradable.technologySlots.size() % 3, 0u);
}

/// Every player owns the default part of each of the nine item types, numbered as the rig's wardrobe names them.
TEST(GameContentFiles, EveryCharacterHasOneDefaultSkinPartOfEachType) {
    const auto content = GameContent::load(defaultContentDir(), defaultContentDir().parent_path());
    for (const std::string& guid : content->characters) {
        const std::vector<std::string>& parts = content->upgradables.at(guid).defaultSkinParts;
        // The set drops repeats, so a part listed twice cannot stand in for a missing one: eight
        // different parts and a repeat count as 8.
        EXPECT_EQ(std::set<std::string>(parts.begin(), parts.end()).size(), 9u) << guid;
    }
    const auto& rook = content->upgradables.at(assetGuid("characters/rook")).defaultSkinParts;
    // The id is derived from the name again here, which ties the content to its exact spelling,
    // including the space in "glasses default".
    EXPECT_NE(std::ranges::find(rook, detrix::QGuid::fromName("skins/rook/glasses default").asString()), rook.end());
}

/// A match that the server starts on a map without its mode cannot begin: every campaign stage and every mode's
/// tutorial must name a map that has the mode.
TEST(GameContentFiles, EveryStageAndTutorialPlaysAModeItsMapHas) {
    const fs::path assets = defaultContentDir().parent_path();
    const auto content = GameContent::load(defaultContentDir(), assets);
    AssetFiles files(assets.string());
    const detrix::GameContent authored(files);
    // The keys are the spellings that the content uses for modes. A stage or tutorial with a mode
    // absent from this table fails in the check below, so a new mode needs an entry here.
    const std::map<std::string, detrix::GameMode> modes = {
        {"deathmatch", detrix::GameMode::Deathmatch},  {"team-deathmatch", detrix::GameMode::TeamDeathmatch},
        {"bombing-run", detrix::GameMode::BombingRun}, {"capture-the-flag", detrix::GameMode::CaptureTheFlag},
        {"payload", detrix::GameMode::Payload},        {"harvest", detrix::GameMode::Harvest},
        {"conquest", detrix::GameMode::Conquest},      {"tutorial", detrix::GameMode::Tutorial},
    };
    // A failed ASSERT returns from this lambda only, so the loops below go on and report every bad
    // stage or tutorial in one run. ASSERT also requires that the lambda returns nothing.
    const auto check = [&](const std::string& mapGuid, const std::string& mode, const std::string& what) {
        const auto map = std::ranges::find_if(authored.maps(), [&](const auto& m) { return m.map->guid == mapGuid; });
        // Both assertions guard the last line: the iterator must point at a map before it is
        // dereferenced, and modes.at would throw on an unknown mode.
        ASSERT_NE(map, authored.maps().end()) << what;
        ASSERT_TRUE(modes.contains(mode)) << what << ": " << mode;
        EXPECT_TRUE(map->supports(modes.at(mode))) << what << ": " << map->name << " has no " << mode;
    };
    for (std::size_t i = 0; i < content->campaign.size(); ++i) {
        check(content->campaign[i].map, content->campaign[i].mode, format("campaign stage {0}", i));
    }
    // The intro and the starting mode's tutorial are played with a teacher, in the tutorial mode.
    for (const char* teacher : {"intro", "startingGameModeTutorial"}) {
        const JsonNode* tutorial = content->gameProgress.asObject()->find(teacher);
        ASSERT_NE(tutorial, nullptr) << teacher;
        check(*tutorial->asObject()->find("map")->asText(), "tutorial", teacher);
    }
    const JsonNode* tutorials = content->gameProgress.asObject()->find("gameModeTutorials");
    ASSERT_NE(tutorials, nullptr);
    // Here the key of each member is itself the mode that its map must support, so a tutorial
    // filed under "payload" needs a map with Payload.
    for (const auto& member : *tutorials->asObject()) {
        check(*member.Value.asObject()->find("map")->asText(), member.Key, "the tutorial of " + member.Key);
    }
}

/// The client shows a rank by its icon and frame: a rank beyond them logs an error on every loading screen.
TEST(GameContentFiles, EveryRankHasTheClientsIconAndFrame) {
    const auto content = GameContent::load(defaultContentDir(), defaultContentDir().parent_path());
    const JsonNode* ranks = content->staticConfig.find("mmrRanks");
    ASSERT_NE(ranks, nullptr);
    const std::string yaml = readFile(defaultContentDir().parent_path() / "db/config/game.yaml");
    const AssetNode config = AssetNode::parse(yaml, "game.yaml");
    // Equality works in both directions: adding a rank without an icon and a frame fails, and so
    // does adding an icon or a frame without a rank.
    EXPECT_EQ(ranks->asList()->size(), config.at("rankIcons").items().size());
    EXPECT_EQ(ranks->asList()->size(), config.at("rankFrames").items().size());
}

TEST(GameContentFiles, ShippedContentHasWhatTheClientNeeds) {
    const auto content = GameContent::load(defaultContentDir(), defaultContentDir().parent_path());
    EXPECT_EQ(content->chestRules.wheel.size(), 8u);
    for (const auto& pool : content->quests) EXPECT_FALSE(pool.empty());
    // An exact count, unlike the lower bounds around it: adding or removing a technology value
    // means changing this number too.
    EXPECT_EQ(content->technologyValues.keys.size(), 65u);
    EXPECT_GE(content->tutorialRewards.size(), 2u);
    EXPECT_FALSE(content->campaign.empty());
    EXPECT_FALSE(content->levelRewards.empty());
}

/// A small table: one key of each kind.
TechnologyValueTable smallTable() {
    // The first list gives each key its kind, the second maps an effect's name to the index of its
    // key. "Count 2" thus has index 1 and adds to "c".
    return {{{"a", "percentage"}, {"c", "ushort"}, {"f", "bool"}, {"v", "threeA"}},
            {{"Pct", 0}, {"Count", 1}, {"Flag", 2}, {"Variant", 3}}};
}

/// Every technology of one row of three, summed.
std::string sumOfRow(std::string_view row) {
    const TechnologyValueTable table = smallTable();
    // The row becomes the only one of its tree. A malformed row throws from here, which the
    // refusal test below relies on.
    const auto rows = readTechnologyRows(AssetNode::parse(format("technologies: [{0}]", row)), "owner", table);
    TechnologySum sum(table);
    for (const TechnologyRow& read : rows)
        for (const TechnologyEffect& effect : read.effects) sum.add(effect);
    return Json::Serialize(sum.toJson());
}

TEST(TechnologyTrees, ValuesAddUpExactlyInTheirKinds) {
    // Percentages add up as exact decimals and are sent as text: 2.5% + 0.125 - 5% is 0.025 +
    // 0.125 - 0.05 = 0.1, without binary rounding. Counts stop at their upper limit: 65535 + 1 + 7
    // stays 65535 instead of wrapping to 7. One true flag is enough for true. Variants count from
    // A = 0, so C, B, A ends at B, which is 1. The trailing false in the last row is the additive
    // flag, not a fourth technology.
    const struct {
        std::string_view row, json;
    } cases[] = {
        {"[Pct 2.5%, Pct 0.125, Pct -5%]", R"({"a":"0.1","c":0,"f":false,"v":0})"},
        {"[Pct 150%, Pct 0.1000000000, Pct 0.000000001]", R"({"a":"1.600000001","c":0,"f":false,"v":0})"},
        {"[Pct -25%, Pct 0, Pct 0%]", R"({"a":"-0.25","c":0,"f":false,"v":0})"},
        {"[Count 65535, Count 1, Count 7]", R"({"a":"0","c":65535,"f":false,"v":0})"},
        {"[Flag true, Flag false, Flag false]", R"({"a":"0","c":0,"f":true,"v":0})"},
        // A later variant replaces an earlier one unless it is A.
        {"[Variant B, Variant A, {effect: Variant C, guid: 00000000-0000-0000-0000-000000000001}]",
         R"({"a":"0","c":0,"f":false,"v":2})"},
        {"[Variant C, Variant B, Variant A, false]", R"({"a":"0","c":0,"f":false,"v":1})"},
    };
    for (const auto& [row, json] : cases) EXPECT_EQ(sumOfRow(row), json) << row;
}

TEST(TechnologyTrees, SlotsKeepTheirPlaceIdsOrStoredGuidAndTheRowsAdditiveFlag) {
    const TechnologyValueTable table = smallTable();
    // This tree keeps its rows under "levels", whereas the sums above give the list directly; both
    // forms are read.
    const auto rows = readTechnologyRows(
        AssetNode::parse("technologies: {levels: [[Pct 1%, Pct 2%, Pct 3%], [Flag true, {effect: Count 2, guid: "
                         "00000000-0000-0000-0000-00000000000a}, Variant B, false]]}"),
        "owner", table);
    ASSERT_EQ(rows.size(), 2u);
    // A row is additive unless a false follows its three technologies.
    EXPECT_TRUE(rows[0].canBeAdditive);
    EXPECT_FALSE(rows[1].canBeAdditive);
    // Derived ids number the slots through all rows, as row * 3 + column: the last slot of the
    // first row is 2 and the first slot of the second row is 3. Moving a technology therefore
    // changes its derived id.
    EXPECT_EQ(rows[0].slots[2], detrix::QGuid::fromName("owner/technologies/2").asString());
    EXPECT_EQ(rows[1].slots[0], detrix::QGuid::fromName("owner/technologies/3").asString());
    // A stored guid takes the place of the derived one, which would have used number 4, and leaves
    // the numbers of its neighbours alone.
    EXPECT_EQ(rows[1].slots[1], "00000000-0000-0000-0000-00000000000a");
    EXPECT_EQ(rows[1].effects[1].value, 1u);
    EXPECT_EQ(rows[1].effects[1].amount, 2);
}

// Valid entries fill up the rows so that the first entry alone is at fault, except in the row that
// is one technology short. The limit on decimals concerns the value and not its length:
// 0.0000000015 needs ten places and is refused, while 0.1000000000 in the sums above is accepted
// because its tail is zeros.
TEST(TechnologyTrees, RefusesWhatTheClientCouldNotReadAlike) {
    for (const std::string_view row :
         {"[Nope 5, Pct 1%, Pct 1%]", "[Pct five, Pct 1%, Pct 1%]", "[Pct 1e3, Pct 1%, Pct 1%]",
          "[Pct 0.0000000015, Pct 1%, Pct 1%]", "[Pct 12345678, Pct 1%, Pct 1%]", "[Count -1, Pct 1%, Pct 1%]",
          "[Count 65536, Pct 1%, Pct 1%]", "[Variant D, Pct 1%, Pct 1%]", "[Flag yes, Pct 1%, Pct 1%]",
          "[Pct, Pct 1%, Pct 1%]", "[Pct 1%, Pct 1%]", "[{guid: x}, Pct 1%, Pct 1%]"}) {
        EXPECT_THROW(sumOfRow(row), AssetException) << row;
    }
}

/// The message with which the load of the shipped content stops once `edit` has changed a copy of it in a folder of
/// its own; none when it loads.
std::optional<std::string> refusalOf(const std::function<void(const fs::path& folder)>& edit) {
    DataDir folder;
    fs::create_directories(folder.path());
    fs::copy(defaultContentDir(), folder.path(), fs::copy_options::recursive);
    edit(folder.path());
    try {
        // Only the content folder is a copy; the assets are still the shipped ones, so a refusal
        // comes from the edit. Exceptions other than ContentException pass through and fail the
        // calling test.
        GameContent::load(folder.path(), defaultContentDir().parent_path());
        return std::nullopt;
    } catch (const ContentException& error) {
        return error.message();
    }
}

/// The same with `edits` made to the copy's file `name`.
std::optional<std::string> refusalOf(const char* name, TextEdits edits) {
    // The edits can be captured by reference because the lambda runs before this call returns.
    return refusalOf([&](const fs::path& folder) { editFile(folder / name, edits); });
}

/// A tree that names a kind the table lacks stops the load, naming the asset.
TEST(GameContentFiles, UnknownTechnologyKindStopsTheLoadWithItsAsset) {
    // Removing the line from the table leaves the trees that use MaxArmor untouched, so the
    // refusal has to come from one of them.
    EXPECT_THAT(refusalOf("technology_values.yaml", {{"  MaxArmor: ema1\n", ""}}),
                Optional(AllOf(HasSubstr("MaxArmor"), HasSubstr(".yaml"))));
}

TEST(GameContentFiles, UnknownAssetNameStopsTheLoadWithItsFile) {
    EXPECT_THAT(refusalOf([](const fs::path& folder) {
                    // The temporary stream is closed at the end of this statement, so the added
                    // line is on disk before the load reads the file.
                    std::ofstream(folder / "player.yaml", std::ios::app) << "extra: $characters/nobody\n";
                }),
                Optional(StrEq("player.yaml.extra: there is no asset 'characters/nobody'")));
}

TEST(GameContentFiles, ConfigurationNeedsExactlyItsKeys) {
    // In the second case the correct key stays, so the misspelled one is the only fault. The
    // multiplier has to be a quoted decimal: without quotes it becomes a JSON number, and with a
    // comma it is no decimal.
    const struct {
        const char *from, *to, *message;
    } cases[] = {
        {"adsEnabled: false\n", "", "config.yaml.adsEnabled: missing"},
        {"adsEnabled: false\n", "adsEnabled: false\nadsEnabeld: true\n", "config.yaml.adsEnabeld: is no key"},
        {"changeNicknameCost: 50", "changeNicknameCost: -50", "config.yaml.changeNicknameCost: number out of range"},
        {"multiplier: \"1.5\"", "multiplier: 1.5", "config.yaml.characterLevelUpResearchTokens.multiplier: must be"},
        {"multiplier: \"1.5\"", "multiplier: \"1,5\"",
         "config.yaml.characterLevelUpResearchTokens.multiplier: must be"},
    };
    for (const auto& [from, to, message] : cases)
        EXPECT_THAT(refusalOf("config.yaml", {{from, to}}), Optional(StartsWith(message))) << to;
}

// The client marks an offer with its discount and charges its cost as sent: each offer must cost less than its goods
// do in the armory or in the first hard-currency pack of them, by about the discount it shows.
TEST(GameContentFiles, EveryOfferCostsItsGoodsOwnPriceLessTheDiscountItShows) {
    const auto content = GameContent::load(defaultContentDir(), defaultContentDir().parent_path());
    const auto firstPackRate = [](const JsonNode& packs) {
        const JsonFields first((*packs.asList())[0], "pack");
        // The conversion to double comes before the division, as a whole-number division would
        // drop the fraction of the rate.
        return double(first.u32("hardCurrency")) / first.u32("amount");
    };
    // Offers of a type not handled below are skipped without a check, so a new type needs its own
    // branch to be covered.
    for (const JsonNode& node : content->offerPool) {
        const JsonFields offer(node, "offer");
        const std::string& type = offer.text("type");
        double own = 0;
        if (type == "character" || type == "weapon")
            own = content->findUpgradable(offer.text(type))->unlockCost;
        else if (type == "soft-currency")
            own = offer.u32("currency") * firstPackRate(content->gold);
        else if (type == "skin-tokens")
            own = offer.u32("tokens") * firstPackRate(content->skinTokens);
        else if (type == "research-tokens")
            own = offer.u32("tokens") * firstPackRate(content->researchTokens);
        else
            continue;
        const std::string text = Json::Serialize(node);
        // Strictly less, so an offer at its goods' full price fails even if it shows a discount of
        // 0.
        EXPECT_LT(offer.u32("cost"), own) << text;
        // Goods worth 300 with a discount of 12 must cost 300 * 88 / 100 = 264. The tolerance of
        // 0.5 leaves room for rounding to a whole price.
        EXPECT_NEAR(offer.u32("cost"), own * (100 - offer.u32("discount")) / 100, 0.5) << text;
    }
}

TEST(GameContentFiles, AnOfferDearerThanItsDiscountSaysStopsTheLoad) {
    // Starting from offers whose goods are worth about 300 and 60, the cases ask for more than the
    // full price, for exactly the full price twice, and for nothing. The last one fits the
    // discount formula, since 100 off leaves 0, and is refused all the same.
    const struct {
        const char *from, *to;
    } cases[] = {
        {"cost: 264, discount: 12", "cost: 350, discount: 12"},
        {"cost: 264, discount: 12", "cost: 300, discount: 12"},
        {"cost: 42, discount: 30", "cost: 60, discount: 30"},
        {"cost: 264, discount: 12", "cost: 0, discount: 100"},
    };
    for (const auto& [from, to] : cases)
        EXPECT_THAT(refusalOf("shop.yaml", {{from, to}}), Optional(StartsWith("shop.yaml.offerPool["))) << to;
}

} // namespace
} // namespace server::testing
