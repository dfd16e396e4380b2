/*
 * Derives, for each menu tutorial, a live "completed" and a live "should start" value. The running
 * tutorial is narrowed to one view per kind; views, game state and stored preferences give the
 * completed values, and those in turn gate the starts. The gates form a chain: first play, wheel
 * of fortune, research, level rewards, daily mission, second starting weapon, each waiting for all
 * the earlier ones. watchFinishedTutorials runs before build and closes
 * newTutorialConceptCanBeIntroduced when a tutorial finishes. Within build the order of
 * assignments counts, as each value is composed from ones already assigned.
 */
#include "online/session/tutorial_gates.h"

#include "online/progress/technology_availability.h"
#include "reactive/values/rx_val_ops.h"

namespace online {
namespace {

template <class T>
RxVal<Option<T>> viewOf(const RxVal<Option<UiTutorial>>& active) {
    // Empty both when no tutorial is running and when the running one is of another kind, so a
    // view never tells these two apart.
    return active.map(
        [](const Option<UiTutorial>& tutorial) { return tutorial ? tutorial.get().as<T>() : Option<T>(); });
}

/// No unfinished tutorial of the view's kind is running.
template <class T>
RxVal<bool> noneRunning(const RxVal<Option<T>>& view) {
    // False only while a tutorial of this kind is under way: no tutorial gives true, an unfinished
    // one false, a finished one true.
    return view.map([](const Option<T>& tutorial) { return !tutorial || tutorial.get().isFinished(); });
}

RxVal<bool> both(const RxVal<bool>& a, const RxVal<bool>& b) {
    return RxValOps::zip(a, b, [](bool x, bool y) { return x && y; });
}

// Folds from the left: three values become both(both(a, b), c). The list must hold at least one
// value, since the first is read without a test.
RxVal<bool> all(std::initializer_list<RxVal<bool>> values) {
    auto it = values.begin();
    RxVal<bool> result = *it;
    for (++it; it != values.end(); ++it) result = both(result, *it);
    return result;
}

RxVal<bool> not_(const RxVal<bool>& value) {
    return value.map([](bool b) { return !b; });
}

/// The preference turns true the first time the view holds a finished tutorial, and stays so on every device.
template <class T>
PrefVal<bool> completionPref(const PrefValStorage& prefVal, const std::string& key, const RxVal<Option<T>>& view,
                             IDisposableTracker& tracker) {
    PrefVal<bool> pref = prefVal.boolean(key, false);
    // The handler has to end its own subscription, which exists only once subscribe has returned.
    // This shared holder is captured first and filled afterwards.
    const auto subscription = std::make_shared<SubscriptionPtr>();
    *subscription = view.subscribe(tracker, [pref, subscription](const Option<T>& tutorial) {
        // Leaves the preference alone while the tutorial is absent or unfinished. It is never set
        // back to false here, so a tutorial that is closed later stays completed.
        if (!tutorial || !tutorial.get().isFinished()) return;
        pref.setValue(true);
        if (*subscription) (*subscription)->unsubscribe();
    });
    // Covers a preference that was already true when loaded, and a handler that ran inside
    // subscribe, when the holder was still empty and it could not unsubscribe itself.
    if (pref.value() && *subscription) (*subscription)->unsubscribe();
    return pref;
}

} // namespace

void MenuTutorialGates::watchFinishedTutorials(IDisposableTracker& tracker) {
    (void)activeUiTutorialOpt.subscribe(
        tracker, [canIntroduce = newTutorialConceptCanBeIntroduced](const Option<UiTutorial>& tutorial) {
            if (!tutorial) return;
            Log::d().info(format("Menu tutorial step: {0}", tutorial.get().ToString()));
            // Neither this handler nor build sets the value back to true, so one finished tutorial
            // holds back the gates that include it from then on.
            if (tutorial.get().isFinished()) canIntroduce.setValue(false);
        });
}

void MenuTutorialGates::build(const Sources& sources) {
    const GameStateRx state = sources.gameStateRx;
    // The config, the asset and the tracker are dereferenced without a test, so all three must be
    // set in Sources before the call.
    const ServerGameConfig& config = *sources.serverGameConfig;
    const GameConfigAsset& gameConfig = *sources.gameConfig;
    IDisposableTracker& tracker = *sources.tracker;

    // Any weapon technology unlocked, once and for good.
    const auto weapons = gameConfig.weapons.allWeapons();
    // The same self-ending subscription as in completionPref, but its result is a plain flag,
    // worked out again from the game state for each new object and not stored.
    const auto researched = std::make_shared<SubscriptionPtr>();
    *researched =
        state.map([](const std::shared_ptr<GameState>& s) { return s->unlockedTechnologiesV(); })
            .subscribe(tracker, [state, weapons, researched, flag = atLeastOneWeaponTalentIsResearched_](
                                    const GameState::Versioned<GameState::UnlockedTechnologies>&) {
                // The value passed in serves as a signal that the technologies changed; the set
                // itself is read from the current state. Once the flag is true it stays so,
                // whatever the state holds later.
                if (flag.value() || !anyWeaponTechnologyUnlocked(state.value()->unlockedTechnologies(), weapons))
                    return;
                flag.setValue(true);
                if (*researched) (*researched)->unsubscribe();
            });
    if (atLeastOneWeaponTalentIsResearched_.value() && *researched) (*researched)->unsubscribe();

    // The second starting weapon.
    const auto ordered = gameConfig.weapons.orderedStartingWeapons();
    // The second entry of the ordered list, so at least two starting weapons are needed. With one
    // or none the option is empty, which is logged, and the rest of build goes on.
    const Option<Handle<RangedWeaponDataAsset>> secondStartingWeaponOpt =
        ordered.size() >= 2 ? some(ordered[1]) : Option<Handle<RangedWeaponDataAsset>>();
    if (!secondStartingWeaponOpt) Log::d().error(format("{0} is None, should be Some!", "secondStartingWeaponOpt"));
    // With no second weapon this is constantly true, so the buying tutorial counts as completed
    // and does not start.
    const RxVal<bool> secondWeaponUnlocked =
        secondStartingWeaponOpt ? state.map([guid = UpgradableGuid(secondStartingWeaponOpt.get()->link())](
                                                const std::shared_ptr<GameState>& s) {
            const UpgradableState* upgradable = s->upgradables().find(guid);
            // A weapon with no entry among the upgradables counts as locked.
            return upgradable && upgradable->unlocked;
        })
                                : RxVal<bool>::constant(true);

    // The views come first because the completed values below are mapped from them.
    spinWheelOfFortuneTutorialOpt = viewOf<SpinWheelOfFortuneTutorial>(activeUiTutorialOpt);
    researchTalentTutorialOpt = viewOf<ResearchTalentTutorial>(activeUiTutorialOpt);
    levelRewardCharacterTutorialOpt = viewOf<LevelRewardCharacterTutorial>(activeUiTutorialOpt);
    claimDailyMissionTutorialOpt = viewOf<ClaimDailyMissionTutorial>(activeUiTutorialOpt);
    buyStartingWeaponTutorialOpt = viewOf<BuyStartingWeaponTutorial>(activeUiTutorialOpt);

    // Completed.
    // A first Play that led into the starting mode's tutorial was pressed as well, though no match was matched.
    firstTimePlayTutorialCompleted =
        RxValOps::zip(sources.matchesStarted, sources.startingModeTutorialPassed,
                      [](std::int32_t started, bool tutorialPassed) { return started > 0 || tutorialPassed; });
    // Both halves are needed: the weapon is unlocked in the middle of the tutorial, and without
    // the second half the tutorial would count as completed while its last steps still run. The
    // same pairing is used for the four values below.
    buyStartingWeaponTutorialCompleted = both(secondWeaponUnlocked, noneRunning(buyStartingWeaponTutorialOpt));
    researchTutorialCompleted = both(atLeastOneWeaponTalentIsResearched_, noneRunning(researchTalentTutorialOpt));
    levelRewardsTutorialCompleted =
        both(state.map([](const std::shared_ptr<GameState>& s) { return !s->user()->claimedRewards.empty(); }),
             noneRunning(levelRewardCharacterTutorialOpt));
    // The key names the stored value, so under a changed key the preference would start from false
    // again and the tutorial could be offered a second time.
    claimPref_ = std::make_shared<PrefVal<bool>>(completionPref(
        sources.prefVal, "claim-daily-mission-tutorial-completed", claimDailyMissionTutorialOpt, tracker));
    claimDailyMissionTutorialCompleted = both(*claimPref_, noneRunning(claimDailyMissionTutorialOpt));
    wheelPref_ = std::make_shared<PrefVal<bool>>(
        completionPref(sources.prefVal, "wheel-of-fortune-tutorial-completed", spinWheelOfFortuneTutorialOpt, tracker));
    wheelOfFortuneTutorialCompleted = both(*wheelPref_, noneRunning(spinWheelOfFortuneTutorialOpt));

    // Should start.
    const RxVal<bool> canIntroduce = newTutorialConceptCanBeIntroduced;
    // With 0 matches and the mode's tutorial not passed this is true. With 1 match, or with 0
    // matches but the tutorial passed, the first play is completed and this is false.
    firstTimePlayTutorialShouldStart =
        all({not_(firstTimePlayTutorialCompleted), canIntroduce,
             sources.matchesStarted.map([](std::int32_t started) { return started == 0; })});
    const std::uint32_t keysToSpin = config.chests.keysToSpin.keys;
    // Waits until the player can pay for a spin: if a spin costs 3 keys, 2 keys give false and 3
    // give true.
    wheelOfFortuneTutorialShouldStart = all({not_(wheelOfFortuneTutorialCompleted), firstTimePlayTutorialCompleted,
                                             canIntroduce, state.map([keysToSpin](const std::shared_ptr<GameState>& s) {
                                                 return s->user()->chestKeys.spinKeys.keys >= keysToSpin;
                                             })});
    // The price of the ladder's first step, read once; the gate compares the player's tokens with
    // it at every state change.
    const std::uint32_t firstPrice = config.technologyCostLadder.costFor(TechNo{0}).tokens;
    researchTutorialShouldStart =
        all({not_(researchTutorialCompleted), firstTimePlayTutorialCompleted, wheelOfFortuneTutorialCompleted,
             state.map([firstPrice](const std::shared_ptr<GameState>& s) {
                 // Both sides are widened to signed 64 bits, so signed and unsigned values are not
                 // mixed: a signed 32-bit -1 would otherwise compare as 4294967295 and pass any
                 // price.
                 return std::int64_t{s->user()->researchTokens} >= std::int64_t{firstPrice};
             })});
    // Looks at the earlier tutorials alone and does not test whether a reward is waiting to be
    // claimed.
    levelRewardsTutorialShouldStart =
        all({not_(levelRewardsTutorialCompleted), canIntroduce, firstTimePlayTutorialCompleted,
             wheelOfFortuneTutorialCompleted, researchTutorialCompleted});
    claimDailyMissionTutorialShouldStart =
        all({not_(claimDailyMissionTutorialCompleted), canIntroduce, wheelOfFortuneTutorialCompleted,
             researchTutorialCompleted, levelRewardsTutorialCompleted, firstTimePlayTutorialCompleted,
             state.map([](const std::shared_ptr<GameState>& s) {
                 const auto& quests = s->user()->dailyQuests;
                 // One claimable quest of any difficulty is enough.
                 return quests.easy.canClaimReward() || quests.medium.canClaimReward() || quests.hard.canClaimReward();
             })});
    const std::uint32_t secondPrice =
        secondStartingWeaponOpt ? secondStartingWeaponOpt.get()->unlockCost.softCurrency : 0;
    // The end of the chain: all five other tutorials must be completed. canIntroduce is not among
    // the conditions, so this can start in a session where another tutorial has just finished.
    buyStartingWeaponTutorialShouldStart =
        all({not_(buyStartingWeaponTutorialCompleted), wheelOfFortuneTutorialCompleted, firstTimePlayTutorialCompleted,
             researchTutorialCompleted, levelRewardsTutorialCompleted, claimDailyMissionTutorialCompleted,
             state.map([second = secondStartingWeaponOpt.isSome(), secondPrice](const std::shared_ptr<GameState>& s) {
                 // The weapon's presence is tested besides the price: without a weapon the price
                 // is 0, which a balance of 0 would already meet.
                 return second && std::int64_t{s->user()->softCurrency} >= std::int64_t{secondPrice};
             })});
}

} // namespace online
