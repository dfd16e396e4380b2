/*
 * Runs an automated match on Android when the launch intent asks for it. The check compares the
 * intent's action with one fixed text. A run brings up the services and database, looks up the
 * map, builds a local bot match from a fixed seed and hands it to the map loader with its
 * settings. Control then comes back through the finish callback, which ends the process once the
 * finish screen has closed.
 */
#include "flow/startup/test_mode.h"

#include "game/analytics/game_analytics.h"
#include "game/match/loading/map_loading_controller.h"
#include "game/match/session/match_settings.h"
#include "game/match/session/session_config.h"
#include "online/matchmaking/corvex_room.h"
#include "online/session/initializer.h"
#include "platform/engine/system/application.h"
#include "progression/data/assets/map_asset.h"
#include "progression/data/database/kestrum_db.h"
#include "records/quests/daily_quests.h"
#include "sim/data/map/map_extra_data.h"
#include "toolkit/android/android_activity.h"
#include "toolkit/android/system/intent.h"

namespace flow {

void TestMode::isTestModeAndroid(bool& result) {
    if (Application::platform() != RuntimePlatform::Android) return;
    const Option<std::string> action = android::AndroidActivity::current().getIntent().getAction();
    result = action && action.get() == testLoopAction;
}

bool TestMode::isTestMode() {
    // The start value matters: off Android the call below returns without writing to it.
    bool result = false;
    isTestModeAndroid(result);
    return result;
}

void TestMode::run(const std::string& mapLink) {
    Initializer::postPrivacyPolicyAccepted();
    KestrumDB::Init();
    // A link that matches no map throws here, before a match is built.
    const Handle<MapAsset> map = CorvexRoom::findMapAsset(mapLink).rightOrThrow();
    const auto& modes = map->extrasAsset()->Settings().gameModes().supported();
    if (modes.empty()) {
        Log::d().error(format("Test mode map {0} has no supported game modes!", map->name()));
        Application::quit();
        // The return keeps `modes.front()` below from reading an empty list.
        return;
    }
    const auto descriptor = Local::createRandomLocal(QGuid::random(), map, modes.front(), bots, None, None, None,
                                                     Rng(Rng::Seed(seed)), false, false);
    descriptor->setDeveloperSwitches({.BotsDriveEveryone = true});
    auto settings = MatchSettings::empty();
    settings.onGameFinished =
        MatchSettings::gameFinished([](const MatchResults&, const Future<Unit>& finishScreenClosed) {
            finishScreenClosed.onComplete([](const Unit&) {
                Log::d().debug("Test mode finished!");
                Application::quit();
            });
            // This future is complete already, so it holds nothing up; the quit hangs on
            // `finishScreenClosed` instead.
            return Future<Unit>::successful(Unit());
        });
    settings.analytics = std::make_shared<NoOpGameAnalytics>();
    settings.isTestMode = true;
    settings.dailyQuests = qel::replays::daily_quests::DailyQuestsProgress::createEmpty();
    settings.showInGameStats = game::ShowInGameStats::PingAndFPS;
    settings.getIconForRank = nullptr;
    settings.showLevels = true;
    settings.showBotIcons = false;
    settings.localInputArgs = LocalInputArgs();
    MapLoadingController::loadMapAndLaunchGameAndLog(descriptor, std::move(settings));
}

} // namespace flow
