#pragma once

#include <memory>
#include <string>

#include "menus/main/main_screen.h"

namespace menus::testing {

/// What the main screen reads of the session besides the player's state, id, friend service, server configuration and
/// stored choices, each value a cell of its own that a test may change, and the session made of them: a player of
/// level 2 at stage 2, with 3 of 10 pool keys and no tutorial under way, on a desktop debug build.
struct MainScreenValues {
    MainScreenSession mainScreenSession(GameStateRx state, UserId you, std::shared_ptr<FriendServiceManager> friends,
                                        const ServerGameConfig* config, PrefValStorage& prefs) const {
        MainScreenSession s;
        s.gameStateRx = state;
        s.playerLevel = level;
        s.playerNickname = nickname;
        s.userId = std::move(you);
        s.friendService = std::move(friends);
        s.serverGameConfig = config;
        s.newTutorialConceptCanBeIntroduced = newConcept;
        s.firstTimePlayTutorialShouldStart = playTutorialShouldStart;
        s.activeUiTutorialOpt = activeTutorial;
        s.reminders = {pool, max, rate, state, freeOffers};
        s.stages = {stage, CampaignStage{11}, prefs, nextReward, levelRewardsTutorial, activeTutorial};
        s.quests = {state, RxVal<std::uint32_t>::constant(150),
                    RxVal<Option<ClaimDailyMissionTutorial>>::constant(None), RxVal<bool>::constant(false),
                    activeTutorial};
        s.regionPings = [this] { return Future<RegionPingsManager::Result>::successful(regionPings); };
        s.isStandalone = standalone;
        s.isDebugBuild = true;
        return s;
    }

    RxRef<Level> level{Level{2}};
    RxRef<std::string> nickname{"me"};
    RxRef<bool> newConcept{false}, playTutorialShouldStart{false}, freeOffers{false}, levelRewardsTutorial{false};
    RxRef<Option<UiTutorial>> activeTutorial{None};
    RxRef<ChestKeys> pool{ChestKeys{3}};
    RxRef<MaxChestKeys> max{MaxChestKeys{10}};
    RxRef<PassiveIncomeChestKeysPerSecond> rate{PassiveIncomeChestKeysPerSecond{6.0 / 3600}};
    RxRef<CampaignStage> stage{CampaignStage{2}};
    /// What each measurement of the relay's regions gives at once.
    RegionPingsManager::Result regionPings = RegionPingsManager::Result::Right(Regions{});
    RxRef<Option<Level>> nextReward{None};
    /// A desktop build: back on the main screen asks to leave the game.
    bool standalone = true;
};

} // namespace menus::testing
