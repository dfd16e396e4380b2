/*
 * Pins how pending actions are told apart, compared and handed over. The matchers choose a branch
 * by the kind of the object behind the base reference, and equality looks at the kind first and
 * then at the fields. The slot is static state shared by the whole process, so whoever fills it
 * has to empty it again, which taking the action does.
 */
#include "online/progress/pending_action.h"

#include <gmock/gmock.h>

namespace online {
namespace {

using namespace PendingAction;

/// A kind that no matcher knows.
class Stranger final : public IPendingError {
public:
    std::string ToString() const override { return "Stranger"; }
};

// The two error kinds differ, yet both land in the first branch because this matcher asks only for
// IPendingError; IPendingErrorMatcher below is the one that separates them.
TEST(PendingAction, MatchersTakeTheirBranchesInOrder) {
    const auto tutorial = std::make_shared<const TutorialDefinition>();
    const std::pair<PendingActionPtr, std::string> cases[] = {
        {std::make_shared<FatalError>("boom"), "error"},
        {std::make_shared<CorvexConnectionError>(corvex::DisconnectCause::Timeout), "error"},
        {std::make_shared<TutorialMatchRewards>(Rewards{.softCurrency = 5}), "rewards"},
        {std::make_shared<RunTutorial>(tutorial, TutorialsPassed::Intro), "tutorial"},
    };
    for (const auto& [action, branch] : cases) {
        const std::string taken = IPendingActionMatcher::match(
            *action, [](const IPendingError&) { return std::string("error"); },
            [](const IPendingRewards&) { return std::string("rewards"); },
            [](const RunTutorial&) { return std::string("tutorial"); });
        EXPECT_EQ(taken, branch) << action->ToString();
    }
    const Stranger stranger;
    const auto name = [](const auto&) { return 0; };
    // A match has to return a value and has none for an unknown kind, so it throws.
    EXPECT_THROW(IPendingErrorMatcher::match(stranger, name, name), ArgumentOutOfRangeException);
    int ran = 0;
    // With nothing to return, voidMatch passes over the unknown kind and runs neither branch.
    IPendingErrorMatcher::voidMatch(
        stranger, [&](const FatalError&) { ++ran; }, [&](const CorvexConnectionError&) { ++ran; });
    EXPECT_EQ(ran, 0);
}

TEST(PendingAction, EqualityStaysWithinAKind) {
    const FatalError a("x"), b("x");
    // Two separate objects with equal text are equal, so the comparison is by value and not by
    // address.
    EXPECT_TRUE(pendingActionsEqual(&a, &b));
    EXPECT_EQ(a.GetHashCode(), b.GetHashCode());
    const CorvexConnectionError relay(corvex::DisconnectCause::Timeout);
    EXPECT_FALSE(pendingActionsEqual(&a, &relay));
    // Null is allowed on either side: two nulls are equal, and null equals no action.
    EXPECT_TRUE(pendingActionsEqual(nullptr, nullptr));
    EXPECT_FALSE(pendingActionsEqual(&a, nullptr));

    const auto tutorial = std::make_shared<const TutorialDefinition>();
    // Both share one tutorial, so the flag alone makes them differ.
    EXPECT_FALSE(RunTutorial(tutorial, TutorialsPassed::Intro) == RunTutorial(tutorial, TutorialsPassed::Harvest));
    // The hash must cope with a null tutorial.
    EXPECT_EQ(RunTutorial(nullptr, TutorialsPassed::Harvest).GetHashCode(), 2);
    EXPECT_EQ(a.ToString(), "FatalError(error: x)");
    const ServerAPI::RequestError cause{std::string("timed out")};
    EXPECT_EQ(FatalError::matchFinishedFailed(cause).error, format("Match finished response: {0}", cause));
    EXPECT_EQ(FatalError::tutorialCompletedFailed(cause).error, format("tutorial completed failed: {0}", cause));
    EXPECT_EQ(FatalError::couldNotJoinOrCreateRoom().error, "Could not join or create a room");

    // Built separately from the same arguments. The three below each change a single argument, so
    // a field left out of the comparison would show.
    const NormalMatchRewards one({}, nullptr, MapGuid(), GameMode{}, true, nullptr, None),
        two({}, nullptr, MapGuid(), GameMode{}, true, nullptr, None);
    EXPECT_TRUE(one == two);
    EXPECT_EQ(one.GetHashCode(), two.GetHashCode());
    // A match played locally, or in another mode or stage, is another match's rewards.
    for (const NormalMatchRewards& other :
         {NormalMatchRewards({}, nullptr, MapGuid(), GameMode{}, false, nullptr, None),
          NormalMatchRewards({}, nullptr, MapGuid(), GameMode::Payload, true, nullptr, None),
          NormalMatchRewards({}, nullptr, MapGuid(), GameMode{}, true, nullptr, some(CampaignStage{1}))})
        EXPECT_FALSE(one == other) << other.ToString();
}

TEST(PendingAction, TheSlotHandsItsActionOverOnce) {
    const PendingActionPtr kept = std::make_shared<const FatalError>("x");
    PendingActionSlot::maybePendingAction() = some(kept);
    // Taking returns the action and clears the slot in one step, so a second take finds None and
    // an action cannot be carried out twice.
    EXPECT_EQ(PendingActionSlot::take(), some(kept));
    EXPECT_TRUE(PendingActionSlot::maybePendingAction().isNone());
    EXPECT_TRUE(PendingActionSlot::take().isNone());
}

} // namespace
} // namespace online
