/*
 * Handles what a match leaves behind: errors, which end on the error screen, and rewards, which
 * are shown first and then written to the game state. Tutorial and normal rewards each hand a
 * screen builder to showRewardScreen and edit the state once the future it returns completes.
 * Reports of earlier matches that the server settles later join the normal path. Two members are
 * shared by all the sequences: rewardsShown_ puts them in line one after another, and
 * underRewardsShade_ tells a screen built during a hand-over that the shade is already down.
 */
#include "core/numbers.h"
#include "flow/events/event_stream_handling.h"
#include "game/entry/main_entry_point.h"
#include "online/records/state/game_state.h"
#include "online/session/match_reports.h"
#include "platform/relay/disconnect_cause.h"
#include "progression/data/assets/map_asset.h"
#include "progression/data/database/kestrum_db.h"
#include "sim/values/match_credit.h"

namespace flow {

void EventStreamHandling::processPendingError(const IPendingError& error) {
    // Done before the error is looked at, so that either kind reaches the error screen with the
    // match already cleaned up.
    game::MainEntryPoint::cleanUpAfterMatch();
    IPendingErrorMatcher::voidMatch(
        error,
        [this](const PendingAction::FatalError& fatal) {
            // The flag picks the player's text: false gives the general error message, true, as
            // for the connection error below, the one about the network. The error string goes
            // along as the technical text.
            showErrorScreenForUnhandledErrorAndRestartGame(fatal.error, false);
        },
        [this](const PendingAction::CorvexConnectionError& corvex) {
            showErrorScreenForUnhandledErrorAndRestartGame(format("Corvex error: {0}", corvex.cause), true);
        });
}

Future<Unit> EventStreamHandling::processPendingRewards(const IPendingRewards& rewards) {
    return IPendingRewardsMatcher::match(
        rewards, [this](const PendingAction::NormalMatchRewards& normal) { return normalMatchRewards(normal); },
        [this](const PendingAction::TutorialMatchRewards& tutorial) { return tutorialRewards(tutorial); });
}

// An outcome closes the waiting popup, so the popup has to be up before the subscription starts.
// The other way round, an outcome delivered while subscribing would find nothing to close, and the
// notice would then stay over it.
void EventStreamHandling::watchMatchReports() {
    auto& reports = session().matchReports();
    if (reports.anyWaiting()) {
        host_.log().info("A match's result waits for the server: the player is told");
        showMessagePopup({.message = std::string(matchReportWaitingText)});
    }
    reports.settled().subscribe(tracker_,
                                whileAlive([this](const MatchReportOutcome& outcome) { matchReportSettled(outcome); }));
}

void EventStreamHandling::matchReportSettled(const MatchReportOutcome& outcome) {
    if (outcome.kind == MatchReportOutcome::Kind::Refused) {
        processPendingError(PendingAction::FatalError::matchFinishedFailed(outcome.error.get()));
        return;
    }
    // An outcome that is neither refused nor acknowledged changes nothing: the waiting popup stays
    // open.
    if (outcome.kind != MatchReportOutcome::Kind::Acknowledged) return;
    (void)host_.closePopup();
    MatchResults results;
    // Decoding the kept report can throw. The reward screen is then skipped and the local state is
    // left alone.
    try {
        results = outcome.report.results();
    } catch (const std::exception& e) {
        // Credited all the same; the next login reads it.
        host_.log().error(format("Acknowledged match report unreadable: {0}", e.what()));
        return;
    }
    host_.log().info(format("The kept match report {0} reached the server{1}", outcome.report.id,
                            outcome.inLoginState ? " before this login" : ""));
    // Reply and report are put into the same form as the rewards of a match just played, so that
    // one path serves both. When the state read at login already counts the match, inLoginState is
    // true and the rewards are shown but not applied, since applying them would credit them twice.
    const PendingAction::NormalMatchRewards pending(outcome.reply.get(), std::make_shared<const MatchResults>(results),
                                                    outcome.report.map, outcome.report.gameMode, outcome.report.online,
                                                    nullptr, outcome.report.campaignStage);
    (void)normalMatchRewards(pending, outcome.inLoginState);
}

// The returned future completes when this sequence is over, its waiting time included.
// rewardsShown_ holds the last one in line: with A playing, B waits for A, and a C that comes
// meanwhile waits for B.
Future<Unit> EventStreamHandling::showRewardScreen(const std::function<RewardScreenPtr()>& build) {
    // The sequences share one screen: one begun over another that plays would take it over mid-count, and the one
    // below would end on the screen above it. Built once its turn comes, it counts on from what those before credited.
    if (rewardsShown_.isCompleted()) return rewardsShown_ = showRewardScreenNow(build);
    // The caller needs its future now, though the screen is built later, so a promise stands in
    // and is completed when the real sequence ends. The builder is captured by value because the
    // caller's reference may be gone by then.
    Promise<Unit> done;
    const Future<Unit> result = Future<Unit>::async(done);
    rewardsShown_.onComplete(whileAlive([this, build, done](const Unit&) {
        showRewardScreenNow(build).onComplete([done](const Unit&) { done.tryComplete(Unit()); });
    }));
    // Must come after the callback above is registered: that callback waits for the previous
    // future, and with the order swapped this sequence would wait for itself.
    return rewardsShown_ = result;
}

// When the screen before this one ends, its transition completes its promise under the shade, and
// the next sequence starts in here with shaded true. It then starts no ShadeOut of its own,
// because the transition under way lifts the shade. With shaded false, this method has to lift it
// on both ways out.
Future<Unit> EventStreamHandling::showRewardScreenNow(const std::function<RewardScreenPtr()>& build) {
    // The shade of the hand-over under way lifts off this screen as well.
    const bool shaded = underRewardsShade_;
    const RewardScreenPtr screen = build();
    if (!available(screen.get(), "reward screen")) {
        // The tutorial's way back drew the shade over everything; lift it off the menu that follows.
        if (!shaded) host_.doTransition([] {}, TransitionType::ShadeOut);
        // A screen that can't be had still counts as finished: the callers' callbacks run and
        // credit the rewards, and the next sequence in line isn't held up.
        return Future<Unit>::successful(Unit());
    }
    Promise<Unit> done;
    const Future<Unit> result = Future<Unit>::async(done);
    screen->onFinish().onComplete(whileAlive([this, done](const Unit&) {
        // Done once the menu is back under the full shade, so that what the menu shows next goes up in the same
        // hand-over: lifting the shade first would uncover the empty bottom of the history for the whole fade.
        host_
            .doTransition(whileAlive([this, done] {
                              // Puts the flag back however the step is left, by an exception too.
                              // The exchange sets the flag to true and hands its former value to
                              // was, so that a step run inside another one restores true and not
                              // false.
                              const struct Restore {
                                  bool& flag;
                                  bool was;
                                  ~Restore() { flag = was; }
                              } restore{underRewardsShade_, std::exchange(underRewardsShade_, true)};
                              // The finished screen must go before the promise completes:
                              // callbacks on it may push the next reward screen, and going back
                              // after that would remove the new screen instead.
                              sc().back();
                              // Completed here, while the shade is down, and tried again when the
                              // transition ends. The second attempt matters only if the transition
                              // ended without running this step, hence tryComplete, which accepts
                              // a promise that is already completed.
                              done.tryComplete(Unit());
                          }),
                          TransitionType::ShadeInOut)
            .onComplete([done](const Unit&) { done.tryComplete(Unit()); });
    }));
    pushScreen(screen->screen());
    if (const auto keys = screen->afterRewardsAnimationData()) sc().setPendingKeysToChestAnimation(keys.get());
    if (!shaded) host_.doTransition([] {}, TransitionType::ShadeOut);
    return result;
}

Future<Unit> EventStreamHandling::tutorialRewards(const PendingAction::TutorialMatchRewards& pending) {
    host_.initTopBar();
    host_.setTransitionAlpha(1);
    // Copied because the builder and the crediting callback can both run after the caller's
    // pending object is gone.
    const Rewards rewards = pending.rewards;
    const Future<Unit> shown = showRewardScreen([this, rewards] {
        host_.log().debug(format("Creating tutorial rewards screen for {0}", rewards));
        return host_.chestRewards({RewardsWithMaybeChest{None, rewards}});
    });
    shown.onComplete(whileAlive([this, rewards](const Unit&) {
        session().editState([&rewards](GameState& state) { state.claimReward(rewards); });
    }));
    return shown;
}

Future<Unit> EventStreamHandling::normalMatchRewards(const PendingAction::NormalMatchRewards& pending, bool inState) {
    const QGuid userId = session().userId().id;
    const auto maybeStats = pending.results->getPlayerStats(userId);
    // A player who isn't in the results gets no screen and no credit, and the future is completed
    // at once so that the caller can go on.
    if (maybeStats.isNone()) {
        host_.log().error(format("Could not find user '{0}' in match results", session().userId()));
        return Future<Unit>::successful(Unit());
    }
    const MatchResults::PlayerStats stats = maybeStats.get();
    const online::MatchFinished::Response& response = pending.response;
    // A draw counts as won from here on, both for the total score and for the analytics event.
    const bool won = pending.results->isWinner(userId) || pending.results->isDraw();
    const MatchScore baseScore{stats.teamPoints};
    const MatchScore totalScore{detrix::credit::totalScore(baseScore.score, won, response.teamPointsMultiplier)};

    // The best score is recorded before the screen shows, and also for a match that the login
    // state already counts. The saturating cast keeps a score beyond the 32-bit signed range at
    // its limit, so that it can't turn negative.
    session().maxScoreReached->setValueIfBigger(saturatingCast<std::int32_t>(double(totalScore.score)));

    // Analytics only when the map, the character and its starting weapon are all known.
    const auto map = KestrumDB2::FindAsset<MapAsset>(pending.map.asString());
    const auto character = KestrumDB2::FindAsset<CharacterDataAsset>(stats.character.guid);
    // The lookups log their failures separately, so both can be reported for one match. A failure
    // costs only the analytics event; the rewards go on.
    if (map.isLeft()) host_.log().error(map.unsafeGetLeft());
    if (character.isLeft()) host_.log().error(character.unsafeGetLeft());
    if (map.isRight() && character.isRight()) {
        const auto weapon = session().gameState()->getStartingWeapon(UpgradableGuid(stats.character));
        if (weapon.isRight()) {
            session().analytics().logEvent(GameEvent::MatchFinished{
                .character = character.unsafeGetRight(),
                .weapon = weapon.unsafeGetRight(),
                .won = won,
                .score = static_cast<std::int32_t>(std::min<std::uint32_t>(stats.teamPoints, INT32_MAX)),
                .map = map.unsafeGetRight(),
                .online = pending.online,
                .gameMode = pending.gameMode,
                .maybeCampaignStage = pending.maybeCampaignStage});
        }
    }

    // This key count is worked out from the configuration and the current pool for the screen. The
    // keys that end up in the state come from the server's reply, in applyMatchToState.
    const ChestKeys keysInPool = session().currentPoolKeysRx.value();
    const ChestKeys keysGiven = session().serverGameConfig().matchCompletedInfo.keysFor(totalScore, keysInPool.keys);

    MatchRewardScreenArgs args;
    args.args = {baseScore, totalScore, keysInPool.keys, response.winStatus};
    // The screen gets a copy of the stats with an empty weapon XP table. The callback below
    // captures the full stats, from which the weapons are credited.
    args.myStats = std::make_shared<const MatchResults::PlayerStats>(stats.copy(some(MatchResults::WeaponXps{})));
    args.charXPtoGive = response.characterXP;
    args.totalKeysGiven = keysGiven;
    args.isDoubled = response.isDouble;
    args.researchTokensPerLevelUp = session().serverGameConfig().characterLevelUpResearchTokens;
    args.maybeMmrChange = response.maybeMmrChange;

    // A shared copy, since the callback runs after the screen is over and the caller's object may
    // be gone by then.
    const auto pendingCopy = std::make_shared<const PendingAction::NormalMatchRewards>(pending);
    const Future<Unit> shown = showRewardScreen([this, args] {
        host_.log().debug(format("Creating match rewards screen for {0}", args));
        return host_.matchRewards(args);
    });
    shown.onComplete(whileAlive([this, pendingCopy, stats, inState](const Unit&) {
        if (!inState) applyMatchToState(*pendingCopy, stats);
        if (!session().feedbackWasAsked.value() && session().serverGameConfig().feedback.showFeedbackPopupAfterMatch)
            showFeedbackPopup(false);
    }));
    return shown;
}

// Brings the local state up to the server's reply. Rating, daily quests and chest keys are
// overwritten with the reply's values, but XP, research tokens and doublers change relative to
// what is there, so this must run only once for a match.
void EventStreamHandling::applyMatchToState(const PendingAction::NormalMatchRewards& pending,
                                            const MatchResults::PlayerStats& stats) {
    const online::MatchFinished::Response& response = pending.response;
    const bool isDouble = response.isDouble;
    ILog& log = host_.log();
    session().editState([&](GameState& state) {
        const UpgradableGuid character(stats.character);
        state.updateUpgradableState(
            state.upgradableState(character).addXP(XP{detrix::credit::doubledClamped(response.characterXP, isDouble)}));
        auto& user = *state.user();
        user.doublers = detrix::credit::doublersAfter(user.doublers, isDouble);
        // Weapon XP is taken from the match results, not from the reply, and is doubled under the
        // same condition as the character's.
        for (const auto& [weapon, xp] : stats.weaponXPs.map) {
            const UpgradableGuid guid(weapon);
            state.updateUpgradableState(
                state.upgradableState(guid).addXP(XP{detrix::credit::doubledClamped(xp, isDouble)}));
        }
        if (response.maybeMmrChange) user.mmr = response.maybeMmrChange.get().current;
        user.dailyQuests = response.dailyQuests;
        user.chestKeys = response.chestKeys;
        std::int64_t added = response.researchTokensAdded;
        // There are two limits: the amount added is capped first, with a log entry, and then the
        // sum. With 2147483600 held and 100 added, the 64-bit sum is 2147483700 and the player
        // ends at 2147483647 instead of overflowing.
        if (added > INT32_MAX) {
            log.error(format("Research tokens added {0} is out of range, using {1}", added, INT32_MAX));
            added = INT32_MAX;
        }
        user.researchTokens =
            static_cast<std::int32_t>(std::min<std::int64_t>(std::int64_t{user.researchTokens} + added, INT32_MAX));
        // The stage never moves back: a player at stage 7 whose reply unlocks stage 5 stays at 7.
        user.campaignStage = CampaignStage{std::max(user.campaignStage.s, response.unlockedCampaignStage.s)};
    });
}

} // namespace flow
