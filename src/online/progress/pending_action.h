#pragma once

#include "online/api/server_api.h"
#include "online/records/match/match_finished.h"
#include "platform/relay/disconnect_cause.h"
#include "progression/data/map_guid.h"
#include "progression/metagame/economy/counters.h"
#include "progression/metagame/economy/rewards.h"
#include "progression/metagame/tutorials.h"
#include "records/quests/daily_quests.h"
#include "sim/data/match/match_results.h"

// What the main menu does first when it starts again: show a match's rewards, show an error, or run a tutorial.

namespace online {

class IPendingAction {
public:
    virtual ~IPendingAction() = default;
    virtual std::string ToString() const = 0;
};
class IPendingError : public IPendingAction {};
class IPendingRewards : public IPendingAction {};

using PendingActionPtr = std::shared_ptr<const IPendingAction>;

namespace PendingAction {

class NormalMatchRewards final : public IPendingRewards {
public:
    MatchFinished::Response response;
    /// The simulation's record has no equality of its own: compared as the object.
    std::shared_ptr<const MatchResults> results;
    MapGuid map;
    GameMode gameMode{};
    /// Played in a relay room rather than locally.
    bool online = false;
    /// May be absent; compared as the object.
    std::shared_ptr<const qel::replays::daily_quests::DailyQuestsProgress> questsProgress;
    Option<CampaignStage> maybeCampaignStage;

    NormalMatchRewards(MatchFinished::Response response, std::shared_ptr<const MatchResults> results, MapGuid map,
                       GameMode gameMode, bool online,
                       std::shared_ptr<const qel::replays::daily_quests::DailyQuestsProgress> questsProgress,
                       Option<CampaignStage> maybeCampaignStage);

    bool operator==(const NormalMatchRewards& other) const;
    std::int32_t GetHashCode() const;
    std::string ToString() const override;
};

class TutorialMatchRewards final : public IPendingRewards {
public:
    Rewards rewards;

    explicit TutorialMatchRewards(Rewards rewards) : rewards(rewards) {}
    bool operator==(const TutorialMatchRewards& other) const { return rewards == other.rewards; }
    std::int32_t GetHashCode() const { return rewards.GetHashCode(); }
    std::string ToString() const override { return format("TutorialMatchRewards(rewards: {0})", rewards); }
};

class RunTutorial final : public IPendingAction {
public:
    /// Shared with the game configuration; absent in no case the menus make, but compared null-safely.
    std::shared_ptr<const TutorialDefinition> tutorial;
    TutorialsPassed tutorialsPassed{};

    RunTutorial(std::shared_ptr<const TutorialDefinition> tutorial, TutorialsPassed tutorialsPassed)
        : tutorial(std::move(tutorial)), tutorialsPassed(tutorialsPassed) {}
    bool operator==(const RunTutorial& other) const;
    std::int32_t GetHashCode() const;
    std::string ToString() const override;
};

class FatalError final : public IPendingError {
public:
    std::string error;

    explicit FatalError(std::string error) : error(std::move(error)) {}
    /// The match-finished request failed.
    static FatalError matchFinishedFailed(const ServerAPI::RequestError& cause) {
        return FatalError(format("Match finished response: {0}", cause));
    }
    /// The tutorial-passed request failed.
    static FatalError tutorialCompletedFailed(const ServerAPI::RequestError& cause) {
        return FatalError(format("tutorial completed failed: {0}", cause));
    }
    /// The loading screen could not build the match's view.
    static FatalError matchLoadFailed(std::string_view why) {
        return FatalError(format("The match could not be loaded: {0}", why));
    }
    /// Matchmaking could not join or create its relay room.
    static FatalError couldNotJoinOrCreateRoom() { return FatalError("Could not join or create a room"); }
    bool operator==(const FatalError& other) const { return error == other.error; }
    std::int32_t GetHashCode() const { return hashOf(error); }
    std::string ToString() const override { return format("FatalError(error: {0})", error); }
};

class CorvexConnectionError final : public IPendingError {
public:
    corvex::DisconnectCause cause{};

    explicit CorvexConnectionError(corvex::DisconnectCause cause) : cause(cause) {}
    bool operator==(const CorvexConnectionError& other) const { return cause == other.cause; }
    std::int32_t GetHashCode() const { return static_cast<std::int32_t>(cause); }
    std::string ToString() const override { return format("CorvexConnectionError(cause: {0})", cause); }
};

} // namespace PendingAction

/// Equality of two pending actions of any kinds: only one kind with itself, an absent one only with an absent one.
bool pendingActionsEqual(const IPendingAction* a, const IPendingAction* b);

[[noreturn]] void failNoPendingActionCase();

/// The one pending action kept across a reload of the main scene, process-wide. Main thread only.
namespace PendingActionSlot {
/// Filled by the game's restart; the menu controller's start empties it.
Option<PendingActionPtr>& maybePendingAction();
/// What the slot held; it is empty afterwards.
Option<PendingActionPtr> take();
} // namespace PendingActionSlot

/// Dispatch: errors, then rewards, then a tutorial run.
namespace IPendingActionMatcher {
template <class OnError, class OnRewards, class OnTutorial>
void voidMatch(const IPendingAction& action, OnError onError, OnRewards onRewards, OnTutorial onTutorial) {
    if (const auto* error = dynamic_cast<const IPendingError*>(&action)) return onError(*error);
    if (const auto* rewards = dynamic_cast<const IPendingRewards*>(&action)) return onRewards(*rewards);
    if (const auto* run = dynamic_cast<const PendingAction::RunTutorial*>(&action)) return onTutorial(*run);
}
/// Throws `ArgumentOutOfRangeException` ("Should never reach this") for a kind that it does not know.
template <class OnError, class OnRewards, class OnTutorial>
auto match(const IPendingAction& action, OnError onError, OnRewards onRewards, OnTutorial onTutorial) {
    if (const auto* error = dynamic_cast<const IPendingError*>(&action)) return onError(*error);
    if (const auto* rewards = dynamic_cast<const IPendingRewards*>(&action)) return onRewards(*rewards);
    if (const auto* run = dynamic_cast<const PendingAction::RunTutorial*>(&action)) return onTutorial(*run);
    failNoPendingActionCase();
}
} // namespace IPendingActionMatcher

namespace IPendingErrorMatcher {
template <class OnFatal, class OnCorvex>
void voidMatch(const IPendingError& error, OnFatal onFatal, OnCorvex onCorvex) {
    if (const auto* fatal = dynamic_cast<const PendingAction::FatalError*>(&error)) return onFatal(*fatal);
    if (const auto* corvex = dynamic_cast<const PendingAction::CorvexConnectionError*>(&error))
        return onCorvex(*corvex);
}
template <class OnFatal, class OnCorvex>
auto match(const IPendingError& error, OnFatal onFatal, OnCorvex onCorvex) {
    if (const auto* fatal = dynamic_cast<const PendingAction::FatalError*>(&error)) return onFatal(*fatal);
    if (const auto* corvex = dynamic_cast<const PendingAction::CorvexConnectionError*>(&error))
        return onCorvex(*corvex);
    failNoPendingActionCase();
}
} // namespace IPendingErrorMatcher

namespace IPendingRewardsMatcher {
template <class OnNormal, class OnTutorial>
void voidMatch(const IPendingRewards& rewards, OnNormal onNormal, OnTutorial onTutorial) {
    if (const auto* normal = dynamic_cast<const PendingAction::NormalMatchRewards*>(&rewards)) return onNormal(*normal);
    if (const auto* tutorial = dynamic_cast<const PendingAction::TutorialMatchRewards*>(&rewards))
        return onTutorial(*tutorial);
}
template <class OnNormal, class OnTutorial>
auto match(const IPendingRewards& rewards, OnNormal onNormal, OnTutorial onTutorial) {
    if (const auto* normal = dynamic_cast<const PendingAction::NormalMatchRewards*>(&rewards)) return onNormal(*normal);
    if (const auto* tutorial = dynamic_cast<const PendingAction::TutorialMatchRewards*>(&rewards))
        return onTutorial(*tutorial);
    failNoPendingActionCase();
}
} // namespace IPendingRewardsMatcher

} // namespace online
