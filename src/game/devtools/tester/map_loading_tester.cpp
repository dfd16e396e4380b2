#include "game/devtools/tester/map_loading_tester.h"

#include <iostream>

#include "game/data/assets/map_asset.h"
#include "game/devtools/tester/match_report.h"
#include "game/match/loading/map_loading_controller.h"
#include "game/match/session/detrix_stats.h"
#include "game/match/session/session_config.h"
#include "platform/engine/system/application.h"
#include "reactive/log/log.h"
#include "sim/data/map/map_extra_data.h"

namespace game {

Option<std::string>& MapLoadingTester::mapOverride() {
    static auto& name = *new Option<std::string>();
    return name;
}

bool& MapLoadingTester::quitAfterMatch() {
    static bool quit = false;
    return quit;
}

void MapLoadingTester::start() {
    Handle<MapAsset> map = _mapToTest;
    if (const auto& name = mapOverride()) {
        KestrumDB::Init();
        map = KestrumDB::findByPath("maps/" + name.get()).as<MapAsset>();
    }
    if (!map) {
        vrk::Log::d().error("Please set map to test!");
        return;
    }
    KestrumDB::Init();
    const QGuid userId = QGuid::random();
    const auto& modes = map->extrasAsset()->Settings().gameModes().supported();
    if (modes.empty()) fail<InvalidOperationException>("The map {0} has settings for no game mode.", map->name());
    // The stored mode applies where the map has it; the stored count of players always does.
    const Option<GameMode> stored = gameModeInLocalMode().value();
    const GameMode mode =
        stored && std::ranges::find(modes, stored.get()) != modes.end() ? stored.get() : modes.front();
    const std::int32_t bots = botsFor(playersInLocalMode().value());
    const auto descriptor =
        Local::createRandomLocal(userId, map, mode, bots, character().value(), startingWeapon().value(), None,
                                 Rng::now(), sameCharacterForBots().value(), false);

    const std::string testerScene = _testerScene._scenePath;
    auto settings = MatchSettings::empty().copy(
        None,
        some(MatchSettings::gameFinished([testerScene, mapName = map->analyticsName](
                                             const MatchResults& results, const Future<Unit>& finishScreenClosed) {
            const Frame* frame = QELDetrixGame::currentFrame();
            const std::string report = frame ? matchReportJson(mapName, *frame, results) : std::string("{}");
            finishScreenClosed.onComplete([testerScene, report](const Unit&) {
                if (quitAfterMatch()) {
                    std::cout << report << std::endl;
                    Application::quit();
                    return;
                }
                SceneManager::loadScene(testerScene);
            });
        })));
    MapLoadingController::loadMapAndLaunchGameAndLog(descriptor, std::move(settings));
}

} // namespace game
