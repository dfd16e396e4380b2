/*
 * Tests the social menus: the friends list and player search, friend cards, the party invitation
 * popup and banner, the chat panel, and the hiding of list rows out of view. Most data comes from
 * one of two sources: SampleFriends builds a ready service, while FakeFriends feeds server
 * messages and records what the client sends. Requests finish when the service is updated or a
 * message arrives, so tests check the waiting state first, then move the service on and check the
 * result. List rows are siblings that follow their hidden template, which is why child lookups
 * start at one.
 */
#include "../main/friends_fixture.h"
#include "../support/menu_test.h"
#include "menus/social/chat.h"
#include "menus/social/party_invitations.h"
#include "menus/social/sample_friends.h"
#include "menus/social/scroll_list_culler.h"
#include "menus/social/social_screen.h"
#include "platform/engine/text/rich_text.h"
#include "platform/engine/ui/layout/layout.h"
#include "platform/engine/window/screen.h"

namespace menus {
namespace {

using ::testing::ElementsAre;

// Level, character and rating are the same for each friend made here, so a test's order can come
// from status, name or id alone. Id 0 is the player's own in this file, so friends are numbered
// from 1.
FriendWithStatus friendNamed(int id, Option<std::string> name, IFriendStatus status) {
    return {Friend{UserId{QGuid(7, id)}, std::move(name), Level(3), UpgradableGuid(), MMR(1000)}, std::move(status)};
}

class SocialTest : public testing::MenuTest {
protected:
    SocialTest() { KestrumDB::Init(); }

    // The service is updated once before the screen is built, so that the friends are there when
    // it first fills its rows. The service stays in the fixture because a test has to call update
    // again to finish a request. Questions to the player are collected in popups and not shown,
    // and the rank sprites are left empty.
    std::shared_ptr<SocialScreen::Init> openScreen(ImmutableList<FriendWithStatus> friends) {
        service = SampleFriends::service(std::move(friends), UserId{QGuid(7, 0)});
        service->update();
        screenBacking = open<SocialScreen>("templates/menus/social/social_screen");
        return std::make_shared<SocialScreen::Init>(
            screenBacking, tracker, SocialSession{service, RxVal<std::string>::constant("Me"), UserId{QGuid(7, 0)}},
            [this](const MessagePopup::Settings& settings) { popups.push_back(settings); }, events,
            [](MMR) { return Handle<Sprite>(); });
    }

    // Reads the names as the rows would show them, in row order, including the text that replaces
    // a missing name.
    std::vector<std::string> shownNames(const SocialScreen::Init& screen) const {
        std::vector<std::string> names;
        for (const auto& row : screen.rows.value()) names.push_back(SocialScreenEntry::shownName(row));
        return names;
    }

    std::shared_ptr<FriendServiceManager> service;
    Handle<SocialScreen> screenBacking;
    std::vector<MessagePopup::Settings> popups;
    // Declared last, so it is the first of these members to be destroyed, ahead of the popups, the
    // screen and the service that subscriptions may use.
    DisposableTracker tracker;
};

TEST_F(SocialTest, FriendsSortByStatusThenLowerCaseNameAndFilterByPrefix) {
    const auto screen = openScreen(ImmutableList<FriendWithStatus>({
        friendNamed(1, some(std::string("zoe")), FriendStatus::Online{}),
        friendNamed(2, some(std::string("Zed")), FriendStatus::Online{}),
        friendNamed(3, some(std::string("alice")), FriendStatus::Online{}),
        friendNamed(4, some(std::string("Out")), FriendStatus::InvitationPendingOutgoing{}),
        friendNamed(5, some(std::string("Off")), FriendStatus::Offline{}),
        friendNamed(6, some(std::string("Alan")), FriendStatus::InNotTimedMatch{}),
        friendNamed(7, some(std::string("In")), FriendStatus::InvitationPendingIncoming{}),
        friendNamed(8, None, FriendStatus::Online{}),
        friendNamed(9, some(std::string("kal")), FriendStatus::Offline{}),
    }));
    // Incoming requests lead, then online friends, those in a match, those offline, and outgoing
    // requests last. Within online, "alice" comes before "Zed" although a capital Z has the lower
    // byte value, and the friend without a name is sorted as "not set", between them.
    EXPECT_THAT(shownNames(*screen), ElementsAre("In", "alice", "not set", "Zed", "zoe", "Alan", "kal", "Off", "Out"));
    screen->friendFilterText.setValue("AL");
    // The filter looks at the start of a name and ignores case: "AL" keeps alice and Alan, but not
    // kal, which has the letters further in.
    EXPECT_THAT(shownNames(*screen), ElementsAre("alice", "Alan"));
    screen->friendFilterText.setValue("not");
    // A friend without a name can be found by the replacement text.
    EXPECT_THAT(shownNames(*screen), ElementsAre("not set"));
    int shown = 0;
    // Counts the active nodes next to the template. With one match the result must be 1, so both
    // the template and the rows left over from the longer list have to be inactive.
    for (const auto& node : screenBacking->entryTemplate->node().parent()->children()) shown += node->activeSelf();
    EXPECT_EQ(shown, 1);
}

TEST_F(SocialTest, NamesBeyondAsciiFilterAndSortCaseAside) {
    // Byte for byte, Юрий comes before юля and Éva before édith.
    const auto screen = openScreen(ImmutableList<FriendWithStatus>({
        friendNamed(1, some(std::string("Юрий")), FriendStatus::Online{}),
        friendNamed(2, some(std::string("юля")), FriendStatus::Online{}),
        friendNamed(3, some(std::string("Éva")), FriendStatus::Online{}),
        friendNamed(4, some(std::string("édith")), FriendStatus::Online{}),
        friendNamed(5, some(std::string("Zed")), FriendStatus::Online{}),
    }));
    // Case is set aside but accents are not: é sorts after z, so Zed is first. Then d puts édith
    // before Éva, and л puts юля before Юрий.
    EXPECT_THAT(shownNames(*screen), ElementsAre("Zed", "édith", "Éva", "юля", "Юрий"));
    const std::pair<std::string, std::vector<std::string>> filters[] = {
        {"ю", {"юля", "Юрий"}}, {"ЮЛ", {"юля"}}, {"É", {"édith", "Éva"}}, {"e", {}}};
    for (const auto& [filter, names] : filters) {
        screen->friendFilterText.setValue(filter);
        EXPECT_EQ(shownNames(*screen), names) << filter;
    }

    screen->openSearch("ю");
    const auto user = [](int n, std::string name) {
        return FindFriendUser{UserId{QGuid(8, n)}, std::move(name), Level(2), UpgradableGuid(), MMR(1000)};
    };
    // The hits are put in directly, without a request to the service, so the check covers just the
    // sorting of search results.
    screen->addFriendSearchResultsRx.setValue(
        ImmutableArray<FindFriendUser>(std::vector{user(1, "Юрий"), user(2, "юля"), user(3, "Éva"), user(4, "édith")}));
    std::vector<std::string> hits;
    // A row is one of two kinds: the left side holds a player found by the search, the right side
    // a friend from the list. Reading the wrong side is not checked for, so the screen has to be
    // in its search when this runs.
    for (const auto& row : screen->rows.value()) hits.push_back(row.unsafeGetLeft().user.name);
    EXPECT_THAT(hits, ElementsAre("édith", "Éva", "юля", "Юрий"));
}

TEST_F(SocialTest, EndingAFriendshipAsksWithTheNameShownLiterallyAndTracksTheRequest) {
    const std::string tagged = "<color=#ff0000><size=300%>Boss";
    const auto screen =
        openScreen(ImmutableList<FriendWithStatus>({friendNamed(1, some(tagged), FriendStatus::Online{})}));
    // Child 0 is the template, so child 1 is the row of the only friend.
    const auto row = screenBacking->entryTemplate->node().parent()->child(1).getComponent<SocialScreenEntry>();
    ASSERT_TRUE(row->removeFriend->activeSelf());
    click(row->removeFriend);
    ASSERT_EQ(popups.size(), 1u);
    EXPECT_EQ(popups[0].message, "Do you want to unfriend " + RichText::literal(tagged) + "?");
    RichText parsed;
    parsed.parse(popups[0].message);
    // Parsing the question must leave the tags as visible characters. The sentence without a name
    // has 25 characters and the name 30, 55 together; had the tags been obeyed, only "Boss" would
    // be left of the name and the count would be 29.
    EXPECT_EQ(parsed.chars.size(), std::string("Do you want to unfriend ?").size() + tagged.size());
    // A name without markup goes into the question unchanged.
    EXPECT_EQ(SocialScreen::Init::unfriendQuestion("alice", {}).message, "Do you want to unfriend alice?");

    // Confirming starts the request without finishing it: the friend's id enters the tracker and
    // the row is marked as busy while the friend is still listed.
    popups[0].confirmButton.get().onClick();
    EXPECT_TRUE(screen->requestTracker.rx().value().contains(UserId{QGuid(7, 1)}));
    EXPECT_TRUE(screen->rows.value()[0].unsafeGetRight().requestOngoing);
    // The update completes the request, which must both clear the tracker and take the friend off
    // the list.
    service->update();
    EXPECT_TRUE(screen->requestTracker.rx().value().size() == 0);
    EXPECT_TRUE(screen->rows.value().empty());
}

TEST_F(SocialTest, ACardReusedForAFriendInAMatchWithoutTimeShowsInMatchAndTheTimeLeft) {
    const auto card = open<FriendStatusEntry>("templates/menus/social/friend_card");
    card->setup(friendNamed(1, some(std::string("a")), FriendStatus::Offline{}), [](MMR) { return Handle<Sprite>(); });
    EXPECT_EQ(card->statusText->text(), card->strOffline);
    // The same card goes from offline to a match without a known end, so the time field has to be
    // hidden and not left with old text.
    card->setFriendStatus(FriendStatus::Type::OnlineInNotTimedMatch);
    EXPECT_EQ(card->statusText->text(), card->strInMatch);
    EXPECT_FALSE(card->textMatchTime->node().activeSelf());

    const UnixTime now(1'000'000);
    // Makes a friend whose match ends the given number of seconds after now, with 30 seconds of
    // overtime to follow.
    const auto inMatch = [&](std::int64_t left) {
        return friendNamed(3, some(std::string("c")),
                           FriendStatus::InMatch{UnixTime(now.secondsSinceEpoch + left), qel::lib::Duration(30000)});
    };
    card->setup(inMatch(75), [](MMR) { return Handle<Sprite>(); });
    // The time is handed in, so the texts depend on these numbers and not on the clock of the
    // machine.
    card->refreshMatchTime(now);
    // The 75 seconds left are shown as whole minutes, rounded down to 1.
    EXPECT_EQ(card->textMatchTime->text(), "1 min left");
    card->refreshMatchTime(UnixTime(now.secondsSinceEpoch + 16));
    // After 16 seconds 75 - 16 = 59 are left, which is under a minute, so the text changes to
    // seconds.
    EXPECT_EQ(card->textMatchTime->text(), "59s left");
    EXPECT_FALSE(card->textOvertime->node().activeSelf());
    card->refreshMatchTime(UnixTime(now.secondsSinceEpoch + 80));
    EXPECT_TRUE(card->textOvertime->node().activeSelf());
    // At 80 seconds the match is 5 seconds past its end, so the overtime label shows and the time
    // counts down the overtime: 30 - 5 = 25.
    EXPECT_EQ(card->textMatchTime->text(), "25s left");
}

TEST_F(SocialTest, TheSideBarOverTheScreenLeavesTheSearchAndTheListInView) {
    const auto canvas = spawn("{Canvas: , CanvasScaler: {referenceResolution: [1920, 1080], match: 1}}");
    const auto sidebar = instantiate(Resources::require<SceneNode>("templates/menus/bars/sidebar"), canvas);
    const auto screen =
        openScreen(ImmutableList<FriendWithStatus>({friendNamed(1, some(std::string("ann")), FriendStatus::Online{})}));
    screen->onEnter();
    // Both layouts are rebuilt at once, since the corners read below would otherwise be those from
    // before the layout ran.
    Layout::rebuildNow(*canvas->getComponent<RectTransform>());
    Layout::rebuildNow(*screenBacking->node().getComponent<RectTransform>());
    // Corner 2 gives the bar's right edge, and corner 0 below gives the left edge of the search
    // field and the main panel. Both are in world space, so they compare although the nodes have
    // different parents.
    const float barRight = sidebar->getComponent<RectTransform>()->worldCorners()[2].x;
    for (const Handle<SceneNode> shown :
         {Handle<SceneNode>(&screenBacking->search->node()), Handle<SceneNode>(&screenBacking->mainPanel->node())})
        EXPECT_GE(shown->getComponent<RectTransform>()->worldCorners()[0].x, barRight) << shown->name();
}

TEST_F(SocialTest, TheSearchWaitsForQuietTypingAndBackLeadsToTheMainScreen) {
    const auto screen = openScreen(ImmutableList<FriendWithStatus>());
    screen->inAddFriendsRx.setValue(true);
    screenBacking->search->setText("ab");
    EXPECT_EQ(screen->addFriendFilterText.value(), "ab");
    // The screen counts as searching from the first typed letter, before the quiet time is over
    // and a request goes out.
    EXPECT_TRUE(screen->searchingRx.value());
    screenBacking->search->setText("");
    EXPECT_FALSE(screen->searchingRx.value());
    EXPECT_TRUE(screenBacking->addFriendsSearchIsEmptyNotification[0].sceneNode->activeSelf());
    screen->inAddFriendsRx.setValue(false);
    // Back on the friends' list, the empty list must show its own notice and not the one for an
    // empty search.
    EXPECT_TRUE(screenBacking->noFriends[0].sceneNode->activeSelf());

    // A true result means that the screen dealt with the back press itself, which it does by
    // sending the event for the main screen's button.
    EXPECT_TRUE(screen->handleBack());
    EXPECT_THAT(handledTexts(), ElementsAre("ScreenEvent+SimpleButton"));
    // The cast to a reference throws if the event is of another type, so the test fails there and
    // does not read a wrong object.
    EXPECT_EQ(dynamic_cast<const ScreenEvents::SimpleButton&>(*handled[0]).type,
              ScreenEvents::SimpleButton::Type::Battle);
}

// The screen opens where a waiting friend request is: left on the search while one waits, it comes back on the
// friends' list, whose tab shows selected; without one it comes back where the player left it.
TEST_F(SocialTest, TheScreenOpensOnTheFriendsListWhileARequestWaitsThere) {
    // The status of the only friend decides the outcome: an incoming request brings the list back,
    // an online friend leaves the search open.
    struct Case {
        IFriendStatus status;
        bool backOnTheSearch;
    };
    for (const auto& [status, backOnTheSearch] :
         {Case{FriendStatus::InvitationPendingIncoming{}, false}, Case{FriendStatus::Online{}, true}}) {
        SCOPED_TRACE(backOnTheSearch ? "no request" : "a request waits");
        const auto screen =
            openScreen(ImmutableList<FriendWithStatus>({friendNamed(1, some(std::string("ann")), status)}));
        screen->onEnter();
        nextFrame();
        click(Handle<SceneNode>(&screenBacking->tabAddFriends->node()));
        EXPECT_TRUE(screen->inAddFriendsRx.value()) << "the player's choice holds while the screen shows";
        // Leaving and entering again is what makes the screen choose its tab anew; the click
        // before it must hold until then.
        screen->onLeave();
        screen->onEnter();
        EXPECT_EQ(screen->inAddFriendsRx.value(), backOnTheSearch);
        // The panel is checked besides the value, so a choice that is stored but not drawn would
        // fail.
        EXPECT_EQ(screenBacking->searchPanel->activeSelf(), backOnTheSearch);
        // Leaves the screen before the next case opens another one with the same tracker and
        // events.
        screen->onLeave();
    }
}

TEST_F(SocialTest, OnlyTheLastQuietSearchGoesOutAndItsHitsShowHowTheyStandToThePlayer) {
    using testing::FakeFriends;
    using S = AddFriendUserStatus;
    FakeFriends fake;
    const auto user = [](int n, std::string name) {
        return FindFriendUser{FakeFriends::userId(n), std::move(name), Level(2), UpgradableGuid(), MMR(1000)};
    };
    // Doubled braces come out as single ones in the formatted JSON; the numbered ones are filled
    // with id, name and character.
    const auto friendJson = [](int n, std::string_view name, std::string_view status) {
        return format(R"({{"friend": {{"id": "{0}", "name": "{1}", "level": 3, "character": "{2}", "mmr": 1000}},
                          "status": "{3}"}})",
                      FakeFriends::userId(n).asString(), name, FakeFriends::character, status);
    };
    // The login gives three friends with different standings towards the player: 2 is a friend, 3
    // has asked the player, and 4 has been asked. Player 5, found later, is in none of these and
    // so counts as a stranger.
    fake.frame(some(FakeFriends::message(
        "login", format(R"({{"friends": [{0}, {1}, {2}], "maybeParty": null}})", friendJson(2, "ann", "online"),
                        friendJson(3, "anna", "pendingIn"), friendJson(4, "annie", "pendingOut")))));
    screenBacking = open<SocialScreen>("templates/menus/social/social_screen");
    SocialScreen::Init screen(
        screenBacking, tracker, SocialSession{fake.manager, RxVal<std::string>::constant("Me"), FakeFriends::userId(1)},
        [this](const MessagePopup::Settings& settings) { popups.push_back(settings); }, events,
        [](MMR) { return Handle<Sprite>(); });
    // Taken from the template, so the waiting times below follow the setting when it is changed
    // there.
    const float quiet = screenBacking->searchTypingTimeout.seconds();
    // Lists the texts of the searches sent so far, oldest first, which shows both their number and
    // what they asked for.
    const auto searches = [&] {
        std::vector<std::string> texts;
        for (const auto& find : fake.link().sentOf<online::OutMsg::FindFriend>()) texts.push_back(find.nameStartsWith);
        return texts;
    };
    // The reply carries the players but not the text they were searched by. Replies therefore have
    // to be given in the order of the searches for the screen to tell an old one from the current
    // one.
    const auto answer = [&](std::vector<FindFriendUser> users) {
        fake.link().incoming.push_back(
            online::IInMsg(online::InMsg::FindFriendResult{ImmutableArray<FindFriendUser>(std::move(users))}));
        fake.frame();
    };

    screen.openSearch("a");
    // A third of the quiet time passes before the text changes to "an", which starts the wait
    // again. The step of 1.2 quiet times then lets "an" go out, while "a" is never sent.
    step(1, quiet / 3);
    screenBacking->search->setText("an");
    step(1, quiet * 1.2f);
    EXPECT_THAT(searches(), ElementsAre("an"));
    screenBacking->search->setText("ann");
    step(1, quiet * 1.2f);
    EXPECT_THAT(searches(), ElementsAre("an", "ann"));
    // The answer for "an" comes after the text moved on: it is dropped.
    answer({user(9, "anvil")});
    // Two searches are out and the first reply belongs to "an", so the screen goes on waiting for
    // "ann" and shows nothing of what came.
    EXPECT_TRUE(screen.searchingRx.value());
    EXPECT_TRUE(screen.addFriendSearchResultsRx.value().empty());
    EXPECT_TRUE(screenBacking->addFriendsSearchIsOngoing[0].sceneNode->activeSelf());
    // The players come out of order, so the rows also prove the sorting: "Annx" is last because x
    // follows the n and i of the others when case is ignored.
    answer({user(5, "Annx"), user(4, "annie"), user(2, "ann"), user(3, "anna")});
    EXPECT_FALSE(screen.searchingRx.value());

    std::vector<std::pair<std::string, S>> shown;
    for (const auto& row : screen.rows.value())
        shown.emplace_back(row.unsafeGetLeft().user.name, row.unsafeGetLeft().status);
    // The standing of each hit is worked out from the friends known since the login, as the search
    // reply says nothing about it.
    EXPECT_THAT(shown, ElementsAre(std::pair{std::string("ann"), S::AlreadyFriended},
                                   std::pair{std::string("anna"), S::FriendshipPendingIncoming},
                                   std::pair{std::string("annie"), S::FriendshipPendingOutgoing},
                                   std::pair{std::string("Annx"), S::Initial}));
    const auto entry = [&](int row) {
        // Row 0 is child 1, because the template holds the first place.
        return screenBacking->entryTemplate->node().parent()->child(row + 1).getComponent<SocialScreenEntry>();
    };
    EXPECT_TRUE(entry(0)->alreadyFriended->activeSelf());
    const auto& card = *entry(0)->friendStatusEntry;
    // Somebody who is a friend already is drawn with the inactive name colour, as there is nothing
    // to ask.
    EXPECT_EQ(card.userData->nickname->color(), card.textNicknameInactive);
    EXPECT_TRUE(entry(1)->acceptIncomingRequest->activeSelf());
    EXPECT_TRUE(entry(1)->cancelIncomingRequest->activeSelf());
    // An outgoing request can be taken back but not accepted, so the accept button must be missing
    // here, unlike in the row above.
    EXPECT_TRUE(entry(2)->cancelFriendshipRequest->activeSelf());
    EXPECT_FALSE(entry(2)->acceptIncomingRequest->activeSelf());
    ASSERT_TRUE(entry(3)->requestFriendship->activeSelf());
    click(entry(3)->requestFriendship);
    ASSERT_EQ(fake.link().sentOf<online::OutMsg::SendFriendRequest>().size(), 1u);
    // The row changes as soon as the request is sent; no reply from the server has been fed in
    // yet.
    EXPECT_EQ(screen.rows.value()[3].unsafeGetLeft().status, S::RequestEnRoute);
    EXPECT_TRUE(entry(3)->requestEnRoute->activeSelf());

    // Cleared, the results go at once and no search goes out.
    screenBacking->search->setText("");
    EXPECT_TRUE(screen.rows.value().empty());
    EXPECT_TRUE(screenBacking->addFriendsSearchIsEmptyNotification[0].sceneNode->activeSelf());
    step(1, quiet * 1.2f);
    // The count is still the two from before, so after a full quiet time the cleared text has
    // caused no third search.
    EXPECT_EQ(searches().size(), 2u);
}

TEST_F(SocialTest, WithOnlyPendingRequestsTheInvitePopupOffersTheSearchForPlayers) {
    // Neither friendship is confirmed, one waiting on the player and the other on the friend, so
    // the popup has nobody to offer although the list is not empty.
    service =
        SampleFriends::service(ImmutableList<FriendWithStatus>({
                                   friendNamed(3, some(std::string("c")), FriendStatus::InvitationPendingIncoming{}),
                                   friendNamed(4, some(std::string("d")), FriendStatus::InvitationPendingOutgoing{}),
                               }),
                               UserId{QGuid(7, 0)});
    service->update();
    bool closed = false;
    InviteToPartyPopup::Init popup(
        tracker, open<InviteToPartyPopup>("templates/menus/social/invite_popup"), service, events,
        [&] { closed = true; }, [](MMR) { return Handle<Sprite>(); });
    EXPECT_TRUE(popup.rows.value().empty());
    EXPECT_TRUE(popup.backing->noFriendsPanel->activeSelf());
    // The button does two things, both checked below: it closes the popup through the given
    // callback and sends the event that leads on.
    click(popup.backing->addFriendsButton);
    EXPECT_TRUE(closed);
    EXPECT_THAT(handledTexts(), ElementsAre("ScreenEvent+SimpleButton"));
}

// The invite popup's panel is as tall as what it holds: the line and the way to the search, a few rows, or a list as
// tall as the panel may be, which then scrolls. So it is where the rows came while it was hidden, as the main screen
// keeps it until a seat's add button opens it.
TEST_F(SocialTest, TheInvitePopupsPanelIsAsTallAsWhatItHolds) {
    // The height limits below are in layout units and depend on the window, so its size is fixed
    // first.
    Screen::setWindowSize(1920, 1080);
    const auto heightOf = [](Handle<SceneNode> node) { return node->getComponent<RectTransform>()->rect().height; };
    const auto bottomOf = [](Handle<SceneNode> node) {
        return node->getComponent<RectTransform>()->worldCorners()[0].y;
    };
    // Of the samples, 3 give 2 who can be invited and 16 give 7.
    const std::pair<int, bool> cases[]{{0, false}, {3, false}, {16, false}, {0, true}, {3, true}, {16, true}};
    for (const auto& [count, hiddenFirst] : cases) {
        SCOPED_TRACE(::testing::Message() << count << " friends" << (hiddenFirst ? ", hidden first" : ""));
        const auto friends = SampleFriends::service(SampleFriends::friends(count), UserId{QGuid(7, 0)});
        // Hidden before it first wakes, as the main screen's template holds it.
        const auto hide = [hiddenFirst](SceneNode& copy) { copy.setActive(!hiddenFirst); };
        // The prepare step runs on the copy before it wakes. Switching the node off after
        // instantiating it would be too late, as it would have been awake once already.
        const auto backing = Handle<SceneNode>::unchecked(
                                 instantiateObject(Resources::require<SceneNode>("templates/menus/social/invite_popup"),
                                                   {.prepare = hide}))
                                 ->getComponent<InviteToPartyPopup>();
        InviteToPartyPopup::Init popup(
            tracker, backing, friends, events, [] {}, [](MMR) { return Handle<Sprite>(); });
        // The friends arrive after the popup is built, so in the hidden cases the rows are filled
        // while the layout is inactive. The two steps on either side of show() let the layout
        // settle before it is measured.
        friends->update();
        step(2);
        popup.show();
        step(2);
        const auto root = Handle<SceneNode>(&popup.backing->node());
        const auto panel = root->find("Panel"), list = root->find("Panel/List"),
                   rows = root->find("Panel/List/Content");
        // A renamed node in the template would give an empty handle, so the test stops here before
        // measuring.
        ASSERT_TRUE(panel && list && rows);
        const float room = heightOf(panel);
        // The upper bound of the panel holds for all six cases, whatever the number of rows.
        EXPECT_LE(room, 820);
        if (popup.rows.value().empty()) {
            // The title, two lines and the button, with their gaps.
            EXPECT_LT(room, 500);
            // World y grows upwards, so a bottom edge at or above the panel's means that the
            // button does not stick out below.
            EXPECT_GE(bottomOf(popup.backing->addFriendsButton), bottomOf(panel));
        } else if (popup.rows.value().size() < 4) {
            // With 3 samples there are 2 rows, and the list must be as high as its content, give
            // or take one unit.
            EXPECT_NEAR(heightOf(list), heightOf(rows), 1) << "every row shows, with no room under them";
            EXPECT_LT(room, 500);
        } else {
            // With 16 samples there are 7 rows, more than fit: the content is higher than the
            // list, and the panel has grown to between 800 and 820.
            EXPECT_LT(heightOf(list), heightOf(rows)) << "the list scrolls";
            EXPECT_GT(room, 800);
        }
        // Closes the popup and then disposes of its service, so nothing of this case goes on
        // running in the next.
        popup.close();
        friends->Dispose();
    }
}

TEST(SampleFriendsTest, FindsNamesCaseAsideWithAStrangerEachAndTellsAnOpenPartySearchItsSuccess) {
    const auto service =
        SampleFriends::service(ImmutableList<FriendWithStatus>({
                                   friendNamed(1, some(std::string("Kestrel")), FriendStatus::Online{}),
                                   friendNamed(2, some(std::string("kit")), FriendStatus::Offline{}),
                                   friendNamed(3, some(std::string("Zed")), FriendStatus::Online{}),
                               }),
                               UserId{QGuid(7, 0)});
    service->update();
    FriendServiceManager::ConnectedPtr connected;
    Option<FriendServiceManager::State> state;
    // Gives the connection that the two requests below are made on. It is there after one update,
    // and the test stops if it is not, since connected is followed right away.
    ASSERT_TRUE(service->connectedAndLoggedIn_out(connected, state));
    // Both requests are made before the next update, which then answers the two of them together.
    const auto found = connected->findFriends("K");
    const auto search = connected->setSearchingForOpenParty(Regions());
    service->update();
    ASSERT_TRUE(found.isCompleted());
    std::vector<std::string> names;
    for (const auto& user : found.value().get()) names.push_back(user.name);
    // "K" finds Kestrel and kit whatever their case, and each brings a stranger with an x added to
    // the name, so a search shows players who are not friends yet. Zed does not match and brings
    // none.
    EXPECT_THAT(names, ElementsAre("Kestrel", "Kestrelx", "kit", "kitx"));
    // Three things in one comparison: the request is finished, it did not end in a connection
    // error, and its result is true.
    EXPECT_EQ(search.value(), some(Either<FriendServiceManager::ConnectionError, bool>::Right(true)));
    service->Dispose();
}

TEST_F(SocialTest, AnInvitationWaitsForTheServiceThenForTheFriendAndOnlyConfirmedFriendsOutsideThePartyAreOffered) {
    using Status = InviteToPartyPopupEntry::Status;
    using testing::FakeFriends;
    FakeFriends fake;
    const auto friendJson = [](int n, std::string_view status) {
        return format(R"({{"friend": {{"id": "{0}", "name": "p{1}", "level": 3, "character": "{2}", "mmr": 1000}},
                          "status": "{3}"}})",
                      FakeFriends::userId(n).asString(), n, FakeFriends::character, status);
    };
    // Player 3 is in the party already, 4 and 6 have requests pending, 5 is offline.
    fake.frame(some(FakeFriends::message(
        "login", format(R"({{"friends": [{0}, {1}, {2}, {3}, {4}], "maybeParty": {5}}})", friendJson(2, "online"),
                        friendJson(3, "online"), friendJson(4, "pendingIn"), friendJson(5, "offline"),
                        friendJson(6, "pendingOut"), FakeFriends::partyJson({1, 3})))));
    InviteToPartyPopup::Init popup(
        tracker, open<InviteToPartyPopup>("templates/menus/social/invite_popup"), fake.manager, events, [] {},
        [](MMR) { return Handle<Sprite>(); });
    const auto statuses = [&] {
        std::vector<std::pair<UserId, Status>> shown;
        for (const auto& row : popup.rows.value()) shown.emplace_back(row.friend_.friend_.id, row.status);
        return shown;
    };
    // Being offline does not exclude a friend, so 5 is offered beside 2. The two pending requests
    // and the party member are missing.
    EXPECT_THAT(statuses(), ElementsAre(std::pair{FakeFriends::userId(2), Status::InvitationNotSent},
                                        std::pair{FakeFriends::userId(5), Status::InvitationNotSent}));
    EXPECT_FALSE(popup.backing->noFriendsPanel->activeSelf());
    // Finds the visible row by the start of its shown name and skips the template and unused rows,
    // which are inactive. The prefix is enough because the ids have one digit here; with a player
    // 20, "p2" would fit two rows. With no match the handle is empty, so test it before use.
    const auto entryOf = [&](int n) {
        for (const auto& node : popup.backing->entryTemplate->node().parent()->children()) {
            const auto entry = node->getComponent<InviteToPartyPopupEntry>();
            if (node->activeSelf() && entry &&
                entry->friendStatusEntry->userData->nickname->text().starts_with(format("p{0}", n)))
                return entry;
        }
        return Handle<InviteToPartyPopupEntry>();
    };
    ASSERT_TRUE(entryOf(2));
    click(entryOf(2)->inviteButton);
    const auto sent = fake.link().sentOf<online::OutMsg::InviteToParty>();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].userId, FakeFriends::userId(2));
    // The invitation has been sent but the service has not confirmed it, so the row shows the
    // request as running and has no button to send it twice.
    EXPECT_EQ(statuses()[0].second, Status::RequestOngoing);
    EXPECT_TRUE(entryOf(2)->requestOngoing->activeSelf());
    EXPECT_FALSE(entryOf(2)->inviteButton->activeSelf());
    // The confirmation is matched by the id of the sent message. It says that the service took the
    // invitation, not that the friend has answered.
    fake.confirm(sent[0].msgId);
    EXPECT_EQ(statuses()[0].second, Status::WaitingForResponse);
    EXPECT_TRUE(entryOf(2)->invitePending->activeSelf());
    fake.frame(some(FakeFriends::message("party-invitation-declined",
                                         format(R"({{"userId": "{0}"}})", FakeFriends::userId(2).asString()))));
    // A refusal takes the row back to its first state, so the friend can be invited again.
    EXPECT_EQ(statuses()[0].second, Status::InvitationNotSent);
    EXPECT_TRUE(entryOf(2)->inviteButton->activeSelf());
}

TEST_F(SocialTest, TheBannerAnimatesOnlyWhenItsShownStateChangesAndReportsTheAnswer) {
    const auto banner = open<PartyNotification>("templates/menus/social/party_banner");
    banner->init(tracker);
    std::vector<bool> answers;
    banner->onAcceptClicked().subscribe(tracker, [&](bool join) { answers.push_back(join); });
    const auto& director = *banner->director;
    // Setting up the banner must not play its disappearing animation, as it was not shown before.
    EXPECT_FALSE(director.isPlaying());
    banner->setRequestPending();
    banner->show("ann", Level(4), nullptr);
    EXPECT_TRUE(banner->shown().value());
    EXPECT_EQ(director.asset, banner->animationAppear);
    EXPECT_TRUE(director.isPlaying());
    // The pending look was set before show(), which must clear it for the new invitation. The
    // node's state is therefore the opposite of the one it has while pending.
    EXPECT_NE(banner->requestPending[0].sceneNode->activeSelf(), banner->requestPending[0].active);
    // Levels count from zero inside and from one on the screen, so Level(4) is shown as 5.
    EXPECT_EQ(banner->invitedByUser->level->text(), "LVL 5");
    step(3);
    // Keeps the time reached after three steps. It has to be above zero, or the comparison after
    // the second show() could not tell a restart from going on.
    const double played = director.time();
    ASSERT_GT(played, 0);
    // Shown again, the state does not change: the animation goes on.
    banner->show("ann", Level(4), nullptr);
    EXPECT_DOUBLE_EQ(director.time(), played);
    click(banner->joinButton);
    click(banner->declineButton);
    // One stream reports both answers, true for joining and false for declining.
    EXPECT_THAT(answers, ElementsAre(true, false));
    banner->hide();
    EXPECT_EQ(director.asset, banner->animationDisappear);
}

TEST_F(SocialTest, HistoryLinesAreQuietAndAUsersMarkupShowsLiterally) {
    const auto panel = open<ChatPanel>("templates/menus/social/chat_panel");
    Chat::Init chat(panel->globalChat);
    chat.addChatMessage(IChatEvent(ChatEvent::UserMessage("bob", "<b>hi</b>")), true);
    chat.addChatMessage(IChatEvent(PartyChatEvent::PartyCreated::instance()), true);
    ASSERT_EQ(chat.messageInstances().size(), 2u);
    // Text typed by a user has rich text switched off, so "<b>hi</b>" appears with its tags, while
    // the line for a party event keeps it on.
    EXPECT_FALSE(chat.messageInstances()[0]->text->richText());
    EXPECT_TRUE(chat.messageInstances()[1]->text->richText());
    chat.clearChatMessages();
    EXPECT_TRUE(chat.messageInstances().empty());
}

TEST_F(SocialTest, AHistoryLongerThanTheViewScrollsToItsNewestLine) {
    const auto panel = open<ChatPanel>("templates/menus/social/chat_panel");
    Chat::Init chat(panel->globalChat);
    // Thirty lines are far more than the view holds, which the check of the heights below makes
    // sure of.
    for (int i = 0; i < 30; ++i) chat.addChatMessage(format("p{0}", i), format("line {0}", i), false, true);
    chat.updateLayouts();
    // Many frames pass so that the scrolling has come to rest before its position is read.
    step(120);
    const auto& view = *panel->globalChat->scrollRect;
    // Without content at least twice as high as the view, the position could be right with no
    // scrolling at all.
    ASSERT_GT(panel->globalChat->messagesContainer->rect().height,
              view.node().getComponent<RectTransform>()->rect().height * 2);
    // Position 0 is the bottom end of the list, where the newest line is.
    EXPECT_NEAR(view.verticalNormalizedPosition(), 0, 1e-4);
}

// With a team mode chosen and no party, the PARTY and TEAM UP tabs both opened the party's page, which showed the
// teaming up's buttons under each. Alone, in a party and with a campaign chosen, each tab that shows opens a page of
// its own.
TEST_F(SocialTest, NoTwoTabsOfTheChatPanelOpenTheSamePage) {
    const auto panel = open<ChatPanel>("templates/menus/social/chat_panel");
    RxRef<bool> inParty{false}, inCampaign{false}, busy{false}, searching{false}, isPublic{false};
    ChatPanel::Init init(panel, tracker, inParty, inCampaign, busy, busy, searching, isPublic);
    // The parts that make up the pages. Which of them are visible after a click is taken as the
    // identity of the page that the tab opened.
    const std::vector<Handle<SceneNode>> pages{panel->globalChatContents, Handle<SceneNode>(&panel->partyChat->node()),
                                               panel->publicPartyButton, panel->inviteToParty};
    struct Case {
        const char* what;
        bool party, campaign;
        std::size_t tabs;
    };
    // The cases run on one panel, so each also checks the change from the case before it. Two tabs
    // are expected to show in each.
    for (const Case& c : {Case{"alone", false, false, 2}, Case{"in a party", true, false, 2},
                          Case{"a campaign chosen", false, true, 2}}) {
        SCOPED_TRACE(c.what);
        inParty.setValue(c.party);
        inCampaign.setValue(c.campaign);
        std::vector<std::vector<bool>> opened;
        for (const auto& tab : {panel->globalChatTab, panel->partyChatTab, panel->partySettingsTab}) {
            // Hidden tabs cannot be clicked by the player, so they are left out of the count and
            // of the comparison.
            if (!tab->node().activeInHierarchy()) continue;
            click(Handle<SceneNode>(&tab->node()));
            std::vector<bool> shown;
            for (const auto& page : pages) shown.push_back(page->activeInHierarchy());
            // Looks for the same set of visible parts among the tabs opened before in this case. A
            // match means that two tabs lead to one page.
            EXPECT_EQ(std::ranges::count(opened, shown), 0) << tab->node().name() << " opens a page shown already";
            opened.push_back(shown);
        }
        EXPECT_EQ(opened.size(), c.tabs);
    }
}

TEST_F(SocialTest, TheChatPanelPicksItsTabByPartyAndCampaignAndCyclesTheSearchingTexts) {
    using Tab = ChatPanel::Init::Tab;
    const auto panel = open<ChatPanel>("templates/menus/social/chat_panel");
    RxRef<bool> inParty{false}, inCampaign{false}, searchBusy{false}, publicBusy{false}, searching{false},
        isPublic{false};
    ChatPanel::Init init(panel, tracker, inParty, inCampaign, searchBusy, publicBusy, searching, isPublic);
    EXPECT_EQ(init.activeTab(), Tab::GlobalChat);
    click(Handle<SceneNode>(&panel->partySettingsTab->node()));
    EXPECT_EQ(init.activeTab(), Tab::PartySettings);
    EXPECT_TRUE(panel->partyTabContents->activeSelf());
    // A campaign stage chosen outside a party hides the party chat's tab and leaves for the global chat.
    inCampaign.setValue(true);
    EXPECT_EQ(init.activeTab(), Tab::GlobalChat);
    EXPECT_TRUE(panel->globalChatContents->activeSelf());
    EXPECT_FALSE(panel->partyChatTab->node().activeSelf());
    inCampaign.setValue(false);
    inParty.setValue(true);
    // Joining a party while the campaign is off opens the party chat by itself, without a click on
    // its tab.
    EXPECT_EQ(init.activeTab(), Tab::PartyChat);
    EXPECT_TRUE(panel->partyChatTab->node().activeSelf());
    inCampaign.setValue(true);
    // The campaign wins over the party: the panel goes to the global chat although the player is
    // still in a party.
    EXPECT_EQ(init.activeTab(), Tab::GlobalChat);

    // The waiting texts go round at each tick and carry on where they stopped.
    const auto& texts = panel->searchingTexts;
    ASSERT_GE(texts.size(), 2u);
    const auto label = [&] { return panel->searchForPartyTextField->text(); };
    EXPECT_EQ(label(), panel->searchForPartyText);
    searching.setValue(true);
    EXPECT_EQ(label(), texts[0]);
    EXPECT_TRUE(panel->searchForPartyTick->activeSelf());
    const float tick = panel->searchingForPartyTextSwitchDuration.seconds();
    // One frame as long as the switching time makes exactly one change of text.
    step(1, tick);
    EXPECT_EQ(label(), texts[1]);
    searching.setValue(false);
    EXPECT_EQ(label(), panel->searchForPartyText);
    EXPECT_FALSE(panel->searchForPartyTick->activeSelf());
    searching.setValue(true);
    // The search stopped at text 1 and goes on with text 2, not from the start. The remainder
    // covers a template with just two texts, where the next one is text 0 again.
    EXPECT_EQ(label(), texts[2 % texts.size()]);
    // From text 2 it takes size - 2 ticks to come round to text 0. With three texts that is one
    // tick, and with two the loop does not run because the label is there already.
    for (std::size_t i = 3; i <= texts.size(); ++i) step(1, tick);
    EXPECT_EQ(label(), texts[0]);

    isPublic.setValue(true);
    EXPECT_TRUE(panel->publicPartyTick->activeSelf());
    // The two busy flags are separate here, so this one must light the mark of the party search.
    searchBusy.setValue(true);
    EXPECT_TRUE(panel->searchForPartyRequestOngoing.states[0].sceneNode->activeSelf());
}

} // namespace
} // namespace menus

namespace menus {
namespace {

TEST_F(SocialTest, ALongListDrawsOnlyTheRowsInViewAndTheirNeighbours) {
    // Sixty friends make a list much longer than the view, so most rows have to be out of sight.
    const auto screen = openScreen(SampleFriends::friends(60));
    step(2);
    const auto culler = screenBacking->node().getComponentInChildren<ScrollListCuller>();
    ASSERT_TRUE(culler);
    // Called directly, so the result is up to date with the layout whatever the culler does by
    // itself during a frame.
    culler->cull();
    EXPECT_GT(culler->shownBodies(), 2);
    // The bounds are loose on purpose of layout changes: more than 2 bodies proves that the view
    // is filled, and fewer than 15 of 60 that the rest is hidden.
    EXPECT_LT(culler->shownBodies(), 15);
    const auto rows = screenBacking->entryTemplate->node().parent();
    // The hidden template comes first, then the rows in list order.
    const auto isShown = [&](int row) { return rows->child(row + 1).find("Body")->activeSelf(); };
    EXPECT_TRUE(isShown(0));
    EXPECT_FALSE(isShown(59));
    // Jumps to the bottom end, where the first and last rows must change places: row 0 loses its
    // body and row 59 gets one back.
    culler->scrollView->setVerticalNormalizedPosition(0);
    step(2);
    culler->cull();
    EXPECT_FALSE(isShown(0));
    EXPECT_TRUE(isShown(59));
}

} // namespace
} // namespace menus
