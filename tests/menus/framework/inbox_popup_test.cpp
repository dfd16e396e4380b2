/*
 * Builds InboxPopup::Init over a popup opened from its template and checks what the popup then
 * shows and which events its clicks push. The messages travel through the game state: setInbox
 * fills the inbox, Init turns it into rows, and shownRows reads those rows back from the node
 * tree. Clicks end in handled, the list of events that the menu accepted. The layout tests measure
 * world corners after a forced rebuild, so they compare sizes as laid out.
 */
#include "menus/framework/inbox_popup.h"

#include "../../online/records/login_reply.h"
#include "../support/menu_test.h"
#include "../support/real_click.h"
#include "online/records/state/game_state.h"

namespace menus {
namespace {

using ::testing::ElementsAre;

class InboxPopupTest : public testing::MenuTest {
protected:
    // The popup and the state have initialisers of their own below, so both exist before this body
    // runs. The login reply has to parse, as rightOrThrow throws otherwise.
    InboxPopupTest() {
        const auto login = Config::parseJson(fixtures::loginReply()).rightOrThrow();
        state.setValue(login.get("state", GameState::parser(MMR{1300})));
    }

    // Each call draws a new random guid, so messages with equal keys and times still carry
    // different ones.
    static InboxMessage message(std::uint32_t keys, std::int64_t at) {
        QGuid guid = QGuid::random();
        return InboxMessage{
            {guid}, UnixTime(at), std::make_shared<InboxMessagePayload::UnclaimedDailyQuestReward>(keys)};
    }

    // Changes the inbox inside the shared GameState and then sets the same pointer again. The
    // state is built with a comparison that answers false for any pair, so the unchanged pointer
    // still goes out as a new value.
    void setInbox(std::vector<InboxMessage> messages) {
        state.value()->inboxMessages().setList(ImmutableList<InboxMessage>(std::move(messages)));
        const auto current = state.value();
        state.setValue(current);
    }

    // Rows are looked up under the template's parent, where the template itself sits too. It is
    // inactive while an Init shows the inbox, so the activeSelf check leaves one row for each
    // message, in the order of the list.
    std::vector<Handle<InboxMessageView>> shownRows() const {
        std::vector<Handle<InboxMessageView>> rows;
        for (const auto& row : popup->messageTemplate->node().parent()->getComponentsInChildren<InboxMessageView>())
            if (row->node().activeSelf()) rows.push_back(row);
        return rows;
    }

    Handle<InboxPopup> popup = open<InboxPopup>("templates/menus/popups/inbox");
    RxRef<std::shared_ptr<GameState>> state{nullptr, [](const auto&, const auto&) { return false; }};
};

TEST_F(InboxPopupTest, AnEmptyInboxShowsOnlyTheEmptyText) {
    setInbox({});
    InboxPopup::Init init(popup, events, state, 10);
    EXPECT_TRUE(popup->textEmpty->activeSelf());
    EXPECT_FALSE(popup->buttonClaimAll->activeSelf());
    EXPECT_FALSE(popup->messagesPanel->activeSelf());
    // Clicked although hidden: an empty inbox must not send a claim with no messages.
    click(popup->buttonClaimAll);
    EXPECT_TRUE(handled.empty());
    init.close();
}

// The panel is as tall as what it shows: an empty inbox stands on a short panel with its line clear of the title, a
// full one has the list and, clear below it, the button to claim it all.
TEST_F(InboxPopupTest, ThePanelIsAsTallAsWhatItShows) {
    const auto panel = popup->node().find("Panel");
    // Sizes can be stale until the layout is rebuilt from the topmost node, so each reading
    // rebuilds first. Corner 0 is at the bottom and corner 2 at the top, with y growing upwards.
    const auto box = [this](const SceneNode& node) {
        Layout::rebuildNow(*testing::topOf(Handle<SceneNode>(&popup->node()))->getComponent<RectTransform>());
        return RectTransform::of(node)->worldCorners();
    };
    setInbox({});
    auto empty = std::make_unique<InboxPopup::Init>(popup, events, state, 10);
    const float shortHeight = box(*panel)[2].y - box(*panel)[0].y;
    EXPECT_LT(box(*popup->textEmpty)[2].y, box(*panel->find("Title"))[0].y);
    EXPECT_GT(box(*popup->textEmpty)[0].y, box(*panel)[0].y);
    empty->close();
    // Enough messages to fill the list, which then scrolls.
    setInbox({message(10, 400), message(10, 300), message(20, 200), message(20, 100)});
    InboxPopup::Init full(popup, events, state, 10);
    const float fullHeight = box(*panel)[2].y - box(*panel)[0].y;
    EXPECT_LT(shortHeight, fullHeight * 0.6f);
    EXPECT_LT(box(*popup->messagesPanel)[2].y, box(*panel->find("Title"))[0].y);
    EXPECT_LT(box(*popup->buttonClaimAll)[2].y, box(*popup->messagesPanel)[0].y);
    EXPECT_GT(box(*popup->buttonClaimAll)[0].y, box(*panel)[0].y);
    full.close();
}

// One to three messages stand on a list no taller than their rows, so that no empty foot shows under them; from four
// on the list keeps its full height and scrolls, and the panel grows no further.
TEST_F(InboxPopupTest, TheListIsAsTallAsItsRowsUpToItsFullHeight) {
    const auto panel = popup->node().find("Panel");
    const auto box = [this](const SceneNode& node) {
        Layout::rebuildNow(*testing::topOf(Handle<SceneNode>(&popup->node()))->getComponent<RectTransform>());
        return RectTransform::of(node)->worldCorners();
    };
    const auto heightOf = [&](const SceneNode& node) { return box(node)[2].y - box(node)[0].y; };
    // Read before the first Init is built, because Init changes this height to fit the rows; read
    // later, it might no longer be the full one.
    const float fullList = RectTransform::of(*popup->messagesPanel)->sizeDelta().y;
    std::vector<float> lists, panels;
    for (const std::size_t count : {1u, 2u, 3u, 4u, 7u}) {
        std::vector<InboxMessage> messages;
        for (std::size_t i = 0; i < count; ++i) messages.push_back(message(10, static_cast<std::int64_t>(i)));
        setInbox(messages);
        InboxPopup::Init init(popup, events, state, 10);
        const auto rows = shownRows();
        ASSERT_EQ(rows.size(), count);
        const float list = heightOf(*popup->messagesPanel);
        lists.push_back(list);
        panels.push_back(heightOf(*panel));
        // In the list's own units, so that it compares with fullList; heightOf gives world units.
        const float own = RectTransform::of(*popup->messagesPanel)->sizeDelta().y;
        if (count <= 3) {
            // The last row ends at the list's foot, not a row's height above it.
            EXPECT_NEAR(box(rows.back()->node())[0].y, box(*popup->messagesPanel)[0].y, 1.f) << count;
            EXPECT_LT(own, fullList) << count;
        } else {
            EXPECT_FLOAT_EQ(own, fullList) << count;
        }
        EXPECT_LT(box(*popup->buttonClaimAll)[2].y, box(*popup->messagesPanel)[0].y) << count;
        EXPECT_GT(box(*popup->buttonClaimAll)[0].y, box(*panel)[0].y) << count;
        init.close();
    }
    // Index 3 is the run with four messages and index 4 the one with seven, so the growth ends at
    // four.
    EXPECT_LT(lists[0], lists[1]);
    EXPECT_LT(lists[1], lists[2]);
    EXPECT_LT(lists[2], lists[3]);
    EXPECT_FLOAT_EQ(lists[3], lists[4]);
    EXPECT_FLOAT_EQ(panels[3], panels[4]);
    EXPECT_LT(panels[0], panels[3] * 0.75f);
}

// Keys divided by keys per spin, rounded down: 25 / 10 gives 2, 15 / 10 gives 1, 9 / 10 gives 0.
// Of these the 2 alone gets the plural.
TEST_F(InboxPopupTest, RewardsCountWholeSpins) {
    const auto view = popup->messageTemplate;
    const std::vector<std::pair<std::uint32_t, std::string>> cases{{25, "2 spins"}, {15, "1 spin"}, {9, "0 spin"}};
    for (const auto& [keys, text] : cases) {
        view->setup(message(keys, 0), 10);
        EXPECT_EQ(view->rewardNumber->text(), text);
    }
    // With 0 keys per spin the count is 0 instead of a division by zero.
    view->setup(message(25, 0), 0);
    EXPECT_EQ(view->rewardNumber->text(), "0 spin");
    EXPECT_EQ(view->description->text(), "Unclaimed mission reward");
}

TEST_F(InboxPopupTest, ClaimAllSendsTheListInOrderAndARowSendsItsOwn) {
    const std::vector<InboxMessage> messages{message(10, 300), message(20, 200), message(30, 100)};
    setInbox(messages);
    InboxPopup::Init init(popup, events, state, 10);
    const auto rows = shownRows();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[1]->rewardNumber->text(), "2 spins");
    click(popup->buttonClaimAll);
    ASSERT_EQ(handled.size(), 1u);
    EXPECT_EQ(dynamic_cast<const ScreenEvents::ClaimInboxMessages&>(*handled[0]).messages, messages);
    // The queue takes one event a frame, so the second click needs a new one.
    nextFrame();
    click(rows[2]->claimButton());
    ASSERT_EQ(handled.size(), 2u);
    EXPECT_THAT(dynamic_cast<const ScreenEvents::ClaimInboxMessages&>(*handled[1]).messages, ElementsAre(messages[2]));
    init.close();
    EXPECT_FALSE(popup->node().activeSelf());
}

TEST_F(InboxPopupTest, AReopenedPopupReusesRowsAndTheClosedOneIsDeaf) {
    setInbox({message(10, 100)});
    // Closed below but kept alive to the end of the test, so it is close() and not the destructor
    // that must silence it.
    auto first = std::make_unique<InboxPopup::Init>(popup, events, state, 10);
    const auto row = shownRows().at(0);
    first->close();
    InboxPopup::Init second(popup, events, state, 10);
    EXPECT_EQ(shownRows().at(0), row);
    click(row->claimButton());
    EXPECT_EQ(handled.size(), 1u);
    nextFrame();
    click(popup->overlay);
    EXPECT_EQ(screenEventText(*handled.back()), "ScreenEvent+Back");
    EXPECT_EQ(handled.size(), 2u);
    second.close();
}

} // namespace
} // namespace menus
