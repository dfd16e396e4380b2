/*
 * Pushes events through a `ScreenEventGate` and checks which ones reach the handler, which are
 * refused and what gets logged. A push can be stopped by a block, by waiting for the server or by
 * an earlier event in the same frame, while a forced push goes past all three. The later tests
 * cover the events themselves, their equality and text forms, and the cutting of a list into runs.
 */
#include <gmock/gmock.h>

#include "../recording_log.h"
#include "menus/framework/linq.h"
#include "menus/framework/screen_events.h"

namespace menus {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using Type = ScreenEvents::SimpleButton::Type;

/// A handler that knows every case but `SearchForUser`, over a frame counter the test moves.
struct GateFixture : ::testing::Test {
    // The gate reads this through a lambda, so `++frame` in a test is all it takes to begin a new
    // frame.
    int frame = 1;
    RxRef<bool> waiting{false};
    AtLeastOne block;
    std::vector<std::string> handled;
    testing::RecordingLog log;
    // Members are initialised in the order of declaration, so the gate stays below the block, the
    // flag and the log it is given, and `stream` below the gate. The handler records an event
    // before it answers, which is why an unhandled `SearchForUser` still appears in `handled`.
    ScreenEventGate gate{[this](const ScreenEventPtr& event) {
                             handled.push_back(screenEventText(*event));
                             return dynamic_cast<const ScreenEvents::SearchForUser*>(event.get()) == nullptr;
                         },
                         block, waiting, [this] { return frame; }, &log};
    EventStream stream = gate.stream();
};

TEST_F(GateFixture, OneEventAFrameAndTheSecondOnlyNotedAtDebug) {
    EXPECT_TRUE(stream.push(makeEvent<ScreenEvents::ChangeNickname>("a")));
    EXPECT_FALSE(stream.push(ScreenEvents::Back::instance));
    EXPECT_THAT(handled, ElementsAre("ChangeNickname(nickname: a)"));
    EXPECT_THAT(log.at(LogLevel::DEBUG),
                ElementsAre("There should only be one event dispatched per frame! frame no=1), ignoring "
                            "ScreenEvent+Back"));
    // A second event in one frame is an expected case, so it must not show up as an error.
    EXPECT_TRUE(log.at(LogLevel::ERROR).empty());
    ++frame;
    EXPECT_TRUE(stream.push(ScreenEvents::Back::instance));
}

TEST_F(GateFixture, WaitingForTheServerRefusesAndStillUsesUpTheFrame) {
    waiting.setValue(true);
    EXPECT_FALSE(stream.push(toEvent(Type::Shop)));
    waiting.setValue(false);
    // Waiting is over, yet this push fails too: the refused one already used up frame 1. Only
    // frame 2 lets the event in.
    EXPECT_FALSE(stream.push(toEvent(Type::Shop)));
    EXPECT_TRUE(handled.empty());
    ++frame;
    EXPECT_TRUE(stream.push(toEvent(Type::Shop)));
}

TEST_F(GateFixture, ABlockRefusesWithoutUsingUpTheFrameUntilEveryHolderLetsGo) {
    // Two holders block here, one through the ref and one through `increase`. Releasing the ref
    // leaves one, so the second push is still refused; `decrease` lets the last one go.
    const Ref<bool> tutorial = stream.blockEvents.takeRef();
    tutorial.setValue(true);
    stream.blockEvents.increase();
    EXPECT_FALSE(stream.push(toEvent(Type::Shop)));
    tutorial.setValue(false);
    EXPECT_FALSE(stream.push(toEvent(Type::Shop)));
    stream.blockEvents.decrease();
    // Succeeds with `frame` still at 1, which shows that the two blocked pushes did not count as
    // that frame's event.
    EXPECT_TRUE(stream.push(toEvent(Type::Shop)));
    EXPECT_TRUE(log.lines.empty());
}

TEST_F(GateFixture, ForcePushPassesEveryGate) {
    stream.blockEvents.increase();
    waiting.setValue(true);
    stream.forcePush(toEvent(Type::Inbox));
    // The block and the waiting flag are still set after the forced push, so an ordinary push is
    // refused and `handled` keeps its single entry.
    EXPECT_TRUE(stream.push(makeEvent<ScreenEvents::ChangeNickname>("x")) == false);
    EXPECT_THAT(handled, ElementsAre("ScreenEvent+SimpleButton"));
}

TEST_F(GateFixture, AMultiEventStopsAtTheFirstUnhandledOne) {
    const ScreenEventPtr multi = makeEvent<ScreenEvents::MultiScreenEvent>(std::vector<ScreenEventPtr>{
        makeEvent<ScreenEvents::ChangeNickname>("a"), makeEvent<ScreenEvents::SearchForUser>("b"),
        makeEvent<ScreenEvents::ChangeNickname>("c")});
    EXPECT_FALSE(stream.push(multi));
    // The handler returns false for "b", so "c" is not reached. What ran before the failure stays
    // done, and the error names the inner event, not the multi event around it.
    EXPECT_THAT(handled, ElementsAre("ChangeNickname(nickname: a)", "SearchForUser(query: b)"));
    EXPECT_THAT(log.at(LogLevel::ERROR), ElementsAre("Unhandled event: SearchForUser(query: b)"));
    EXPECT_EQ(screenEventText(*multi),
              "MultiScreenEvent(events: [ChangeNickname(nickname: a), SearchForUser(query: "
              "b), ChangeNickname(nickname: c)])");
}

TEST(ScreenEvents, EqualityFollowsEachCaseRule) {
    const auto nick = [](std::string text) { return makeEvent<ScreenEvents::ChangeNickname>(std::move(text)); };
    EXPECT_TRUE(screenEventsEqual(*nick("a"), *nick("a")));
    // Equal events must also hash alike, or hashed lookups would miss them.
    EXPECT_EQ(dynamic_cast<const MenuScreenEvent&>(*nick("a")).hashEvent(),
              dynamic_cast<const MenuScreenEvent&>(*nick("a")).hashEvent());
    EXPECT_FALSE(screenEventsEqual(*nick("a"), *nick("b")));
    // The same text in another event type is not equal.
    EXPECT_FALSE(screenEventsEqual(*nick("a"), *makeEvent<ScreenEvents::SetNicknameClicked>("a")));
    // Simple buttons do not compare by type: two made for Shop are different events.
    EXPECT_FALSE(screenEventsEqual(*toEvent(Type::Shop), *toEvent(Type::Shop)));
    EXPECT_TRUE(screenEventsEqual(*ScreenEvents::Back::instance, *ScreenEvents::Back::instance));
    // No stage and stage 0 must stay apart, so a zero index is not taken for an absent one.
    EXPECT_FALSE(screenEventsEqual(*makeEvent<ScreenEvents::StartGame>(None),
                                   *makeEvent<ScreenEvents::StartGame>(Option<CampaignStage>(CampaignStage{0}))));
    const std::vector<ScreenEventPtr> events{ScreenEvents::Back::instance};
    // Even the same list of events does not make two multi events equal.
    EXPECT_FALSE(screenEventsEqual(*makeEvent<ScreenEvents::MultiScreenEvent>(events),
                                   *makeEvent<ScreenEvents::MultiScreenEvent>(events)));
    // Equality rests on the action's identity: two events sharing this one are equal, while two
    // actions built from separate empty lambdas are not.
    const EventAction action([] {});
    EXPECT_TRUE(
        screenEventsEqual(*makeEvent<ScreenEvents::RunAction>(action), *makeEvent<ScreenEvents::RunAction>(action)));
    EXPECT_FALSE(screenEventsEqual(*makeEvent<ScreenEvents::RunAction>(EventAction([] {})),
                                   *makeEvent<ScreenEvents::RunAction>(EventAction([] {}))));
}

TEST(ScreenEvents, TextFormsNameEachField) {
    EXPECT_EQ(screenEventText(*makeEvent<ScreenEvents::GoToShop>(ScreenEvents::GoToShop::ScrollTo::Doublers)),
              "GoToShop(scrollTo: Doublers)");
    // Only the end of the text is checked, so the form of the empty handle stays open.
    EXPECT_THAT(screenEventText(*makeEvent<ScreenEvents::StatsClick>(
                    Either<Handle<CharacterDataAsset>, Handle<RangedWeaponDataAsset>>::Left({}), true)),
                HasSubstr("scrollToTop: True)"));
    // An empty claim is rejected on construction, before it can be pushed.
    EXPECT_THROW(ScreenEvents::ClaimInboxMessages({}), std::invalid_argument);
}

TEST(Split, CutsIntoRunsOfTheSize) {
    // Seven items in runs of 3 give 3, 3 and a shorter last run of 1. Empty input gives no runs at
    // all, and a size of 0 throws.
    EXPECT_THAT(LinqExtensions::split(std::vector<int>{1, 2, 3, 4, 5, 6, 7}, 3),
                ElementsAre(ElementsAre(1, 2, 3), ElementsAre(4, 5, 6), ElementsAre(7)));
    EXPECT_TRUE(LinqExtensions::split(std::vector<int>{}, 2).empty());
    EXPECT_THROW(LinqExtensions::split(std::vector<int>{1}, 0), std::invalid_argument);
}

} // namespace
} // namespace menus
