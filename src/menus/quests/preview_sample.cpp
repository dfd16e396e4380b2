/*
 * Builds a made-up player from a JSON text and shows the missions bar with it in the menus
 * preview. The sample's callback picks the refresh time from the variant, wraps state and clock in
 * reactive values, starts the bar with them and only then opens it if the variant asks for that.
 * Nothing here moves the clock after it is set, so the countdown keeps its first value.
 */
#include "menus/quests/preview_sample.h"

#include "core/json/config.h"
#include "menus/framework/menus_preview.h"
#include "progression/data/assets/game_config_asset.h"
#include "progression/data/database/kestrum_db.h"

namespace menus::DailyQuestsSamples {

// Doubled braces are the format string's escape for literal ones; the single {0} takes the
// absolute refresh time, so a negative `refreshIn` gives a time already past. Text that fails to
// parse throws at rightOrThrow.
std::shared_ptr<GameState> state(UnixTime now, std::int64_t refreshIn) {
    const auto json = format(R"({{"state": {{
        "user": {{"nickname": "Kestrel", "softCurrency": 1200, "hardCurrency": 40, "availableAdSpins": 0,
                 "skinTokens": 5, "researchTokens": 12, "character": "00000000-0000-0000-0000-000000000000",
                 "chestKeys": {{"poolKeys": 0, "spinKeys": 0, "lastChestKeysChange": 0}}, "nextOffersRefresh": 0,
                 "dailyQuestRefresh": {0}, "doublers": 0,
                 "dailyQuests": {{"e": [10, 10, 0], "m": [5, 20, 2], "h": [null, 3, 6]}}, "tutorialsPassed": 0,
                 "claimedRewards": [], "mmr": 1000, "expandedStorageLevel": 0, "campaignStage": 0}},
        "upgradables": [], "technologies": [], "selectedStartingWeapons": {{}}, "skinParts": {{}}}}}})",
                             now.secondsSinceEpoch + refreshIn);
    return Config::parseJson(json).rightOrThrow().get("state", GameState::parser(MMR{1000}));
}

void addPreviewSample() {
    MenusPreview::addSample(
        "templates/menus/quests/missions_bar",
        [](Handle<SceneNode> root, const std::string& variant, MenusPreview& preview) {
            game::KestrumDB::Init();
            const auto now = UnixTime::now();
            // "refresh" lies 5 seconds in the past; the other variants have 3 * 3600 + 754 = 11554
            // seconds left, which is 3 h 12 min 34 s.
            const RxRef<std::shared_ptr<GameState>> gameState{state(now, variant == "refresh" ? -5 : 3 * 3600 + 754)};
            const RxRef<UnixTime> seconds{now};
            const DailyQuestsSession session{gameState, RxVal<std::uint32_t>::constant(150),
                                             RxVal<Option<ClaimDailyMissionTutorial>>::constant(None),
                                             RxVal<bool>::constant(false), RxRef<Option<UiTutorial>>(None)};
            const auto bar = root->getComponent<MissionsBar>();
            bar->init(preview.tracker, gameState, preview.events, session, seconds,
                      game::GameConfigAsset::instance()->dailyQuestsIcons, RxVal<bool>::constant(false));
            if (variant == "extended" || variant == "refresh")
                bar->setEditorState(MissionsBar::ExtendStates::FullyExtended);
        });
}

} // namespace menus::DailyQuestsSamples
