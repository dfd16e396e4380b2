/*
 * Runs two or three managers over real connections to a friend server and checks friendships,
 * statuses, chat, parties and recovery after the server is killed. The player helper logs a new
 * user in and creates a manager, which makes progress when until calls its update. Since until
 * updates the managers together, a wait on one player's state also moves the other players along.
 * The restart tests release the in-process server first, then start a server program on the same
 * data and ports, so that it can be killed outright.
 */
#include "online/api/connected_server_api.h"
#include "online/api/login.h"
#include "online/friends/friend_service_manager.h"
#include "online/support/local_friend_server.h"
#include "online/support/server_program.h"

namespace online {
namespace {

using namespace std::chrono_literals;
using Manager = FriendServiceManager;

/// Two players of the local server, each with a manager over real clients.
struct FriendServiceManagerServerTest : LocalFriendServerTest {
    // Runs before the members and the base class are destroyed, and also when a failed ASSERT ends
    // a test early, so the managers are disposed on either path.
    ~FriendServiceManagerServerTest() override {
        for (const auto& manager : managers) manager->Dispose();
    }

    // Logs in a new user, names it through its own session and builds the manager from the port
    // and ping period that the login returned. The nickname is set before the manager connects,
    // and it is remembered because befriend searches by it. The manager is returned before it has
    // logged in, so callers wait for that with until.
    std::shared_ptr<Manager> player(std::string_view nickname) {
        const LoginResult login =
            await(online::login(*api, LoginRequest{{"1.0"}, ClientPlatform::devel, None, None, None})).cValue().get();
        ConnectedServerAPI session(api, {login.sessionToken}, {"1.0"});
        EXPECT_TRUE(await(session.setNickname(std::string(nickname))).isRight());
        const auto& config = login.serverGameConfig.friendServiceConfig;
        Manager::Args args;
        args.client = {{"localhost", config.port.port,
                        some(net::NetTcpClient::PingSettings{FriendServiceClient::pingByte,
                                                             std::chrono::milliseconds(config.pingPeriod.millis())}),
                        caFile},
                       {login.sessionToken},
                       ClientVersion{"1.0"},
                       ClientPlatform::devel};
        args.yourId = login.userId;
        nicknames.set(login.userId, std::string(nickname));
        managers.push_back(Manager::create(std::move(args)));
        return managers.back();
    }

    /// Updates every manager, a frame a millisecond, until `done`; fails after a minute, which only a hang takes.
    void until(const std::function<bool()>& done, std::string_view what) {
        // The steady clock keeps the limit right even if the system time is changed during the
        // run.
        const auto end = std::chrono::steady_clock::now() + 60s;
        while (!done()) {
            // ADD_FAILURE records the failure without ending the test, so the caller's next lines
            // still run. The condition is checked before the first update, so one that already
            // holds costs no frame.
            if (std::chrono::steady_clock::now() > end) return ADD_FAILURE() << "not within a minute: " << what;
            for (const auto& manager : managers) manager->update();
            std::this_thread::sleep_for(1ms);
        }
    }

    template <class A>
    A completed(const Future<A>& future, std::string_view what) {
        // Waits through until, not on the future itself, because the answer is delivered by a
        // manager's update and a blocking wait would stop the very updates it needs.
        until([&] { return future.isCompleted(); }, what);
        return future.value().get();
    }

    /// Befriends two logged-in players through the service.
    void befriend(Manager& from, Manager& to) {
        // Goes step by step, because accepting needs the request to have arrived. An ASSERT that
        // fails in here ends this helper but not the test that called it. Both players must be
        // logged in and outside a match, or the last wait can't succeed.
        const auto found = completed(connection(from)->findFriends(nicknames.at(to.args().yourId)), "find-friend");
        ASSERT_EQ(found.size(), 1u);
        // None means that the service confirmed the request without an error.
        ASSERT_EQ(completed(connection(from)->sendFriendRequest(found[0]), "friend request confirmed"), None);
        until([&] { return to.hasIncomingFriendRequests.value(); }, "the request arrives");
        ASSERT_EQ(completed(connection(to)->acceptFriendRequest(from.args().yourId), "accept confirmed"), None);
        until([&] { return isOnline(from, to.args().yourId) && isOnline(to, from.args().yourId); },
              "both see the other");
    }
    // Stricter than its name: a friend who is in a match, or whose match is starting, has another
    // type and doesn't count as online here.
    static bool isOnline(Manager& manager, const UserId& friendId) {
        return manager.friendStatusFor(friendId).value().type() == FriendStatus::Type::OnlineNotInMatch;
    }
    bool allLoggedIn() const {
        return std::ranges::all_of(managers, [](const auto& m) { return m->connectedAndLoggedInBoolRx.value(); });
    }

    // Needs a manager that is logged in, as it reads the optional value directly. The tests ask
    // for the connection again for each request, so that after a reconnect they use the new one.
    static Manager::ConnectedPtr connection(const Manager& manager) {
        return manager.connectedAndLoggedInRx.value().get().connected;
    }

    /// Kept with the data, so that players can join a server program that took it over.
    const std::string caFile = local->caFile().string();
    // Holds the players that until updates and the destructor disposes. A test that disposes one
    // itself must also take it out of here.
    std::vector<std::shared_ptr<Manager>> managers;
    Dictionary<UserId, std::string> nicknames;
    DisposableTracker tracker;
};

TEST_F(FriendServiceManagerServerTest, TwoPlayersBefriendSeeEachOthersStatusChatAndFormAParty) {
    const auto alice = player("alice");
    const auto bob = player("bob");
    until([&] { return alice->connectedAndLoggedInBoolRx.value() && bob->connectedAndLoggedInBoolRx.value(); },
          "both logged in");
    const UserId bobId = bob->args().yourId;
    const UserId aliceId = alice->args().yourId;

    const auto found = completed(connection(*alice)->findFriends("bob"), "find-friend");
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].id, bobId);
    EXPECT_EQ(completed(connection(*alice)->sendFriendRequest(found[0]), "friend request confirmed"), None);
    // Can be checked without waiting: the pending entry is in the list before the caller learns of
    // the confirmation.
    EXPECT_EQ(alice->friendStatusFor(bobId).value().type(), FriendStatus::Type::PendingOutgoing);
    until([&] { return bob->hasIncomingFriendRequests.value(); }, "the request reaches bob");
    EXPECT_EQ(completed(connection(*bob)->acceptFriendRequest(aliceId), "accept confirmed"), None);
    until([&] { return alice->friendStatusFor(bobId).value().type() == FriendStatus::Type::OnlineNotInMatch; },
          "alice sees bob online");
    // Bob's own side is checked too, since accepting must also clear the request that he was
    // shown.
    until([&] { return !bob->hasIncomingFriendRequests.value(); }, "bob's request answered");

    bob->status.setValue(IFriendStatusOnline(FriendStatus::MatchStarting{}));
    until([&] { return alice->friendStatusFor(bobId).value().type() == FriendStatus::Type::OnlinePreMatch; },
          "alice sees bob's match starting");

    std::vector<std::string> heard;
    (void)bob->onGlobalChatEvent.subscribe(tracker, [&](const ChatEvent::UserMessage& m) { heard.push_back(m.text); });
    connection(*alice)->sendChatMsg("hello <b>all</b>", ChatType::Global);
    until([&] { return !heard.empty(); }, "bob hears alice");
    // The markup arrives exactly as it was typed; neither the service nor the managers escape or
    // strip it.
    EXPECT_EQ(heard[0], "hello <b>all</b>");

    bob->status.setValue(IFriendStatusOnline(FriendStatus::Online{}));
    // The result is a future inside a future: the outer one completes when the service confirms
    // the invitation, the inner one when the invited player has answered it.
    const auto invitation = connection(*alice)->inviteToParty(bobId);
    Manager::PendingPartyInvitation shown;
    // Dequeuing is tried again in each round, as the invitation reaches Bob through a later
    // update.
    until([&] { return connection(*bob)->tryDequeuePendingInvitation(shown); }, "bob is shown the invitation");
    EXPECT_EQ(shown.from.id, aliceId);
    const auto joined = completed(connection(*bob)->acceptPartyInvitation(aliceId, None), "bob joins");
    // The answer has three cases: A is a connection error, B a refusal with its reason, and C a
    // party joined.
    ASSERT_TRUE(joined.isC());
    // Until this call the same invitation would be handed out again by the next dequeue.
    shown.processed();
    until([&] { return alice->inPartyRx.value() && bob->inPartyRx.value(); }, "both in the party");
    // The inner call waits for the confirmation and returns the inner future, and the outer call
    // waits for that one. None at the end means answered without an error.
    EXPECT_EQ(completed(completed(invitation, "invitation confirmed"), "invitation answered"), None);
    EXPECT_TRUE(alice->maybePartyUsersRx.value().get().contains(bobId));

    std::vector<std::string> partyLines;
    (void)alice->onPartyChatEvent.subscribe(tracker, [&](const IChatEvent& e) { partyLines.push_back(e.text()); });
    connection(*bob)->sendChatMsg("ready?", ChatType::Party);
    // Searches the whole list because the party chat also carries notices about the party, so
    // Bob's line need not be the first.
    until([&] { return std::find(partyLines.begin(), partyLines.end(), "ready?") != partyLines.end(); },
          "alice hears bob in the party");
}

TEST_F(FriendServiceManagerServerTest, AFriendGoesIntoAMatchOutOfItAndOfflineAndPartyMembersSetReady) {
    const auto alice = player("alice");
    const auto bob = player("bob");
    until([&] { return allLoggedIn(); }, "both logged in");
    befriend(*alice, *bob);
    const UserId bobId = bob->args().yourId;
    const auto seenByAlice = [&] { return alice->friendStatusFor(bobId).value().type(); };

    bob->status.setValue(
        IFriendStatusOnline(FriendStatus::InMatch{UnixTime::now() + 300, qel::lib::Duration::fromSeconds(120)}));
    until([&] { return seenByAlice() == FriendStatus::Type::OnlineInMatch; }, "alice sees bob in a match");
    bob->status.setValue(IFriendStatusOnline(FriendStatus::Online{}));
    until([&] { return seenByAlice() == FriendStatus::Type::OnlineNotInMatch; }, "alice sees bob back");

    const auto invitation = connection(*alice)->inviteToParty(bobId);
    Manager::PendingPartyInvitation shown;
    until([&] { return connection(*bob)->tryDequeuePendingInvitation(shown); }, "bob is shown the invitation");
    ASSERT_TRUE(completed(connection(*bob)->acceptPartyInvitation(alice->args().yourId, None), "bob joins").isC());
    shown.processed();
    until([&] { return alice->inPartyRx.value() && bob->inPartyRx.value(); }, "both in the party");
    // Gives None for a player who is not in the party, so comparing with some(state) checks
    // membership and state together. The manager must be in a party.
    const auto lobbyStateOf = [](const Manager& manager, const UserId& id) {
        for (const auto& user : manager.maybePartyUsersRx.value().get().users())
            if (user.userId == id) return some(user.lobbyState);
        return Option<PartyLobbyState>();
    };
    const Regions regions{
        NonEmpty<>::toNonEmpty(ImmutableArray<RegionAndPing>{{corvex::CloudRegionCode::eu, 20}}).get()};
    // A confirmation tells the sender alone that the request was taken. The other member learns of
    // it from a separate message, hence the waits that follow.
    EXPECT_EQ(completed(connection(*bob)->setReady(regions), "bob is ready"), None);
    EXPECT_EQ(completed(connection(*alice)->setReady(regions), "alice is ready"), None);
    until([&] { return lobbyStateOf(*alice, bobId) == some(PartyLobbyState::Ready); }, "alice sees bob ready");
    until([&] { return lobbyStateOf(*bob, alice->args().yourId) == some(PartyLobbyState::Ready); },
          "bob sees alice ready");
    EXPECT_EQ(completed(connection(*bob)->setNotReady(), "bob is not ready"), None);
    until([&] { return lobbyStateOf(*alice, bobId) == some(PartyLobbyState::NotReady); }, "alice sees bob not ready");

    // Bob's client goes away.
    bob->Dispose();
    // Bob is disposed, so he must leave the list before the next until, which would update him,
    // and before the destructor, which would dispose him again.
    std::erase(managers, bob);
    until([&] { return seenByAlice() == FriendStatus::Type::Offline; }, "alice sees bob offline");
}

/// How soon they are back is the restart benchmark's figure; the second that a client waits before it connects again is
/// the manager's own rule, which its tests hold to in its own clock.
TEST_F(FriendServiceManagerServerTest, AfterTheServerIsKilledAndStartedAgainEveryClientIsBackWithItsFriends) {
    const auto alice = player("alice");
    const auto bob = player("bob");
    const auto carol = player("carol");
    until([&] { return allLoggedIn(); }, "all logged in");
    // Alice ends up with two friends, Bob and Carol with one each, which the counts after the
    // restart rely on.
    befriend(*alice, *bob);
    befriend(*carol, *alice);

    // The server program takes over the data and the ports, then dies with no chance to close a connection.
    const int gamePort = local->gamePort(), friendPort = local->friendPort();
    // The ports are read while the server still exists. It has to be gone before the program
    // starts, since both use the same ports and data.
    local.reset();
    auto program = std::make_unique<ServerProcess>(dataDir, gamePort, friendPort);
    until([&] { return allLoggedIn(); }, "all logged in to the program");
    // Counts drops from logged in to not logged in. Subscribing without the current value keeps
    // the state at this moment out of the count, so three managers that drop once each give 3.
    int lost = 0;
    for (const auto& manager : managers)
        (void)manager->connectedAndLoggedInBoolRx.subscribeWithoutEmit(tracker, [&](bool up) { lost += up ? 0 : 1; });
    program->kill9();
    until([&] { return lost == 3; }, "every client notices the lost connection");
    // A new connection counts as logged in at once, on the friends list of the last; its login message replaces it.
    std::vector<ImmutableList<FriendWithStatus>> before;
    // Entry i belongs to manager i, so the list of managers must not change until loggedInAnew has
    // held.
    for (const auto& manager : managers) before.push_back(manager->state().value().get().friends);
    const auto loggedInAnew = [&] {
        for (std::size_t i = 0; i < managers.size(); ++i)
            if (!managers[i]->connectedAndLoggedInBoolRx.value() ||
                managers[i]->state().value().get().friends == before[i])
                return false;
        return true;
    };
    // The right-hand side is evaluated first: the new process starts while the object of the
    // killed one still exists, and that object goes afterwards.
    program = std::make_unique<ServerProcess>(dataDir, gamePort, friendPort);
    until(loggedInAnew, "every client's login message again");
    // The clients come back at different moments, so a login message can still show a friend as
    // offline. This waits for the status updates that correct it.
    until(
        [&] {
            return isOnline(*alice, bob->args().yourId) && isOnline(*alice, carol->args().yourId) &&
                   isOnline(*bob, alice->args().yourId) && isOnline(*carol, alice->args().yourId);
        },
        "the friends are online again");
    // The counts show that the friendships were read back from the data, with none lost and none
    // doubled.
    EXPECT_EQ(alice->state().value().get().friends.size(), 2u);
    EXPECT_EQ(bob->state().value().get().friends.size(), 1u);
    // The new connections work: chat reaches a friend.
    std::vector<std::string> heard;
    (void)bob->onGlobalChatEvent.subscribe(tracker, [&](const ChatEvent::UserMessage& m) { heard.push_back(m.text); });
    connection(*alice)->sendChatMsg("back", ChatType::Global);
    until([&] { return std::ranges::find(heard, "back") != heard.end(); }, "bob hears alice after the restart");
}

// The service keeps its parties in memory and takes a player whose connection is lost out of its party: a killed server
// ends every party, and each member is told so once, however long the server takes to come back.
TEST_F(FriendServiceManagerServerTest, APartyOfAKilledServerIsToldOfItsEndAndDoesNotComeBack) {
    // The server program takes over the data and the ports, to die with no chance to close a connection.
    const int gamePort = local->gamePort(), friendPort = local->friendPort();
    local.reset();
    auto program = std::make_unique<ServerProcess>(dataDir, gamePort, friendPort);
    // Created after the handover, unlike in the restart test, so these players have been connected
    // to no other server than the program.
    const auto alice = player("alice");
    const auto bob = player("bob");
    until([&] { return allLoggedIn(); }, "both logged in");
    befriend(*alice, *bob);
    (void)connection(*alice)->inviteToParty(bob->args().yourId);
    Manager::PendingPartyInvitation shown;
    until([&] { return connection(*bob)->tryDequeuePendingInvitation(shown); }, "bob is shown the invitation");
    ASSERT_TRUE(completed(connection(*bob)->acceptPartyInvitation(alice->args().yourId, None), "bob joins").isC());
    shown.processed();
    until([&] { return alice->inPartyRx.value() && bob->inPartyRx.value(); }, "both in the party");
    // One counter for each manager, sized once the players exist. The handler captures i by value,
    // as the loop variable is gone by the time it runs.
    std::vector<int> told(managers.size(), 0);
    for (std::size_t i = 0; i < managers.size(); ++i)
        (void)managers[i]->onPartyLost.subscribe(tracker, [&told, i](const Unit&) { ++told[i]; });

    program->kill9();
    // Compares for exact equality: if Alice were told twice before Bob was told once, the counters
    // would read {2, 1} and the wait would fail.
    until([&] { return told == std::vector<int>{1, 1}; }, "both are told that the party ended");
    EXPECT_FALSE(alice->inPartyRx.value() || bob->inPartyRx.value());
    program = std::make_unique<ServerProcess>(dataDir, gamePort, friendPort);
    // Each is back once a new connection answers a search.
    for (const auto& [manager, other] : {std::pair{alice, "bob"}, std::pair{bob, "alice"}}) {
        // Counts a non-empty result as the answer. A search that is lost with its connection
        // completes with an empty list, so the loop sends another one.
        bool answered = false;
        until(
            [&] {
                // The search is waited for inside the condition of another wait, which works
                // because the inner until updates the managers itself. It is sent only when logged
                // in, as connection needs that.
                if (manager->connectedAndLoggedInBoolRx.value())
                    answered = !completed(connection(*manager)->findFriends(other), "a search").empty();
                return answered;
            },
            "a search answered by the server program again");
    }
    EXPECT_FALSE(alice->inPartyRx.value() || bob->inPartyRx.value());
    // Checked again after the reconnect, since the return must neither bring the party back nor
    // tell its end a second time.
    EXPECT_EQ(told, (std::vector<int>{1, 1}));
    // A reconnect that met the program as it died or started logged its failed handshake.
    (void)takeErrors();
}

} // namespace
} // namespace online
