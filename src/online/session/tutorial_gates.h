#pragma once

#include "online/progress/ui_tutorial.h"
#include "online/session/player_values.h"
#include "toolkit/prefs/pref_val_storage.h"

namespace online {

/// Whether each menu tutorial is completed and whether it should start now: from the state, two server-stored
/// preferences, the tutorial that the menus are running, and the rule that one session introduces one new concept.
struct MenuTutorialGates {
    /// Set by the menus as a tutorial advances.
    RxRef<Option<UiTutorial>> activeUiTutorialOpt{None};
    /// False for the rest of the session once a menu tutorial has finished.
    RxRef<bool> newTutorialConceptCanBeIntroduced{true};

    RxVal<Option<SpinWheelOfFortuneTutorial>> spinWheelOfFortuneTutorialOpt;
    RxVal<Option<ResearchTalentTutorial>> researchTalentTutorialOpt;
    RxVal<Option<LevelRewardCharacterTutorial>> levelRewardCharacterTutorialOpt;
    RxVal<Option<ClaimDailyMissionTutorial>> claimDailyMissionTutorialOpt;
    RxVal<Option<BuyStartingWeaponTutorial>> buyStartingWeaponTutorialOpt;

    RxVal<bool> firstTimePlayTutorialCompleted, wheelOfFortuneTutorialCompleted, researchTutorialCompleted,
        levelRewardsTutorialCompleted, claimDailyMissionTutorialCompleted, buyStartingWeaponTutorialCompleted;
    RxVal<bool> firstTimePlayTutorialShouldStart, wheelOfFortuneTutorialShouldStart, researchTutorialShouldStart,
        levelRewardsTutorialShouldStart, claimDailyMissionTutorialShouldStart, buyStartingWeaponTutorialShouldStart;

    struct Sources {
        GameStateRx gameStateRx;
        const ServerGameConfig* serverGameConfig = nullptr;
        Handle<GameConfigAsset> gameConfig;
        PrefValStorage prefVal;
        RxVal<std::int32_t> matchesStarted;
        /// The starting game mode's tutorial, which the first Play may ask for before any match, has been passed.
        RxVal<bool> startingModeTutorialPassed;
        IDisposableTracker* tracker = nullptr;
    };

    /// Runs first: watches for a finished tutorial.
    void watchFinishedTutorials(IDisposableTracker& tracker);
    /// The rest, after `feedbackWasAsked` is made.
    void build(const Sources& sources);

private:
    RxRef<bool> atLeastOneWeaponTalentIsResearched_{false};
    std::shared_ptr<PrefVal<bool>> wheelPref_, claimPref_;
};

} // namespace online
