#include "records/matched/matched.h"

#include <set>

#include <gtest/gtest.h>

#include "core/json/config.h"
#include "core/json/json.h"
#include "server/game/matched.h"
#include "server/game/rules.h"
#include "server/local_server.h"
#include "server/support/server_fixture.h"

namespace server::testing {
namespace {

using qel::replays::matched::BotData;
using qel::replays::matched::UserData;

const std::string rook = assetGuid("characters/rook");
const std::string pistol = assetGuid("weapons/pistol");
const std::string hat = "0b9a1f4e-2c3d-4e5f-8a7b-6c5d4e3f2a1b";
const std::string nonce = "AAECAwQFBgcICQoLDA0ODw==";

/// A rook with a pistol who researched a few technologies and wears a hat. Rook's rows start with MaxHealth 5,
/// ReloadSpeedOnCharacter 2% and WeaponXpGain 10% (row 5); the pistol's with Range 5%, then HeadShotDamage 5%, a row
/// of variants that never adds up, and ProjectileSpeed 5% with KnockbackOnTarget after it.
class MatchedUser : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        content = GameContent::load(defaultContentDir(), defaultContentDir().parent_path());
    }

    MatchedUser() {
        Random random(7);
        state = newPlayerState(*content, 1'700'000'000, random);
        const auto& rookSlots = content->findUpgradable(rook)->technologySlots;
        const auto& pistolSlots = content->findUpgradable(pistol)->technologySlots;
        state.setTechnology(rookSlots[1], true);     // MaxArmor 15 in place of MaxHealth 5
        state.setTechnology(rookSlots[4], false);    // RangedDamage 4%, unlocked only
        state.setTechnology(rookSlots[17], true);    // ReloadSpeedOnCharacter 6% in place of WeaponXpGain 10%
        state.setTechnology(pistolSlots[1], true);   // ProjectileSpeed 15% in place of Range 5%
        state.setTechnology(pistolSlots[7], false);  // RangedWeaponProjectile B, unlocked only
        state.setTechnology(pistolSlots[8], true);   // RangedWeaponProjectile C
        state.setTechnology(pistolSlots[10], false); // KnockbackOnTarget, unlocked only
        state.skinParts[rook].all.push_back(hat);
        state.skinParts[rook].active.emplace_back(hat, "hat");
    }

    /// The entry as the client reads it.
    template <class Data = UserData>
    static Data parsed(const JsonNode& entry) {
        const auto config = Config::parseJson(R"({"it": )" + Json::Serialize(entry) + "}").rightOrThrow();
        return config.eitherGet("it", Data::parser()).rightOrThrow();
    }

    static inline std::shared_ptr<const GameContent> content;
    PlayerState state;
};

/// One value of a matched user's technologies, in its JSON form.
struct TechnologyValue {
    const JsonNode& values;
    std::string_view key, json;
};

TEST_F(MatchedUser, CarriesTheWornPartsAndTheResearchedValuesThatTheClientReads) {
    const JsonNode user = matchedUserJson(*content, state, nonce);
    EXPECT_EQ(Json::Serialize(at(user, "skinnedCharacter")),
              Json::Serialize(JsonObject{{"character", rook}, {"skinItems", JsonList{hat}}}));
    const JsonNode& character = at(user, "characterTechnologies");
    const JsonNode& weapon = at(user, "weaponTechnologies." + pistol);
    EXPECT_EQ(at(user, "weaponTechnologies").asObject()->size(), 1u);
    const TechnologyValue cases[] = {
        {character, "ema1", "15"},    {character, "emh", "0"},       {character, "rsmcoc", "\"0.08\""},
        {character, "rdmc", "\"0\""}, {character, "wxgmc", "\"0\""}, {character, "hpmc", "\"0.1\""},
        {weapon, "psmc", "\"0.2\""},  {weapon, "rmc", "\"0\""},      {weapon, "rwp", "2"},
        {weapon, "kote", "false"},    {weapon, "rs", "\"0\""},       {weapon, "hsmc", "\"0.05\""},
    };
    for (const auto& [values, key, json] : cases) {
        EXPECT_EQ(values.asObject()->size(), 65u);
        EXPECT_EQ(Json::Serialize(at(values, std::string(key))), json) << key;
    }

    const UserData read = parsed(user);
    const auto& data = read.characterData;
    ASSERT_EQ(data.skinnedCharacter.skinItems.size(), 1u);
    EXPECT_EQ(data.skinnedCharacter.skinItems[0].asString(), hat);
    EXPECT_EQ(data.character.extraMaxArmor, 15);
    EXPECT_EQ(data.character.extraMaxHealth, 0);
    EXPECT_NEAR(data.character.reloadSpeedMultiplierChangeOnCharacter.percentage.asFloat(), 0.08, 1e-4);
    const auto* pistolValues = data.weapons.find(pistol);
    ASSERT_NE(pistolValues, nullptr);
    EXPECT_NEAR(pistolValues->projectileSpeedMultiplierChange.percentage.asFloat(), 0.2, 1e-4);
    EXPECT_EQ(pistolValues->rangedWeaponProjectile, detrix::ThreeAType::C);
    EXPECT_FALSE(pistolValues->knockbackOnTargetEffect);
}

/// In the campaign every unlocked technology of a row that allows it acts too.
TEST_F(MatchedUser, CampaignAddsTheUnlockedTechnologiesOfAdditiveRows) {
    const JsonNode user = matchedUserJson(*content, state, nonce, MatchKind::Campaign);
    const JsonNode& character = at(user, "characterTechnologies");
    const JsonNode& weapon = at(user, "weaponTechnologies." + pistol);
    const TechnologyValue cases[] = {
        {character, "emh", "5"},         {character, "ema1", "15"},   {character, "rdmc", "\"0.04\""},
        {character, "wxgmc", "\"0.1\""}, {weapon, "rmc", "\"0.05\""}, {weapon, "rwp", "2"},
        {weapon, "kote", "true"},
    };
    for (const auto& [values, key, json] : cases) EXPECT_EQ(Json::Serialize(at(values, std::string(key))), json) << key;
    const UserData read = parsed(user);
    EXPECT_NEAR(read.characterData.character.rangedDamageMultiplierChange.percentage.asFloat(), 0.04, 1e-4);
    EXPECT_TRUE(read.characterData.weapons.find(pistol)->knockbackOnTargetEffect);
}

/// A new player's tree acts by its defaults, and a character without a stored part wears none.
TEST_F(MatchedUser, NewPlayerBringsEachRowsDefault) {
    Random random(7);
    const PlayerState fresh = newPlayerState(*content, 1'700'000'000, random);
    const JsonNode user = matchedUserJson(*content, fresh, nonce);
    EXPECT_EQ(Json::Serialize(at(user, "skinnedCharacter.skinItems")), "[]");
    EXPECT_EQ(Json::Serialize(at(user, "characterTechnologies.emh")), "5");
    EXPECT_EQ(Json::Serialize(at(user, "characterTechnologies.ema1")), "0");
    EXPECT_EQ(Json::Serialize(at(user, "weaponTechnologies." + pistol + ".rwp")), "0");
    EXPECT_EQ(parsed(user).characterData.character.extraMaxHealth, 5);
}

/// A mode tutorial is a small match: one team mate against two of the weakest bots, none named as another player.
TEST_F(MatchedUser, ModeTutorialsBringATeamMateAndTheWeakestRivalsAsBotDataNamedApart) {
    state.nickname = some(std::string("Scrapper"));
    const JsonNode progress = gameProgressJson(*content, state);
    EXPECT_EQ(Json::Serialize(at(progress, "intro")), Json::Serialize(at(content->gameProgress, "intro")));
    const JsonObject& tutorials = *at(progress, "gameModeTutorials").asObject();
    EXPECT_EQ(tutorials.size(), 5u);
    for (const auto& [mode, tutorial] : tutorials) {
        EXPECT_EQ(textAt(tutorial, "map"), textAt(content->gameProgress, "gameModeTutorials." + mode + ".map"));
        std::set<std::string> names{"Scrapper"};
        for (const auto& [team, size, difficulty] : {std::tuple{"playerBots", 1u, 1}, {"enemyBots", 2u, 0}}) {
            const JsonList& bots = *at(tutorial, team).asList();
            EXPECT_EQ(bots.size(), size) << mode << " " << team;
            for (const JsonNode& bot : bots) {
                EXPECT_TRUE(names.insert(parsed<BotData>(bot).characterData.name).second) << mode << " " << team;
                EXPECT_EQ(integerAt(bot, "botDifficulty"), difficulty) << mode << " " << team;
            }
        }
    }
}

} // namespace
} // namespace server::testing
