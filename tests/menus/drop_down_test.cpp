/*
 * Feeds a drop-down menu by hand and checks when it opens, what it shows and which events it
 * sends. The fixture parses a login reply into a game state and gives it, with the toggle and
 * screen-change subjects, to a `DropDownMenu::Init`. Tests push into those subjects or click on
 * nodes, then read the result from `init`, from the nodes of `menu`, or from `handled`, which
 * collects the events that came through.
 */
#include "../online/records/login_reply.h"
#include "menus/widgets/drop_down_menu.h"
#include "online/records/state/game_state.h"
#include "platform/engine/ui/graphics/canvas.h"
#include "support/menu_test.h"
#include "support/real_click.h"

namespace menus {
namespace {

using ::testing::ElementsAre;

class DropDownTest : public testing::MenuTest {
protected:
    // `setInbox` dereferences `state.value()`, so the null initial value has to be replaced before
    // a test body runs.
    DropDownTest() {
        const auto login = Config::parseJson(fixtures::loginReply()).rightOrThrow();
        state.setValue(login.get("state", GameState::parser(MMR{1300})));
    }

    // Takes `menu` as it stands at the call, so a test that wants another menu instance must
    // assign it first. The caller keeps the returned pointer for as long as the menu should react.
    std::unique_ptr<DropDownMenu::Init> make(bool showQuit = true) {
        return std::make_unique<DropDownMenu::Init>(menu, tracker, allowExiting, events, state, toggles, screenChanges,
                                                    showQuit);
    }

    void setInbox(std::size_t count) {
        std::vector<InboxMessage> messages;
        for (std::size_t i = 0; i < count; ++i) {
            QGuid guid = QGuid::random();
            // Random ids and rising times keep the messages distinct: a count of 3 gives times
            // 1000, 1001 and 1002.
            messages.push_back(InboxMessage{{guid},
                                            UnixTime(1000 + static_cast<std::int64_t>(i)),
                                            std::make_shared<InboxMessagePayload::UnclaimedDailyQuestReward>(1)});
        }
        state.value()->inboxMessages().setList(ImmutableList<InboxMessage>(messages));
        // The session announces the changed state by setting it again.
        const auto current = state.value();
        state.setValue(current);
    }

    Handle<DropDownMenu> menu = open<DropDownMenu>("templates/menus/widgets/drop_down");
    // The comparison answers false for any pair, so setting the same pointer again still counts as
    // a change. `setInbox` depends on this, since it alters the state in place and then sets the
    // very same pointer.
    RxRef<std::shared_ptr<GameState>> state{nullptr, [](const auto&, const auto&) { return false; }};
    Subject<bool> allowExiting;
    Subject<Unit> toggles, screenChanges;
};

TEST_F(DropDownTest, TwoTogglesOpenAndCloseWithTheOverlayOnlyInBetween) {
    const auto init = make();
    EXPECT_FALSE(menu->overlay->activeSelf());
    toggles.push(Unit());
    EXPECT_TRUE(init->isOpen());
    EXPECT_TRUE(menu->overlay->activeSelf());
    step(30);
    toggles.push(Unit());
    EXPECT_FALSE(init->isOpen());
    EXPECT_FALSE(menu->overlay->activeSelf());
    toggles.push(Unit());
    // The third toggle opened the menu again, so this close comes from the screen change alone.
    screenChanges.push(Unit());
    EXPECT_FALSE(init->isOpen());
    toggles.push(Unit());
    click(menu->overlay);
    EXPECT_FALSE(init->isOpen());
}

TEST_F(DropDownTest, AnEntryClosesTheMenuAndPushesItsEventOnce) {
    const auto init = make();
    toggles.push(Unit());
    click(menu->buttonSettings->visualAndClickArea());
    EXPECT_FALSE(init->isOpen());
    // Must stop the test on failure, because the next statement indexes `handled[0]`. The
    // reference cast there throws if the event is of another type.
    ASSERT_EQ(handled.size(), 1u);
    EXPECT_EQ(dynamic_cast<const ScreenEvents::SimpleButton&>(*handled[0]).type,
              ScreenEvents::SimpleButton::Type::Settings);
}

TEST_F(DropDownTest, TheBadgeCountsTheInboxAndQuitIsForDesktops) {
    const auto init = make(false);
    // The inbox changes after `make`, so the badge has to follow later updates and not just the
    // state it started with.
    setInbox(1);
    EXPECT_TRUE(menu->inboxNotificationCircle->activeSelf());
    EXPECT_EQ(menu->inboxNotificationNumber->text(), "1");
    setInbox(3);
    EXPECT_TRUE(menu->inboxNotificationCircle->activeSelf());
    EXPECT_EQ(menu->inboxNotificationNumber->text(), "3");
    // An empty inbox hides the circle instead of showing a 0.
    setInbox(0);
    EXPECT_FALSE(menu->inboxNotificationCircle->activeSelf());
    EXPECT_FALSE(menu->buttonQuit->node().activeSelf());
}

TEST_F(DropDownTest, OnlyTheOpenMenuTakesTheRealPointer) {
    // Closed, the entries hang faded out over the screen below, where a popup's close button may lie.
    const auto canvas = spawn("{Canvas: , CanvasScaler: {referenceResolution: [1920, 1080], match: 1}}");
    // Replaces the fixture's menu with one placed under the canvas, before `make` binds to it.
    menu = instantiate(Resources::require<SceneNode>("templates/menus/widgets/drop_down"), canvas)
               ->getComponent<DropDownMenu>();
    const auto init = make();
    using Type = ScreenEvents::SimpleButton::Type;
    const std::vector<std::pair<Handle<SceneNode>, Type>> entries{
        {menu->inbox->visualAndClickArea(), Type::Inbox},
        {menu->buttonLeaderboards->visualAndClickArea(), Type::Leaderboards}};
    for (const auto& [entry, type] : entries) {
        SCOPED_TRACE(static_cast<int>(type));
        handled.clear();
        const auto point = testing::pressAndRelease(entry);
        EXPECT_TRUE(handled.empty()) << "closed";
        // Besides sending no event, the closed entry must not be hit by the ray at all, or it
        // would cover whatever lies below.
        EXPECT_FALSE(static_cast<bool>(Canvas::raycast(point)));

        toggles.push(Unit());
        step(60);
        nextFrame();
        testing::pressAndRelease(entry);
        ASSERT_EQ(handled.size(), 1u) << "open, the entry takes the press";
        EXPECT_EQ(dynamic_cast<const ScreenEvents::SimpleButton&>(*handled[0]).type, type);

        // The entry closed the menu; where it was, the pointer passes again, at once and once it has faded out.
        nextFrame();
        EXPECT_FALSE(init->isOpen());
        testing::pressAndRelease(entry);
        // The count stays at the 1 left by the press on the open menu; a second event here would
        // mean the fading entry still took the pointer.
        EXPECT_EQ(handled.size(), 1u) << "just closed";
        step(60);
        nextFrame();
        testing::pressAndRelease(entry);
        EXPECT_EQ(handled.size(), 1u) << "closed again";
    }
}

} // namespace
} // namespace menus
