/*
 * Drives the manager frame by frame without a network or a running clock. The fixture gives it a
 * factory that makes a FakeLink for each connection and a clock that reads now, so a test decides
 * what arrives, when a connection ends and how much time passes. Messages are built as JSON and go
 * through the real parser, wait in the link's incoming queue and are handled by update. Requests
 * land in the link's sent list, from which a test takes the message id that it confirms. The
 * connection state has three cases: A disconnected, B waiting to reconnect, C connected.
 */
#include "online/friends/friend_service_manager.h"

#include <gmock/gmock.h>

#include "core/json/config.h"
#include "online/support/online_test.h"

namespace online {
namespace {

using testing::HasSubstr;
using Manager = FriendServiceManager;
using State = Manager::State;
using Error = Manager::ConnectionError;

// One id serves as character and starting weapon in the helpers' data. It ends in 9, and the tests
// that change these fields use smaller last digits, so a change is visible.
constexpr std::string_view character = "3c000000-0000-4000-8000-000000000009";

// The last group has room for a single digit, so n must be 0 to 9: userId(2) ends in 000000000002.
// Another length would make the parse throw.
UserId userId(int n) {
    return UserId{QGuid::fromStringAllocatingThrowing(format("3a000000-0000-4000-8000-00000000000{0}", n))};
}

// The status is put in as a JSON string, so this fits statuses that are a bare word and not those
// that carry data.
std::string friendJson(int n, std::string_view status) {
    return format(R"({{"friend": {{"id": "{0}", "name": "p{1}", "level": 3, "character": "{2}", "mmr": 1000}},
                      "status": "{3}"}})",
                  userId(n).asString(), n, character, status);
}

// Argument 3 is used twice, so character and starting weapon begin as the same id.
std::string userJson(int n, std::string_view lobbyState = "notReady") {
    return format(R"({{"userId": "{0}", "name": "p{1}", "level": 3, "lobbyState": "{2}", "character": "{3}",
                     "startingWeapon": "{3}", "skinParts": []}})",
                  userId(n).asString(), n, lobbyState, character);
}

/// A party of the players numbered, the first one leading.
std::string partyJson(std::initializer_list<int> players) {
    // A comma is added once something follows the opening bracket, and the closing bracket comes
    // from the format string below. partyJson({2, 1}) lists player 2 and then player 1, so player
    // 2 leads.
    std::string users = "[";
    for (const int n : players) users += (users.size() > 1 ? "," : "") + userJson(n);
    return format(R"({{"gameModes": {{"type": "deathmatch"}}, "users": {0}], "openParty": false,
                     "matchmakingSettings": {{"pvpMode": false}}}})",
                  users);
}

// Both the JSON and the message must parse, or this throws. A mistake in a test's own data thus
// fails loudly instead of looking like a message that the manager ignored.
IInMsg message(std::string_view type, const std::string& data) {
    return Config::parseJson(format(R"({{"type": "{0}", "data": {1}}})", type, data))
        .rightOrThrow()
        .eitherAs(InMsg::parser())
        .rightOrThrow();
}

/// The login of player 1, with friends 2 (online) and 3 (offline), and optionally a party.
IInMsg login(const std::string& party = "null") {
    // The order matters: tests read player 2 at index 0 of the friends and player 3 at index 1.
    // The party goes in as raw JSON, so the default text null becomes a JSON null, meaning no
    // party.
    return message("login", format(R"({{"friends": [{0}, {1}], "maybeParty": {2}}})", friendJson(2, "online"),
                                   friendJson(3, "offline"), party));
}

/// A client that the test feeds and reads.
class FakeLink final : public FriendServiceLink {
public:
    // Keeps the status that the manager handed to the factory, which is what a real client would
    // announce when it authenticates.
    explicit FakeLink(IFriendStatusOnline status) : authStatus(std::move(status)) {}

    // Keeps the messages in the order sent, which sentOf and lastSent build on.
    void sendThreadSafe(const IOutMsg& msg) override { sent.push_back(msg); }
    // Hands out messages oldest first and resets msg when there are none, as the real client does.
    bool tryPopMessage(Option<IInMsg>& msg) override {
        if (incoming.empty()) {
            msg = None;
            // A close that the reader thread reports while the main thread drains the queue.
            if (closeWhenDrained) isClosed = true;
            return false;
        }
        msg = some(incoming.front());
        incoming.erase(incoming.begin());
        return true;
    }
    bool closed() const override { return isClosed; }
    bool refusedFull() const override { return full; }
    // Just noted, so a test can still inspect the link after the manager has let go of it.
    void Dispose() override { disposed = true; }

    // Copies of the sent messages of one kind, oldest first. Tests use the count to show that
    // nothing extra was sent.
    template <class M>
    std::vector<M> sentOf() const {
        std::vector<M> found;
        for (const IOutMsg& msg : sent)
            if (const M* m = std::get_if<M>(&msg.v)) found.push_back(*m);
        return found;
    }
    // Throws when no such message was sent, so the test stops at the missing request and not at a
    // later mismatch.
    template <class M>
    M lastSent() const {
        const auto found = sentOf<M>();
        if (found.empty()) throw std::runtime_error("nothing of that kind sent");
        return found.back();
    }

    IFriendStatusOnline authStatus;
    std::vector<IInMsg> incoming;
    std::vector<IOutMsg> sent;
    bool isClosed = false;
    // Set together with isClosed to play a refusal, as the manager looks at the reason once the
    // connection is closed.
    bool full = false;
    bool closeWhenDrained = false;
    bool disposed = false;
};

struct FriendServiceManagerTest : OnlineTest {
    // Creating the manager already opens the first link, before any frame, so link() is usable
    // from the start. The two callbacks capture the fixture, and the clock callback reads now
    // afresh on each call, so moving now is enough to move the manager's time.
    FriendServiceManagerTest() {
        Manager::Args args;
        args.yourId = userId(1);
        manager = Manager::create(
            args,
            [this](const FriendServiceClient::Args&, const IFriendStatusOnline& status) {
                links.push_back(std::make_shared<FakeLink>(status));
                return links.back();
            },
            [this] { return now; });
    }

    // The newest link. After a reconnect it is another object, so flags set through it concern the
    // new connection.
    FakeLink& link() { return *links.back(); }
    // Null unless connected. A test may hold the pointer beyond the connection's end to look at
    // requests made on it.
    Manager::ConnectedPtr connected() {
        const auto state = manager->connectionState.value();
        return state.isC() ? state.unsafeGetC() : nullptr;
    }
    void receive(IInMsg msg) { link().incoming.push_back(std::move(msg)); }
    /// Hands `msg` to the manager in one frame.
    void frame(Option<IInMsg> msg = None) {
        // The message is queued before the update, so it is handled in this very frame together
        // with whatever receive had queued earlier.
        if (msg.isSome()) receive(msg.get());
        manager->update();
    }
    void loggedIn(const std::string& party = "null") { frame(some(login(party))); }
    State state() const { return manager->state().value().get(); }
    IFriendStatus statusOf(int n) const {
        // findFriend reports the position through its second argument, which has meaning only when
        // it returns true.
        int index = 0;
        if (!state().findFriend(userId(n), index)) throw std::runtime_error("no such friend");
        return state().friends[index].status;
    }
    // Plays the service's plain confirmation of the request that carried this id.
    IInMsg confirmation(const MsgId& id) { return message("msg-conf", format(R"({{"msgId": "{0}"}})", id.asString())); }

    LinesLog log;
    // Read once from the real clock, then moved by hand. Waiting times are therefore exact and
    // cost no real time.
    DateTime now = DateTime::utcNow();
    // Gets one entry for each connection opened, so its size tells whether the manager has
    // connected again.
    std::vector<std::shared_ptr<FakeLink>> links;
    std::shared_ptr<Manager> manager;
    DisposableTracker tracker;
};

TEST_F(FriendServiceManagerTest, AConnectionAnnouncesTheStatusAndWaitsForTheLoginBeforeItCountsAsLoggedIn) {
    ASSERT_EQ(links.size(), 1u);
    EXPECT_EQ(link().authStatus, IFriendStatusOnline(FriendStatus::Online{}));
    // The status is also sent once as an ordinary update, besides being given for the
    // authentication. Later counts of updates start from this one.
    ASSERT_EQ(link().sentOf<OutMsg::UpdateStatus>().size(), 1u);

    int ran = 0;
    manager->whenConnectedAndLoggedIn([&](const Manager::ConnectedWithState&) { ++ran; });
    const auto friends = manager->whenConnectedAndLoggedInF([](const Manager::ConnectedWithState& c) {
        return Future<int>::successful(static_cast<int>(c.state.friends.size()));
    });
    // A frame without a message leaves the manager connected but not logged in, so the callbacks
    // registered above must still wait.
    frame();
    EXPECT_TRUE(manager->connectedAndLoggedInRx.value().isNone());
    EXPECT_FALSE(manager->inPartyRx.value());
    EXPECT_EQ(ran, 0);

    EXPECT_FALSE(friends.isCompleted());
    loggedIn(partyJson({2, 1}));
    EXPECT_EQ(ran, 1);
    // The two friends of the login show that the callback was given the state after the login
    // message was applied.
    EXPECT_EQ(friends.value(), some(2));
    EXPECT_TRUE(manager->inPartyRx.value());
    // The leader is the first in the list the service sends, here player 2, not the player whose
    // manager this is.
    EXPECT_EQ(manager->maybePartyUsersRx.value().get().leader().userId, userId(2));
    // A second login replaces the state, so the party is gone, but a callback that has run is not
    // run again.
    frame(some(login()));
    EXPECT_EQ(ran, 1);
    EXPECT_FALSE(manager->inPartyRx.value());

    manager->status.setValue(IFriendStatusOnline(FriendStatus::MatchStarting{}));
    // Setting an equal status again sends nothing: one update from connecting and one from the
    // change make the two counted below.
    manager->status.setValue(IFriendStatusOnline(FriendStatus::MatchStarting{}));
    const auto updates = link().sentOf<OutMsg::UpdateStatus>();
    ASSERT_EQ(updates.size(), 2u);
    EXPECT_EQ(updates.back().status, IFriendStatusOnline(FriendStatus::MatchStarting{}));
}

TEST_F(FriendServiceManagerTest, ALostConnectionFailsEveryPendingRequestAndReconnectsASecondLater) {
    loggedIn(partyJson({1, 2}));
    // Held past the end of the connection. The requests cover the different result types, as a
    // lost connection has to complete each in its own form.
    const auto c = connected();
    const auto confirmation = c->leaveParty();
    const auto withSuccess = c->setSearchingForOpenParty(Regions());
    const auto found = c->findFriends("p");
    const auto accepted = c->acceptPartyInvitation(userId(3), None);
    const auto invited = c->inviteToParty(userId(2));
    ASSERT_TRUE(invited.isCompleted() == false);

    link().isClosed = true;
    frame();
    const Error closed{"client connection closed"};
    // The outer some says that the future has completed, the inner one that it completed with an
    // error.
    EXPECT_EQ(confirmation.value(), some(some(closed)));
    EXPECT_EQ(withSuccess.value(), some(Either<Error, bool>::Left(closed)));
    // A search has no place for an error in its result, so a lost one answers with an empty list.
    EXPECT_EQ(found.value().get().size(), 0u);
    EXPECT_TRUE(accepted.value().get().isA());
    EXPECT_EQ(accepted.value().get().unsafeGetA(), closed);
    ASSERT_TRUE(invited.isCompleted());
    // Both levels are completed: the confirmation will not come, and neither will the friend's
    // answer.
    EXPECT_EQ(invited.value().get().value(), some(some(closed)));
    // The leave was never confirmed, so the party stays until the next frame without a connection.
    EXPECT_TRUE(state().maybeParty.isRight());
    EXPECT_TRUE(link().disposed);
    EXPECT_THAT(log.all(), HasSubstr("Connection was closed, reconnecting at"));

    const auto reconnect = manager->connectionState.value();
    ASSERT_TRUE(reconnect.isB());
    EXPECT_EQ(reconnect.unsafeGetB().at, now + TimeSpan::fromSeconds(1));
    // The party is already hidden from observers, although the stored state keeps it for one more
    // frame.
    EXPECT_FALSE(manager->maybePartyRx.value().isSome());

    // The first frame that begins without a connection is the one that drops the party from the
    // state.
    frame();
    EXPECT_TRUE(state().maybeParty.isLeft());
    // One millisecond short of the second must not reconnect. The next step brings the clock to
    // exactly 1000 ms, which is enough, so the deadline itself counts as reached.
    now = now + TimeSpan::fromMilliseconds(999);
    frame();
    EXPECT_EQ(links.size(), 1u);
    now = now + TimeSpan::fromMilliseconds(1);
    frame();
    ASSERT_EQ(links.size(), 2u);
    EXPECT_THAT(log.all(), HasSubstr("Reconnecting"));
    // Logged in at once with the friends of before, until the new login replaces them.
    ASSERT_TRUE(manager->connectedAndLoggedInRx.value().isSome());
    EXPECT_EQ(manager->connectedAndLoggedInRx.value().get().state.friends.size(), 2u);
}

// The service takes a player whose connection is lost out of its party: the party's end is told once, and only then.
TEST_F(FriendServiceManagerTest, APartyLostWithTheConnectionIsToldOnce) {
    int told = 0;
    (void)manager->onPartyLost.subscribe(tracker, [&](const Unit&) { ++told; });
    // Lost with no party, and a party that the service ends while connected: nothing to tell.
    loggedIn();
    link().isClosed = true;
    frame();
    // A second frame is needed for the check to mean something, since a lost party is dropped in
    // the frame after the close.
    frame();
    EXPECT_EQ(told, 0);
    now = now + TimeSpan::fromSeconds(1);
    frame();
    loggedIn(partyJson({1, 2}));
    // The service ends this party over a working connection, which is ordinary party news and does
    // not raise onPartyLost.
    frame(some(message("party-dismantled", "{}")));
    EXPECT_FALSE(manager->inPartyRx.value());
    EXPECT_EQ(told, 0);

    loggedIn(partyJson({1, 2}));
    link().isClosed = true;
    frame();
    // The first frame notices the close, this one drops the party and tells of it.
    frame();
    EXPECT_TRUE(state().maybeParty.isLeft());
    EXPECT_EQ(told, 1);
    // Neither further frames without a connection nor the reconnect and a login without a party
    // may tell it again.
    frame();
    now = now + TimeSpan::fromSeconds(1);
    frame();
    loggedIn();
    EXPECT_EQ(told, 1);
}

TEST_F(FriendServiceManagerTest, AServiceFullIsToldOnceAStreakAndTriedAgainHalfAMinuteLater) {
    int told = 0;
    manager->onServiceFull.subscribe(tracker, [&](const Unit&) { ++told; });
    // Plays a refusal: the newest link closes and says that the service is full. Returns how long
    // the manager means to wait from now, or zero if it isn't waiting to reconnect.
    const auto refused = [&] {
        link().full = link().isClosed = true;
        frame();
        const auto state = manager->connectionState.value();
        return state.isB() ? state.unsafeGetB().at - now : TimeSpan();
    };
    EXPECT_EQ(refused(), TimeSpan::fromSeconds(30));
    EXPECT_EQ(told, 1);
    EXPECT_THAT(log.all(), HasSubstr("The service is full, reconnecting at"));
    // After 29 of the 30 seconds there must still be one link. One second more reaches the
    // deadline and opens the second.
    now = now + TimeSpan::fromSeconds(29);
    frame();
    EXPECT_EQ(links.size(), 1u);
    now = now + TimeSpan::fromSeconds(1);
    frame();
    ASSERT_EQ(links.size(), 2u);

    // Full again: not told again.
    EXPECT_EQ(refused(), TimeSpan::fromSeconds(30));
    EXPECT_EQ(told, 1);
    // Once a login was taken, the next refusal is news; a connection lost otherwise comes back a second later.
    now = now + TimeSpan::fromSeconds(30);
    frame();
    // The login is what ends the streak of refusals, so the count goes from 1 to 2 at the next
    // one.
    loggedIn();
    EXPECT_EQ(refused(), TimeSpan::fromSeconds(30));
    EXPECT_EQ(told, 2);
    now = now + TimeSpan::fromSeconds(30);
    frame();
    // This link closes without being full, so the ordinary wait of one second applies even though
    // the connection before it was refused.
    link().isClosed = true;
    frame();
    EXPECT_EQ(manager->connectionState.value().unsafeGetB().at, now + TimeSpan::fromSeconds(1));
    EXPECT_EQ(told, 2);
}

TEST_F(FriendServiceManagerTest, ACloseSeenWhileTheQueueDrainsFailsThePendingRequestsInTheNextFrame) {
    loggedIn();
    const auto pending = connected()->unfriend(userId(2));
    // The link reports the close at the moment its queue runs empty, in the middle of the
    // manager's frame.
    link().closeWhenDrained = true;
    frame();
    // The flag was read before the drain: this frame saw an open connection, and nothing was dropped.
    EXPECT_TRUE(connected() != nullptr);
    EXPECT_FALSE(pending.isCompleted());
    // This frame reads the flag at its start, finds the link closed and fails what was pending.
    frame();
    EXPECT_EQ(pending.value(), some(some(Error{"client connection closed"})));
    EXPECT_TRUE(manager->connectionState.value().isB());
}

TEST_F(FriendServiceManagerTest, DisablingFailsThePendingRequestsButDisposingLeavesThem) {
    loggedIn();
    const auto failed = connected()->unfriend(userId(2));
    // Takes effect at once: the request has failed and the state is disconnected before another
    // frame runs.
    manager->setEnabled(false);
    EXPECT_EQ(failed.value(), some(some(Error{"client connection closed"})));
    EXPECT_TRUE(manager->connectionState.value().isA());
    EXPECT_FALSE(manager->enabled());
    // A repeated call is logged and changes nothing; further down, the unchanged number of links
    // shows the same for enabling twice.
    manager->setEnabled(false);
    EXPECT_THAT(log.all(), HasSubstr("Not disabling, already disabled"));

    manager->setEnabled(true);
    // Enabling opens a new link directly, with no frame and no waiting time.
    EXPECT_EQ(links.size(), 2u);
    manager->setEnabled(true);
    EXPECT_THAT(log.all(), HasSubstr("Not enabling, already enabled"));
    EXPECT_EQ(links.size(), 2u);

    // Disabling while waiting to reconnect goes straight to disconnected.
    link().isClosed = true;
    frame();
    manager->setEnabled(false);
    EXPECT_TRUE(manager->connectionState.value().isA());
    manager->setEnabled(true);
    EXPECT_EQ(links.size(), 3u);

    loggedIn();
    const auto abandoned = connected()->unfriend(userId(2));
    // Disposing gives up the link but does not complete the request, so whoever waits on such a
    // future hears nothing more.
    manager->Dispose();
    EXPECT_TRUE(link().disposed);
    EXPECT_FALSE(abandoned.isCompleted());
}

TEST_F(FriendServiceManagerTest, ConfirmationsRunTheRequestsOwnActionFirstAndOnlyOnSuccess) {
    loggedIn();
    const auto c = connected();
    const FindFriendUser stranger{userId(4), "p4", {}, {}, {}};

    // Confirmed: the pending-outgoing entry is there before the caller hears of it.
    const auto sent = c->sendFriendRequest(stranger);
    bool entryFirst = false;
    // Looks at the list at the moment the future completes. It held two friends before, so finding
    // three proves that the manager's own change was made first.
    sent.onComplete([&](const Option<Error>&) { entryFirst = state().friends.size() == 3; });
    EXPECT_EQ(state().friends.size(), 2u);
    // The id is made by the manager, so it has to be read from the sent message before it can be
    // confirmed.
    const MsgId id = link().lastSent<OutMsg::SendFriendRequest>().msgId;
    frame(some(confirmation(id)));
    EXPECT_TRUE(entryFirst);
    EXPECT_EQ(statusOf(4).type(), FriendStatus::Type::PendingOutgoing);
    // Confirming used up the handler, so the same id is now unknown: it is logged, and the state
    // is not changed a second time.
    frame(some(confirmation(id)));
    EXPECT_THAT(log.all(), HasSubstr("but no handler was assigned!"));

    // Not confirmed, "msg-conf-s" false: the action runs with false and the state stays.
    const auto search = c->setSearchingForOpenParty(Regions());
    frame(some(message("msg-conf-s", format(R"({{"msgId": "{0}", "success": false}})",
                                            link().lastSent<OutMsg::SearchingForOpenParty>().msgId.asString()))));
    // A refusal by the service is an answer, not an error, hence Right with false. Left is kept
    // for a lost connection.
    EXPECT_EQ(search.value(), some(Either<Error, bool>::Right(false)));
    EXPECT_FALSE(State::lensOpenParty().get(state()));
    const auto searching = c->setSearchingForOpenParty(Regions());
    frame(some(message("msg-conf-s", format(R"({{"msgId": "{0}", "success": true}})",
                                            link().lastSent<OutMsg::SearchingForOpenParty>().msgId.asString()))));
    EXPECT_TRUE(State::lensOpenParty().get(state()));

    // Lost: the action never runs.
    const auto lost = c->sendFriendRequest(FindFriendUser{userId(5), "p5", {}, {}, {}});
    link().isClosed = true;
    frame();
    EXPECT_TRUE(lost.value().get().isSome());
    // Player 5 was not added: the list keeps the two friends of the login and player 4, who was
    // confirmed.
    EXPECT_EQ(state().friends.size(), 3u);
}

TEST_F(FriendServiceManagerTest, EachRequestSendsWhatItIsGivenAndChangesThePartyOnlyOnceConfirmed) {
    loggedIn(partyJson({1, 2}));
    const auto c = connected();
    const Regions regions{
        NonEmpty<>::toNonEmpty(ImmutableArray<RegionAndPing>{{corvex::CloudRegionCode::eu, 31}}).get()};
    const auto modes = NonEmpty<>::toNonEmpty(ImmutableHashSet<TeamGameMode>{TeamGameMode::Payload}).get();
    // The leader is this player, because the party above lists player 1 first.
    const auto me = [this] { return state().maybeParty.unsafeGetRight().state.users.leader(); };
    const auto confirm = [this](const MsgId& id) { frame(some(confirmation(id))); };

    (void)c->sendFriendRequest(FindFriendUser{userId(4), "p4", {}, {}, {}});
    EXPECT_EQ(link().lastSent<OutMsg::SendFriendRequest>().to, userId(4));
    c->declinePartyInvitation(userId(3));
    EXPECT_EQ(link().lastSent<OutMsg::DeclinePartyInvitation>().fromUserId, userId(3));
    (void)c->acceptPartyInvitation(userId(3), some(regions));
    EXPECT_EQ(link().lastSent<OutMsg::AcceptPartyInvitation>().regions, some(regions));
    c->updateRegions(regions);
    EXPECT_EQ(link().lastSent<OutMsg::UpdateRegions>().regions, regions);
    c->sendChatMsg("gg", ChatType::Party);
    EXPECT_EQ(link().lastSent<OutMsg::ChatMsg>(), (OutMsg::ChatMsg{"gg", ChatType::Party}));
    (void)c->setGameModes(IGameModes{GameModes::TeamGameModes{modes}});
    EXPECT_EQ(link().lastSent<OutMsg::SetGameModes>().gameModes, IGameModes{GameModes::TeamGameModes{modes}});
    (void)c->setMatchmakingSettings({true});
    EXPECT_TRUE(link().lastSent<OutMsg::SetMatchmakingSettings>().settings.rankedMode);
    const PreMatchStart::Request request{regions, modes, {true}};
    c->startSingleMatchmaking(request);
    EXPECT_EQ(link().lastSent<OutMsg::StartSingleMatchmaking>().request, request);
    c->cancelSingleMatchmaking();
    EXPECT_EQ(link().sentOf<OutMsg::CancelSingleMatchmaking>().size(), 1u);

    (void)c->setReady(regions);
    // Sending the request alone changes nothing. The lobby state moves when the confirmation has
    // been handled, and the open-party flag below follows the same rule.
    EXPECT_EQ(me().lobbyState, PartyLobbyState::NotReady);
    confirm(link().lastSent<OutMsg::SetReady>().msgId);
    EXPECT_EQ(me().lobbyState, PartyLobbyState::Ready);
    (void)c->setNotReady();
    confirm(link().lastSent<OutMsg::SetNotReady>().msgId);
    EXPECT_EQ(me().lobbyState, PartyLobbyState::NotReady);
    (void)c->setOpenParty({true});
    EXPECT_FALSE(state().maybeParty.unsafeGetRight().openParty());
    confirm(link().lastSent<OutMsg::SetOpenParty>().msgId);
    EXPECT_TRUE(state().maybeParty.unsafeGetRight().openParty());

    (void)c->unfriend(userId(3));
    EXPECT_EQ(state().friends.size(), 2u);
    confirm(link().lastSent<OutMsg::Unfriend>().msgId);
    ASSERT_EQ(state().friends.size(), 1u);
    // Player 3 was removed, so the check by id makes sure that the right one of the two stayed.
    EXPECT_EQ(state().friends[0].friend_.id, userId(2));
    (void)c->leaveParty();
    EXPECT_TRUE(manager->inPartyRx.value());
    confirm(link().lastSent<OutMsg::LeaveParty>().msgId);
    EXPECT_FALSE(manager->inPartyRx.value());
    // Leaving also clears the open-party flag that was set and confirmed above; it must not live
    // on as the player's own search.
    EXPECT_FALSE(State::lensOpenParty().get(state()));
}

TEST_F(FriendServiceManagerTest, FindFriendResultsAnswerTheRequestsInTheOrderSent) {
    loggedIn();
    // A find-friend result names no request, so the answers can be matched by order alone: player
    // 4 goes to the first search and player 5 to the second.
    const auto first = connected()->findFriends("a");
    const auto second = connected()->findFriends("b");
    const auto users = [](int n) {
        return format(R"({{"users": [{{"id": "{0}", "name": "p{1}", "level": 3, "character": "{2}", "mmr": 1}}]}})",
                      userId(n).asString(), n, character);
    };
    frame(some(message("find-friend", users(4))));
    ASSERT_TRUE(first.isCompleted());
    EXPECT_EQ(first.value().get()[0].id, userId(4));
    EXPECT_FALSE(second.isCompleted());
    frame(some(message("find-friend", users(5))));
    EXPECT_EQ(second.value().get()[0].id, userId(5));
    // Both searches have been answered, so a third result has nobody to go to. It is logged and
    // dropped.
    frame(some(message("find-friend", users(6))));
    EXPECT_THAT(log.all(), HasSubstr("Received find friend result, but have no outstanding requests!"));
}

TEST_F(FriendServiceManagerTest, AnInvitationFromAStrangerIsReportedOnceAndDropped) {
    loggedIn();
    const auto c = connected();
    const auto invite = [](int n) {
        return message("invited-to-party", format(R"({{"userId": "{0}"}})", userId(n).asString()));
    };
    // Player 4 is not among the friends of the login, player 2 is. The second invitation from
    // player 2 is merged with the first, so three messages leave two pending.
    receive(invite(4));
    receive(invite(2));
    receive(invite(2));
    frame();
    EXPECT_EQ(c->pendingInvitations().size(), 2u);

    Manager::PendingPartyInvitation next;
    // The stranger is at the front. This call reports him, drops him and returns false, although a
    // valid invitation waits behind him.
    EXPECT_FALSE(c->tryDequeuePendingInvitation(next));
    ASSERT_TRUE(c->tryDequeuePendingInvitation(next));
    EXPECT_EQ(next.from.id, userId(2));
    // The invitation was not marked as processed, so it is handed out again. After processed the
    // queue is empty.
    ASSERT_TRUE(c->tryDequeuePendingInvitation(next));
    next.processed();
    EXPECT_FALSE(c->tryDequeuePendingInvitation(next));
    int reports = 0;
    // The comparison yields 0 or 1, so this counts the lines. One report shows that the stranger
    // did not stay in the queue to be found again.
    for (const auto& line : log.lines()) reports += line.find("but can't find him in friends!") != std::string::npos;
    EXPECT_EQ(reports, 1);
}

TEST_F(FriendServiceManagerTest, ASecondAcceptOfOneInviterSendsNothingAndSharesTheAnswer) {
    loggedIn();
    const auto c = connected();
    const auto first = c->acceptPartyInvitation(userId(2), None);
    // The first accept of this inviter is still unanswered, so this call joins it and sends no
    // second message.
    const auto second = c->acceptPartyInvitation(userId(2), None);
    EXPECT_EQ(link().sentOf<OutMsg::AcceptPartyInvitation>().size(), 1u);
    frame(some(message("you-joined-party", format(R"({{"invitationFrom": "{0}", "partyId": "{1}", "state": {2}}})",
                                                  userId(2).asString(), "AAAAAAAAAAAAAAAAAAAAAA", partyJson({2, 1})))));
    ASSERT_TRUE(first.isCompleted());
    ASSERT_TRUE(second.isCompleted());
    EXPECT_TRUE(second.value().get().isC());
    EXPECT_TRUE(manager->inPartyRx.value());

    // Answered, the inviter may be accepted again.
    const auto again = c->acceptPartyInvitation(userId(2), None);
    // The total is two: one message for the pair of calls above and one for this call, since the
    // answer ended the first request.
    EXPECT_EQ(link().sentOf<OutMsg::AcceptPartyInvitation>().size(), 2u);
    frame(some(message("join-party-failed",
                       format(R"({{"invitationFrom": "{0}", "reason": "party-full"}})", userId(2).asString()))));
    // Case B carries the service's reason, unlike A, which means that the connection was lost.
    EXPECT_EQ(again.value().get().unsafeGetB(), InMsg::JoinPartyFailedReason::PartyFull);
}

TEST_F(FriendServiceManagerTest, AReplacedInvitationIsAnsweredWithTheNewOne) {
    loggedIn();
    const auto c = connected();
    const auto first = c->inviteToParty(userId(3));
    // Both invitations are sent and confirmed under their own ids. What they share is the friend's
    // answer, as answers are kept by friend and not by message.
    const auto second = c->inviteToParty(userId(3));
    EXPECT_THAT(log.all(), HasSubstr("joinToYourPartyInvitationPromises already contains"));
    frame(some(confirmation(link().sentOf<OutMsg::InviteToParty>()[0].msgId)));
    frame(some(confirmation(link().sentOf<OutMsg::InviteToParty>()[1].msgId)));
    ASSERT_TRUE(first.isCompleted() && second.isCompleted());
    // The value of a confirmed invitation is itself a future, which stays open until the friend
    // reacts.
    const auto firstAnswer = first.value().get();
    const auto secondAnswer = second.value().get();
    EXPECT_FALSE(firstAnswer.isCompleted());

    // An offline friend who comes online ends the invitation as answered; another online status would not.
    frame(some(message("status-update", format(R"({{"userId": "{0}", "status": "online"}})", userId(3).asString()))));
    // One event completes both inner futures, each with None, which means that no error occurred.
    // The caller of the replaced invitation is not left waiting.
    EXPECT_EQ(secondAnswer.value(), some(Option<Error>()));
    EXPECT_EQ(firstAnswer.value(), some(Option<Error>()));
}

TEST_F(FriendServiceManagerTest, HandlersChangeTheStateOnlyWhereTheMessageFits) {
    loggedIn();
    std::vector<std::string> partyChat;
    (void)manager->onPartyChatEvent.subscribe(tracker, [&](const IChatEvent& e) { partyChat.push_back(e.text()); });
    // The parameter is the chat channel of the message, where 1 is the party's.
    const auto chat = [](int channel) {
        return message("chat-msg", format(R"({{"on": 1, "name": "p2", "text": "hi", "chat": {0}}})", channel));
    };
    frame(some(chat(1)));
    EXPECT_THAT(log.all(), HasSubstr("Not in party, but received new ChatMsg with"));
    EXPECT_TRUE(partyChat.empty());

    // Outside a party the game modes leave an equal state and still tell the party chat.
    const State before = state();
    frame(some(message("game-modes-set", R"({"gameModes": {"type": "deathmatch"}})")));
    EXPECT_EQ(state(), before);
    EXPECT_EQ(partyChat.size(), 1u);

    // This message brings the whole party with it, so the manager logs the surprise and still
    // takes the party over. From here on the player is in one, and the party chat line below gets
    // through.
    frame(some(message("user-left-party", format(R"({{"name": "p3", "state": {0}}})", partyJson({1, 2})))));
    EXPECT_THAT(log.all(), HasSubstr("Not in party, but received new UserLeftParty with"));
    EXPECT_TRUE(manager->inPartyRx.value());
    frame(some(chat(1)));
    EXPECT_EQ(partyChat.back(), "hi");

    frame(some(
        message("lobby-status-changed", format(R"({{"userId": "{0}", "status": "ready"}})", userId(2).asString()))));
    // Index 1 is player 2, second in the party that came with the message above.
    EXPECT_EQ(state().maybeParty.unsafeGetRight().state.users.users()[1].lobbyState, PartyLobbyState::Ready);
    frame(
        some(message("party-user-level-changed", format(R"({{"userId": "{0}", "level": 9}})", userId(4).asString()))));
    EXPECT_THAT(log.all(), HasSubstr("No "));
    frame(some(message("party-dismantled", "{}")));
    EXPECT_FALSE(manager->inPartyRx.value());
    // Player 2 was a member, but the party has been dismantled, so the update has nothing to
    // change and is logged.
    frame(
        some(message("party-user-level-changed", format(R"({{"userId": "{0}", "level": 9}})", userId(2).asString()))));
    EXPECT_THAT(log.all(), HasSubstr("expected to update party, but was not in party!"));

    frame(
        some(message("req-incoming",
                     format(R"({{"friend": {{"id": "{0}", "name": "p4", "level": 3, "character": "{1}", "mmr": 1}}}})",
                            userId(4).asString(), character))));
    EXPECT_TRUE(manager->hasIncomingFriendRequests.value());
    frame(some(message("unfriended", format(R"({{"userId": "{0}"}})", userId(5).asString()))));
    EXPECT_THAT(log.all(), HasSubstr("unfriended us, but we did not have him in list!"));
    // The incoming request added player 4 as a third entry, and the message about player 5, who is
    // not in the list, removed nobody.
    EXPECT_EQ(state().friends.size(), 3u);
}

TEST_F(FriendServiceManagerTest, FriendUpdatesReachTheFriendAndThePartyMemberTheyName) {
    loggedIn(partyJson({1, 2}));
    // The ids share their leading groups with character but end in 1 to 5, so each new value
    // differs from the old one and from the others.
    const auto guid = [](int n) {
        return QGuid::fromStringAllocatingThrowing(format("3c000000-0000-4000-8000-00000000000{0}", n));
    };
    const auto g = [&](int n) { return guid(n).asString(); };
    const std::string two = userId(2).asString();
    // Player 2 is friend 0 and party member 1. Reading both after an update shows which of the two
    // copies the message reached.
    const auto friendTwo = [this] { return state().friends[0].friend_; };
    const auto member = [this] { return state().maybeParty.unsafeGetRight().state.users.users()[1]; };

    frame(some(message("nick-changed", format(R"({{"userId": "{0}", "nick": "Kit"}})", two))));
    EXPECT_EQ(friendTwo().name, some(std::string("Kit")));
    frame(some(message("user-mmr-changed", format(R"({{"userId": "{0}", "mmr": 1500}})", two))));
    EXPECT_EQ(friendTwo().mmr, MMR{1500});
    frame(some(message("status-update", format(R"({{"userId": "{0}", "status": "preMatch"}})", two))));
    EXPECT_EQ(statusOf(2).type(), FriendStatus::Type::OnlinePreMatch);

    frame(
        some(message("character-changed",
                     format(R"({{"userId": "{0}", "character": "{1}", "startingWeapon": "{2}", "skinParts": ["{3}"]}})",
                            two, g(1), g(2), g(3)))));
    EXPECT_EQ(friendTwo().character, UpgradableGuid(guid(1)));
    // A new character goes to both copies, while the starting weapon and the skin parts are
    // checked on the party member.
    EXPECT_EQ(member().character, UpgradableGuid(guid(1)));
    EXPECT_EQ(member().startingWeapon, UpgradableGuid(guid(2)));
    EXPECT_TRUE(member().skinParts.setEquals(ImmutableHashSet<QGuid>{guid(3)}));
    frame(some(message("skin-part-changed",
                       format(R"({{"userId": "{0}", "deactivated": "{1}", "activated": "{2}"}})", two, g(3), g(4)))));
    // The set held part 3; taking out the deactivated part and adding the activated one leaves
    // part 4 alone.
    EXPECT_TRUE(member().skinParts.setEquals(ImmutableHashSet<QGuid>{guid(4)}));
    frame(some(message("starting-weapon-changed", format(R"({{"userId": "{0}", "weapon": "{1}"}})", two, g(5)))));
    EXPECT_EQ(member().startingWeapon, UpgradableGuid(guid(5)));

    // A party member's level is the friend's too; a friend's level is not the party's.
    frame(some(message("party-user-level-changed", format(R"({{"userId": "{0}", "level": 7}})", two))));
    EXPECT_EQ(member().level, Level(7));
    EXPECT_EQ(friendTwo().level, Level(7));
    frame(some(message("user-level-changed", format(R"({{"userId": "{0}", "level": 8}})", two))));
    EXPECT_EQ(friendTwo().level, Level(8));
    EXPECT_EQ(member().level, Level(7));

    frame(some(message("unfriended", format(R"({{"userId": "{0}"}})", userId(3).asString()))));
    ASSERT_EQ(state().friends.size(), 1u);
    EXPECT_EQ(friendTwo().id, userId(2));
    // The name set at the start of the test is still there, so removing player 3 left the other
    // friend's entry as it was.
    EXPECT_EQ(friendTwo().name, some(std::string("Kit")));
}

TEST_F(FriendServiceManagerTest, PartyMessagesReplaceThePartyAndTellThePartyChat) {
    loggedIn();
    std::vector<std::string> partyChat;
    (void)manager->onPartyChatEvent.subscribe(tracker, [&](const IChatEvent& e) { partyChat.push_back(e.text()); });
    const auto party = [this] { return state().maybeParty.unsafeGetRight(); };
    const std::string partyId = R"("partyId": "AAAAAAAAAAAAAAAAAAAAAA")";

    // This message and the next two carry a complete party that replaces the old one. The leader
    // changes with the order of the list, from player 2 here to player 1 below.
    frame(some(message("you-joined-party",
                       format(R"({{"invitationFrom": null, {0}, "state": {1}}})", partyId, partyJson({2, 1})))));
    ASSERT_TRUE(manager->inPartyRx.value());
    EXPECT_TRUE(party().isLeader(userId(2)));
    EXPECT_EQ(partyChat.back(), "<b>Party joined</b>");
    frame(some(message("party-created-from-your-invite", format(R"({{{0}, "state": {1}, "invitedUser": "{2}"}})",
                                                                partyId, partyJson({1, 3, 2}), userId(3).asString()))));
    EXPECT_TRUE(party().isLeader(userId(1)));
    EXPECT_EQ(partyChat.back(), "<b>Party created</b>");

    frame(some(message("user-left-party", format(R"({{"name": "p3", "state": {0}}})", partyJson({1, 2})))));
    EXPECT_EQ(party().state.users.users().size(), 2u);
    EXPECT_FALSE(party().state.users.contains(userId(3)));
    EXPECT_EQ(partyChat.back(), "<b>p3 left</b>");

    // The settings messages from here on carry a single value, which is changed inside the party
    // already held.
    frame(some(message("game-modes-set", R"({"gameModes": {"type": "team", "modes": ["payload"]}})")));
    EXPECT_TRUE(std::holds_alternative<GameModes::TeamGameModes>(party().state.gameModes.v));
    EXPECT_EQ(partyChat.back(), "<b>Game modes set to Payload</b>");
    frame(some(message("matchmaking-settings-set", R"({"settings": {"pvpMode": true}})")));
    // The field is called pvpMode in the message and rankedMode in the state.
    EXPECT_TRUE(party().state.matchmakingSettings.rankedMode);
    EXPECT_EQ(partyChat.back(), "<b>Matchmaking settings set to: Ranked mode</b>");
    frame(some(message("open-party-set", R"({"openParty": true})")));
    ASSERT_TRUE(manager->inPartyRx.value());
    EXPECT_TRUE(party().openParty());
    EXPECT_EQ(partyChat.back(), "<b>Party was made public</b>");
    // Six messages gave six chat lines, so none was told twice.
    EXPECT_EQ(partyChat.size(), 6u);
}

TEST_F(FriendServiceManagerTest, OutsideAPartyWhatIsThePlayersOwnIsStillAnsweredAndSetAndALoginStartsItAnew) {
    loggedIn();
    std::vector<std::string> partyChat;
    (void)manager->onPartyChatEvent.subscribe(tracker, [&](const IChatEvent& e) { partyChat.push_back(e.text()); });
    const IInMsg searchOpen = message("open-party-set", R"({"openParty": true})");
    const auto searching = [this] { return bool(State::lensOpenParty().get(state())); };

    // A joiner from the player's invitation answers it though the party it joined is not known here.
    const auto invited = connected()->inviteToParty(userId(3));
    // The invitation has to be confirmed first, since the inner future with the friend's answer is
    // obtained from it.
    frame(some(confirmation(link().lastSent<OutMsg::InviteToParty>().msgId)));
    ASSERT_TRUE(invited.isCompleted());
    const auto answer = invited.value().get();
    // The joiner is player 3, who was invited above, and the flag marks the join as coming from
    // this player's invitation. That is enough to answer it, though there is no party here to add
    // him to.
    frame(some(
        message("user-joined-party", format(R"({{"partyUserState": {0}, "fromYourInvitation": true}})", userJson(3)))));
    EXPECT_EQ(answer.value(), some(Option<Error>()));
    EXPECT_FALSE(manager->inPartyRx.value());

    // The search for an open party is the player's own: no party hears of it, and a login clears it.
    frame(some(searchOpen));
    EXPECT_TRUE(searching());
    EXPECT_TRUE(partyChat.empty());
    // A login starts from scratch. Without a party the flag goes back to false, although the
    // service had set it just before.
    loggedIn();
    EXPECT_FALSE(searching()) << "a login without a party starts with no search";
    frame(some(searchOpen));
    // The party in this login is not open, and its flag replaces the player's own search.
    loggedIn(partyJson({1, 2}));
    EXPECT_FALSE(searching()) << "the party's own flag";
    frame(some(searchOpen));
    EXPECT_TRUE(searching());
    // The same message was handled twice before without a chat line; the one line comes from the
    // time when a party was there.
    EXPECT_EQ(partyChat.size(), 1u) << "a party hears it";
}

TEST_F(FriendServiceManagerTest, AFriendshipEstablishedSetsTheFriendOrAddsOneMissing) {
    loggedIn();
    struct Case {
        int friend_;
        std::int64_t index;
        std::size_t count;
    };
    // Player 3 is known and offline, so the entry at index 1 is updated and the count stays 2.
    // Player 5 is unknown and goes to the end, at index 2, making 3. The repeated case finds him
    // there and must not add him again.
    for (const auto& [friend_, index, count] : {Case{3, 1, 2}, Case{5, 2, 3}, Case{5, 2, 3}}) {
        SCOPED_TRACE(friend_);
        frame(some(message("friendship-established", format(R"({{"friend": {0}}})", friendJson(friend_, "online")))));
        ASSERT_EQ(state().friends.size(), count);
        EXPECT_EQ(state().friends[index].friend_.id, userId(friend_));
        EXPECT_EQ(statusOf(friend_).type(), FriendStatus::Type::OnlineNotInMatch);
    }
}

TEST_F(FriendServiceManagerTest, FriendStatusesFollowTheListAndAreOfflineWhileNotLoggedIn) {
    // Requested before the login, when there is no list to look in. The same observable must later
    // show the friend's status without being asked for again.
    const auto status = manager->friendStatusFor(userId(2));
    EXPECT_EQ(status.value().type(), FriendStatus::Type::Offline);
    loggedIn();
    EXPECT_EQ(status.value().type(), FriendStatus::Type::OnlineNotInMatch);
    // A player who is not in the list counts as offline; asking about one is no error.
    EXPECT_EQ(manager->friendStatusFor(userId(9)).value().type(), FriendStatus::Type::Offline);
    const auto again = manager->friendStatusFor(userId(2));
    // Asking twice for one player gives the same observable, so repeated calls do not build new
    // ones.
    EXPECT_EQ(again.identity(), status.identity());
}

TEST_F(FriendServiceManagerTest, AHandlerMayDropTheManagerDuringItsUpdate) {
    loggedIn();
    (void)manager->onGlobalChatEvent.subscribe(tracker, [&](const ChatEvent::UserMessage&) { manager.reset(); });
    std::weak_ptr<Manager> weak = manager;
    receive(message("chat-msg", R"({"on": 1, "name": "p2", "text": "bye", "chat": 0})"));
    // The second message is still queued when the first one's handler drops the manager, so the
    // update has to cope with work left over.
    receive(message("chat-msg", R"({"on": 1, "name": "p2", "text": "bye", "chat": 0})"));
    const auto keep = links.back();
    // The update goes on after the fixture's pointer has been reset, so the manager must keep
    // itself alive until the call returns.
    manager->update();
    // Whatever kept the manager alive during the update is released by now, and its end has
    // disposed the link as well.
    EXPECT_TRUE(weak.expired());
    EXPECT_TRUE(keep->disposed);
}

} // namespace
} // namespace online
