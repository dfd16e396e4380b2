/*
 * Gives pending actions their equality, hash and text, and keeps a waiting action in a
 * process-wide slot. `pendingActionsEqual` finds the concrete kind behind two base pointers and
 * leaves the comparison to that kind's own operator. The slot holds at most one action, and `take`
 * hands it over and empties the slot in one step.
 */
#include "online/progress/pending_action.h"

namespace online {

PendingAction::NormalMatchRewards::NormalMatchRewards(
    MatchFinished::Response response, std::shared_ptr<const MatchResults> results, MapGuid map, GameMode gameMode,
    bool online, std::shared_ptr<const qel::replays::daily_quests::DailyQuestsProgress> questsProgress,
    Option<CampaignStage> maybeCampaignStage)
    : response(std::move(response)),
      results(std::move(results)),
      map(std::move(map)),
      gameMode(gameMode),
      online(online),
      questsProgress(std::move(questsProgress)),
      maybeCampaignStage(maybeCampaignStage) {}

// Results and quests progress are compared as pointers, so rewards with two separately built
// copies of the same results are unequal.
bool PendingAction::NormalMatchRewards::operator==(const NormalMatchRewards& other) const {
    return equals(response, other.response) && results == other.results && map == other.map &&
           gameMode == other.gameMode && online == other.online && questsProgress == other.questsProgress &&
           maybeCampaignStage == other.maybeCampaignStage;
}

std::int32_t PendingAction::NormalMatchRewards::GetHashCode() const {
    std::int32_t hash = hashOf(response);
    // Hashed by address, in step with the pointer comparison in `operator==`.
    hash = combineHash(hash, hashOf(results.get()));
    hash = combineHash(hash, hashOf(map));
    hash = combineHash(hash, static_cast<std::int32_t>(gameMode));
    hash = combineHash(hash, online ? 1 : 0);
    hash = combineHash(hash, questsProgress ? hashOf(questsProgress.get()) : 0);
    return combineHash(hash, hashOf(maybeCampaignStage));
}

std::string PendingAction::NormalMatchRewards::ToString() const {
    return format(
        "NormalMatchRewards(response: {0}, results: {1}, map: {2}, gameMode: {3}, online: {4}, questsProgress: {5}, "
        "maybeCampaignStage: {6})",
        response, results ? "MatchResults" : "", map, gameMode, online ? "True" : "False",
        questsProgress ? "DailyQuestsProgress" : "",
        maybeCampaignStage ? toText(maybeCampaignStage.get()) : std::string());
}

bool PendingAction::RunTutorial::operator==(const RunTutorial& other) const {
    // Two tutorials are compared by content, while a missing one equals only another missing one.
    const bool sameTutorial = tutorial && other.tutorial ? *tutorial == *other.tutorial : tutorial == other.tutorial;
    return sameTutorial && tutorialsPassed == other.tutorialsPassed;
}

std::int32_t PendingAction::RunTutorial::GetHashCode() const {
    const auto flag = static_cast<std::int32_t>(tutorialsPassed);
    return tutorial ? combineHash(tutorial->GetHashCode(), flag) : flag;
}

std::string PendingAction::RunTutorial::ToString() const {
    return format("RunTutorial(tutorial: {0}, tutorialsPassed: {1})", tutorial ? toText(*tutorial) : std::string(),
                  tutorialsPassed);
}

bool pendingActionsEqual(const IPendingAction* a, const IPendingAction* b) {
    if (!a || !b) return a == b;
    const auto same = [&]<class Kind>() -> Option<bool> {
        const auto* first = dynamic_cast<const Kind*>(a);
        // None says that `a` is of another kind and the search goes on; some(false) says that the
        // kind was found but `b` differs in kind or content.
        if (!first) return None;
        const auto* second = dynamic_cast<const Kind*>(b);
        return some(second && *first == *second);
    };
    using namespace PendingAction;
    // All five comparisons run before the loop begins, which then returns the first that has an
    // answer. A kind left out of this list would compare unequal even to itself.
    for (const auto result :
         {same.template operator()<NormalMatchRewards>(), same.template operator()<TutorialMatchRewards>(),
          same.template operator()<RunTutorial>(), same.template operator()<FatalError>(),
          same.template operator()<CorvexConnectionError>()})
        if (result) return result.get();
    return false;
}

void failNoPendingActionCase() { fail<ArgumentOutOfRangeException>("obj: Should never reach this"); }

Option<PendingActionPtr>& PendingActionSlot::maybePendingAction() {
    static Option<PendingActionPtr> slot;
    return slot;
}

// The slot is already empty when the caller gets the action, so a second call gives None, and an
// action stored while the first is being handled is kept.
Option<PendingActionPtr> PendingActionSlot::take() { return std::exchange(maybePendingAction(), None); }

} // namespace online
