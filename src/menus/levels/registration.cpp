/*
 * Registers the level components as object types and adds a preview sample that builds the level
 * rewards screen from hand-made data. The sample parses a player state from JSON, pairs it with a
 * fixed reward list and passes both to the screen constructor that takes a LevelRewardsSession, so
 * it needs no logged-in session. The variant "start" gives a player with nothing claimed, and
 * "tutorial" adds a pending tutorial to the default player.
 */
#include "menus/levels/registration.h"

#include "core/json/config.h"
#include "menus/framework/menus_preview.h"
#include "menus/levels/level_rewards_screen.h"
#include "platform/engine/content/registration.h"
#include "progression/data/database/kestrum_db.h"

namespace menus {
namespace {

/// A player at stage 4 who claimed the first reward; the track has every kind of reward.
void levelRewardsSample(Handle<SceneNode> root, const std::string& variant, MenusPreview& preview) {
    KestrumDB::Init();
    const auto& config = *GameConfigAsset::instance();
    // Takes the second character and the last starting weapon, so the config must hold at least
    // two characters and one starting weapon.
    const auto character = config.charactersData.characters.at(1);
    const auto weapon = config.weapons.startingWeapons.back();
    const std::uint32_t stage = variant == "start" ? 0 : 4;
    // Doubled braces are format's escapes for literal ones. The claimed list becomes [] for
    // "start" and [1] otherwise.
    const auto json = format(R"({{"state": {{
        "user": {{"nickname": "Kestrel", "softCurrency": 1200, "hardCurrency": 40, "availableAdSpins": 0,
                 "skinTokens": 5, "researchTokens": 12, "character": "{0}",
                 "chestKeys": {{"poolKeys": 0, "spinKeys": 0, "lastChestKeysChange": 0}}, "nextOffersRefresh": 0,
                 "dailyQuestRefresh": 0, "doublers": 0,
                 "dailyQuests": {{"e": [null, 0, 0], "m": [null, 0, 0], "h": [null, 0, 0]}}, "tutorialsPassed": 0,
                 "claimedRewards": [{1}], "mmr": 1000, "expandedStorageLevel": 0, "campaignStage": {2}}},
        "upgradables": [], "technologies": [], "selectedStartingWeapons": {{}}, "skinParts": {{}}}}}})",
                             character->guid.asString(), variant == "start" ? "" : "1", stage);
    const RxRef<std::shared_ptr<GameState>> state(
        Config::parseJson(json).rightOrThrow().get("state", GameState::parser(MMR{1000})),
        [](const auto&, const auto&) { return false; });
    const auto reward = [](std::uint32_t level, std::int16_t id, LevelRewardType type) {
        return LevelReward{Level(level), id, std::move(type)};
    };
    // Reward ids are separate from levels: id 4 sits at level 5. The claimed list above holds ids.
    const ImmutableArray<LevelReward> rewards{
        reward(1, 1, {LevelRewardType::SoftCurrency{200}}),
        reward(2, 2, {LevelRewardType::Character{character->guid}}),
        reward(3, 3, {LevelRewardType::ResearchTokens{5}}),
        reward(5, 4, {LevelRewardType::StarterWeapon{weapon->guid}}),
        reward(7, 5, {LevelRewardType::HardCurrency{20}}),
        reward(9, 6, {LevelRewardType::Doublers{2}}),
        reward(12, 7, {LevelRewardType::SkinTokens{10}}),
    };
    // A constant that doesn't follow the state, so it has to agree with the claimed list by hand:
    // with id 1 claimed, the next reward is at level 2.
    const RxVal<Option<Level>> next = RxVal<Option<Level>>::constant(some(Level(variant == "start" ? 1 : 2)));
    const RxRef<Option<LevelRewardCharacterTutorial>> tutorial(
        variant == "tutorial"
            ? some(LevelRewardCharacterTutorial{LevelRewardCharacterTutorial::State::ClaimLevelReward})
            : None);
    const auto screen = std::make_shared<LevelRewardsScreen::Init>(
        root->getComponent<LevelRewardsScreen>(), preview.tracker,
        LevelRewardsSession{state, rewards, next, tutorial, RxRef<Option<UiTutorial>>(None)}, preview.events, config,
        RxVal<bool>::constant(false));
    screen->onEnter();
    // The local pointer ends with this function, so the preview holds the screen from here on.
    preview.keep.push_back(screen);
}

} // namespace

void registerLevelTypes() {
    kestrum::registerObjectTypes<LevelRewardsItem, LevelRewardsScreen, LevelIndicator, HardCurrencyButton>();
    MenusPreview::addSample("templates/menus/levels/level_rewards_screen", levelRewardsSample);
}

} // namespace menus
