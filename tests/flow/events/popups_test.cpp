// The popup openers, party invitations, match starts and the account flows.
#include "core/exts/string_exts.h"
#include "events_fixture.h"
#include "online/records/state/game_state.h"
#include "platform/engine/text/rich_text.h"

namespace flow::testing {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using namespace ScreenEvents;

// Raises screen events with `push` or calls the openers of `handling` directly, then reads the
// outcome from the fixture's host: the popup on screen, the screens, the banner and the notes in
// `host->calls`. Those notes pile up through a test, so an `ElementsAre` on them lists everything
// since the test began, in order. Where an answer comes from the server, the tests step until the
// waiting flag falls before they look at the result. The party tests add a faked friend service,
// whose link records what the player sends and through which the test plays the service's replies.
class PopupsTest : public EventsTest {
protected:
    using EventsTest::EventsTest;
};

/// Ready at once; the test raises its events.
class RaisingCloudMessaging final : public ICloudMessagingService {
public:
    void checkAndFixDependencies(std::function<void(DependencyStatus)> onStatus) override {
        onStatus(DependencyStatus::Available);
    }
    // Only one handler is kept, and calling `tokens` before one is registered would throw, so a
    // test has to wait for the push setup to finish first.
    void onTokenReceived(std::function<void(TokenReceivedEvent)> handler) override { tokens = std::move(handler); }
    void onMessageReceived(std::function<void(MessageReceivedEvent)>) override {}
    void recordNonFatal(const FirebaseLog&) override {}
    void setUserId(const std::string&) override {}

    std::function<void(TokenReceivedEvent)> tokens;
};

TEST_F(PopupsTest, APushTokenThatCameWhilePausedIsRegisteredOnResume) {
    const auto cloud = std::make_shared<RaisingCloudMessaging>();
    // The Firebase service is static and shared by the whole process, so it is reset before the
    // fake goes in, and again at the end so that later tests don't meet this one's fake.
    FirebaseInit::resetForTests();
    FirebaseInit::service() = cloud;
    const RxRef<bool> paused{true};
    handling->setupPushHandling(paused);
    // The token handler is registered in the course of this start-up; raising a token earlier
    // would call an empty function.
    stepUntil([] { return FirebaseInit::firebase().isCompleted(); });
    settle();
    cloud->tokens({"device-token"});
    step();
    EXPECT_EQ(s->actionQueue().pendingCount(), 0u) << "nothing while paused";
    // The count is read without a step in between, so resuming has to queue the kept token within
    // `setValue` itself.
    paused.setValue(false);
    EXPECT_EQ(s->actionQueue().pendingCount(), 1u) << "the kept token, queued as a player action";
    paused.setValue(true);
    cloud->tokens({"second"});
    step();
    // The step may have moved the first action from pending to executing, so both places are
    // counted: 1 + 0 or 0 + 1. A sum of 2 would mean that the second token was queued although the
    // game was paused again.
    EXPECT_EQ(s->actionQueue().pendingCount() + (s->actionQueue().executingAction() ? 1 : 0), 1u);
    FirebaseInit::resetForTests();
}

TEST_F(PopupsTest, ANewMessageClosesTheOldOneFirstSoThatItStaysOnScreen) {
    // The first message's close callback opens another popup, which is the hard case: a single
    // close before showing the second message would leave the game modes popup active.
    handling->showMessagePopup(
        {.message = "first", .onClose = SessionCallback([this] { handling->showGameModesPopup(); })});
    handling->showMessagePopup({.message = "second"});
    EXPECT_TRUE(popupShows("second")) << "closing the first, on the same component, did not hide the second";
    EXPECT_EQ(host->activePopupName(), "message");
    // The second call closes the first message, whose callback shows the modes popup; that one is
    // closed in turn, and only then does the second message go up.
    EXPECT_THAT(host->calls, ElementsAre("show gameModes", "closed gameModes"))
        << "what the first one's close opened is closed as well";
    nextFrame();
    click(popup()->overlay);
    EXPECT_FALSE(popup()->node().activeSelf());
    EXPECT_EQ(host->activePopupName(), "");
}

TEST_F(PopupsTest, TheOtherOpenersCloseEveryOpenPopupBeforeBuilding) {
    host->setActivePopup(std::make_shared<NotedPopup>("stats", host->calls));
    // With this set the host also notes when a popup is built, which makes the order of closing
    // and building visible in `calls`.
    host->noteBuilds = true;
    handling->showInboxPopup();
    handling->showReplaysPopup();
    handling->showUnlockPopup(UnlockPopupConfig(Handle<CharacterDataAsset>(), SessionCallback()));
    // Each "closed" stands before the next "build", so a popup under construction never finds the
    // former one still active. The unlock popup stays open and therefore has no closing note.
    EXPECT_THAT(host->calls, ElementsAre("closed stats", "build inbox", "closed inbox", "build replays",
                                         "closed replays", "build unlock"));
    EXPECT_EQ(host->activePopupName(), "unlock");
}

TEST_F(PopupsTest, TheFeedbackVipAndModesPopupsAreMadeActiveBeforeTheyShow) {
    host->setActivePopup(std::make_shared<NotedPopup>("stats", host->calls));
    handling->showFeedbackPopup(true);
    handling->showVipPopup(VipLevel::_1);
    handling->showGameModesPopup();
    // The argument of the feedback opener shows up in its notes as close=true. Each popup could be
    // closed by the next opener only because it had been made the active one.
    EXPECT_THAT(host->calls, ElementsAre("closed stats", "show feedback close=true", "closed feedback close=true",
                                         "show vip", "closed vip", "show gameModes"));
    EXPECT_EQ(host->activePopupName(), "gameModes");
}

/// A server with no message of its own for the Discord popup.
class PlainDiscordTest : public PopupsTest {
protected:
    // The edit is handed to the fixture's constructor, because the content has to be changed
    // before the session of the test reads it.
    PlainDiscordTest()
        : PopupsTest([this] {
              serveEditedContent("config.yaml", "discordExclusiveMessage: Join the community for weekly challenges.",
                                 R"(discordExclusiveMessage: "")");
          }) {}
};

// Shown by itself, the popup waits for the server's own message; the Discord button shows the plain one.
TEST_F(PlainDiscordTest, WithoutTheServersMessageOnlyTheButtonShowsThePopup) {
    // Guards the premise: if the edit no longer matched the line in the config, the rest would run
    // with a server message and test the other case.
    ASSERT_TRUE(s->serverGameConfig().discordExclusiveMessage.empty());
    // The result tells the caller whether a popup was shown; with false nothing may have become
    // active either.
    EXPECT_FALSE(handling->showDiscordPopup(false));
    EXPECT_EQ(host->activePopupName(), "");
    EXPECT_TRUE(handling->showDiscordPopup(true));
    EXPECT_TRUE(popupShows("Join our Discord community"));
    EXPECT_EQ(popupInfo(), "Talk to the players and creators of the game!");
    EXPECT_EQ(popup()->okButtonText->text(), "OPEN");
    confirm();
    EXPECT_THAT(host->calls, ElementsAre("open " + s->serverGameConfig().discordUrl));
}

TEST_F(PopupsTest, TheExitAndDiscordPopups) {
    EXPECT_TRUE(push(toEvent(SimpleButton::Type::PowerOff)));
    EXPECT_TRUE(popupShows("Exit game?"));
    confirm();
    EXPECT_THAT(host->calls, ElementsAre("quit"));

    const auto& config = s->serverGameConfig();
    // The counterpart of `PlainDiscordTest`: here the served config does hold a message, so the
    // popup shows without the button, with that message as its title and another label on its OK
    // button.
    ASSERT_FALSE(config.discordExclusiveMessage.empty());
    EXPECT_TRUE(handling->showDiscordPopup(false));
    EXPECT_TRUE(popupShows(config.discordExclusiveMessage));
    EXPECT_EQ(popup()->okButtonText->text(), "Join");
    confirm();
    EXPECT_THAT(host->calls, ElementsAre("quit", "open " + config.discordUrl));
}

TEST_F(PopupsTest, AFailedJoinSaysWhy) {
    using Result = FriendServiceManager::JoinResult;
    using enum InMsg::JoinPartyFailedReason;
    struct Case {
        Result result;
        std::string info;
    };
    // The error's own text, "gone", must not reach the player; a lost connection is told in the
    // same plain way as the reasons the service gives.
    for (const auto& c : {Case{Result(FriendServiceManager::ConnectionError{"gone"}), "Connection error"},
                          Case{Result(InviterOffline), "Inviter is offline"},
                          Case{Result(PartyDoesNotExistAnymore), "Party does not exist anymore"},
                          Case{Result(PartyFull), "Party is full"}}) {
        handling->handleAcceptPartyNotificationResult(s->userId(), c.result);
        EXPECT_TRUE(popupShows("Joining a party failed"));
        EXPECT_EQ(popupInfo(), c.info);
    }
}

TEST_F(PopupsTest, AnInvitationDuringMatchmakingIsDeclined) {
    // The name is left unset on purpose: the banner then says "not set" in its place, followed by
    // the level, 3.
    FriendServiceManager::PendingPartyInvitation invitation;
    invitation.from.id = UserId{QGuid::random()};
    invitation.from.level = Level(3);
    bool processed = false;
    invitation.processed = [&] { processed = true; };
    handling->handlePartyInvitation(invitation);
    EXPECT_THAT(host->banner.calls, ElementsAre("show not set 3"));
    // Matchmaking begins only after the banner is up, so the check has to be made when the player
    // answers and not when the invitation arrives.
    host->matchmaking = true;
    host->banner.clicks.push(true);
    // Declining still has to run the callback, since it reports that the invitation has been dealt
    // with.
    EXPECT_TRUE(processed);
    EXPECT_TRUE(popupShows("Can't join another party while in matchmaking!"));
    EXPECT_THAT(host->banner.calls, ElementsAre("show not set 3", "hide"));
    // A second click must find nobody listening. Were the first subscription still alive, the
    // invitation would be answered again and another "hide" noted.
    host->banner.clicks.push(true);
    EXPECT_THAT(host->banner.calls, ElementsAre("show not set 3", "hide")) << "one answer a showing";
}

TEST_F(PopupsTest, APartyPushWithoutAReadableInviterIsDropped) {
    MessageReceivedEvent message;
    // "nobody" is no GUID, so the push has the right type but names no inviter who could be
    // joined.
    message.data = {{"type", "inviteToParty"}, {"inviterId", "nobody"}};
    handling->handlePushMessage(message);
    EXPECT_TRUE(logged("Could not parse inviterId. Data: [[inviterId, nobody], [type, inviteToParty]]"));
    // A push of another type is passed over whatever its data; the check below covers both
    // messages, as neither may open or start anything.
    message.data = {{"type", "other"}};
    handling->handlePushMessage(message);
    EXPECT_THAT(host->calls, IsEmpty());
}

// The fake is the first base, so it is constructed before the fixture and destroyed after it, and
// is there for as long as the fixture may use it.
class PartyTest : protected FakeFriendService, public PopupsTest {
protected:
    /// The service's login, with `party` as the player's.
    void loggedInToService(const std::string& party = "null") {
        serviceLogsIn(party);
        stepFriendsUntil([&] { return connected() != nullptr; });
    }
    // Gives null until the service is both connected and logged in, so it serves as the condition
    // to wait for as well as the way to the pending invitations. The state is filled in by the
    // same call but not needed here.
    FriendServiceManager::ConnectedPtr connected() const {
        FriendServiceManager::ConnectedPtr connection;
        Option<FriendServiceManager::State> state;
        return s->friendService()->connectedAndLoggedIn_out(connection, state) ? connection : nullptr;
    }
    static MessageReceivedEvent partyPush(const UserId& inviter, bool opened, std::string type = "inviteToParty") {
        MessageReceivedEvent message;
        message.data = {{"type", std::move(type)}, {"inviterId", inviter.asString()}};
        message.notificationOpened = opened;
        return message;
    }
    /// The banner of an invitation from `inviter`, answered with accept.
    void acceptFrom(const UserId& inviter) {
        // The name and level make the banner's note "show Ada 4". The click pushed at the end is
        // the accepting answer; it has to come after the invitation is handled, when the banner is
        // being listened to.
        FriendServiceManager::PendingPartyInvitation invitation;
        invitation.from.id = inviter;
        invitation.from.name = some(std::string("Ada"));
        invitation.from.level = Level(4);
        handling->handlePartyInvitation(invitation);
        host->banner.clicks.push(true);
    }
    // Holds the accepts sent since the test began, so a size of 1 after a second push means that
    // the second one sent nothing.
    std::vector<OutMsg::AcceptPartyInvitation> accepted() const {
        return link->sentOf<OutMsg::AcceptPartyInvitation>();
    }
};

// Opened from its notification, a party push joins at once when the service is there; arrived while the game runs, it
// waits for the banner; other pushes change nothing.
TEST_F(PartyTest, APartyPushJoinsWhenOpenedAndWaitsForTheBannerWhenItArrivesInTheGame) {
    // Three different inviters, so that each check can tell which of the pushes had an effect.
    const UserId opener{QGuid::random()}, arriving{QGuid::random()}, other{QGuid::random()};
    handling->handlePushMessage(partyPush(opener, true));
    // The step and the update give a premature join its chance to happen; without them the empty
    // list below would prove little.
    step();
    s->friendService()->update();
    EXPECT_THAT(accepted(), IsEmpty()) << "the service is still connecting";
    loggedInToService();
    stepFriendsUntil([&] { return !accepted().empty(); });
    EXPECT_EQ(accepted()[0].fromUserId, opener);
    // The opened push was joined directly and must not be left over as pending, or the player
    // would be asked about a party already accepted.
    EXPECT_THAT(connected()->pendingInvitations(), IsEmpty());

    handling->handlePushMessage(partyPush(arriving, false));
    handling->handlePushMessage(partyPush(other, false, "friendRequest"));
    // Only the arriving inviter is listed: the opened one has been used up, and the friend request
    // is ignored although its inviter id is readable.
    EXPECT_THAT(connected()->pendingInvitations(), ElementsAre(arriving));
    step();
    s->friendService()->update();
    EXPECT_EQ(accepted().size(), 1u) << "joined only through the banner's answer";
    EXPECT_THAT(host->banner.calls, IsEmpty());
}

TEST_F(PartyTest, AcceptingInAPartyLeavesItFirstAndThenSaysWhyTheJoinFailed) {
    const UserId inviter{QGuid::random()};
    // A party of two, the player and one other, so that there is something to leave before the new
    // party can be joined.
    loggedInToService(partyJson({s->userId(), UserId{QGuid::random()}}));
    acceptFrom(inviter);
    // "pending" and not "hide": the banner stays up while the leave and the join are under way,
    // and goes only when the outcome is known.
    EXPECT_THAT(host->banner.calls, ElementsAre("show Ada 4", "pending"));
    const auto leaves = link->sentOf<OutMsg::LeaveParty>();
    ASSERT_EQ(leaves.size(), 1u);
    EXPECT_THAT(accepted(), IsEmpty()) << "not before the service has confirmed the leave";
    // The confirmation carries the id of the leave message that was sent; it is what lets the
    // accept go out.
    receive("msg-conf", format(R"({{"msgId": "{0}"}})", leaves[0].msgId.asString()));
    stepFriendsUntil([&] { return !accepted().empty(); });
    EXPECT_EQ(accepted()[0].fromUserId, inviter);
    receive("join-party-failed", format(R"({{"invitationFrom": "{0}", "reason": "party-full"}})", inviter.asString()));
    stepFriendsUntil([&] { return popupShows("Joining a party failed"); });
    EXPECT_EQ(popupInfo(), "Party is full");
    EXPECT_THAT(host->banner.calls, ElementsAre("show Ada 4", "pending", "hide"));
}

TEST_F(PartyTest, ALeaveThatFailsSaysSoAndJoinsNothing) {
    loggedInToService(partyJson({s->userId(), UserId{QGuid::random()}}));
    acceptFrom(UserId{QGuid::random()});
    ASSERT_EQ(link->sentOf<OutMsg::LeaveParty>().size(), 1u);
    // The link closes while the leave is still unconfirmed, so the accept, which waits for that
    // confirmation, is never sent and the failure is shown as a connection error.
    link->isClosed = true;
    stepFriendsUntil([&] { return popupShows("Joining a party failed"); });
    EXPECT_EQ(popupInfo(), "Connection error");
    EXPECT_THAT(accepted(), IsEmpty());
    EXPECT_THAT(host->banner.calls, ElementsAre("show Ada 4", "pending", "hide"));
}

TEST_F(PopupsTest, PlayStartsMatchmakingAndACampaignStageNeedsItsTokens) {
    // Without a campaign stage the event is plain matchmaking and no tokens are asked for.
    EXPECT_TRUE(push(makeEvent<StartGame>(None)));
    EXPECT_THAT(host->calls, ElementsAre("startGameClicked"));

    const std::uint32_t needed = s->serverGameConfig().tokensNeededToLaunchCampaign.keys;
    // With more than one token needed, the pool set below, one short of the price, is not empty:
    // the refusal is then due to too few tokens and not to having none.
    ASSERT_GT(needed, 1u);
    s->editState([needed](GameState& state) {
        state.user()->chestKeys = DBChestKeys{ChestKeys{needed - 1}, ChestKeys{0}, UnixTime::now()};
    });
    // The pool is read back instead of being taken as `needed - 1`, because the message is worked
    // out from this value. The check that follows also keeps the unsigned `needed - pool` from
    // wrapping: with 3 needed and 2 in the pool, the text asks for 1.
    const std::uint32_t pool = s->currentPoolKeysRx.value().keys;
    ASSERT_LT(pool, needed);
    EXPECT_TRUE(push(makeEvent<StartGame>(some(CampaignStage{1}))));
    EXPECT_TRUE(popupShows("Not enough battle tokens!"));
    EXPECT_EQ(popupInfo(), format("You need {0} additional battle tokens to play campaign.\n\nPlease come back later!",
                                  needed - pool));
    EXPECT_FALSE(popup()->okButton->activeSelf()) << "no video to watch";
}

TEST_F(PopupsTest, ANicknameIsAskedForThenSetAndTheMenuGoesOn) {
    host->sc->goToNextScreen(host->screen(MenuScreen::Settings));
    // The markup in the name tests both ends: the popup's title must show it literally, while the
    // stored nickname keeps the typed characters unchanged.
    EXPECT_TRUE(push(makeEvent<SetNicknameClicked>("<b>Quill")));
    EXPECT_TRUE(popupShows("Set '" + RichText::literal("<b>Quill") + "' as your name?"))
        << "the name is shown as typed";
    EXPECT_EQ(popupInfo(),
              "Your nickname will be seen by other players.\n\nPlease avoid profanity, racism or hate "
              "speech.");
    confirm();
    stepUntil([&] { return !host->waiting.activated().value(); });
    EXPECT_EQ(s->gameState()->user()->nickname, some(std::string("<b>Quill")));
    EXPECT_THAT(host->calls, ElementsAre("transition 3", "normalInitNicknameSet"));
    // The settings screen entered at the start is gone from the history, so going on after the
    // name is set leaves only the main screen.
    EXPECT_THAT(host->history(), ElementsAre("Main"));
}

TEST_F(PopupsTest, ANicknameChangeWithoutTheGemsLeadsToTheShop) {
    // Only the client's state is edited. That is enough, since the lack of gems is noticed before
    // any purchase is offered, which the empty `unlockPopups` confirms.
    s->editState([](GameState& state) { state.user()->hardCurrency = 0; });
    ASSERT_GT(s->serverGameConfig().changeNicknameCost.hardCurrency, 0u);
    EXPECT_TRUE(push(makeEvent<ChangeNickname>("Rue")));
    EXPECT_TRUE(popupShows("Not enough gems"));
    EXPECT_THAT(host->unlockPopups, IsEmpty());
}

// The one popup, with its one title, is asked after a match and from the menu, where no match may have been played.
TEST_F(PopupsTest, ANicknameChangeCostsItsGemsOnceTheServerAgrees) {
    // A new account holds 25 gems on the server; the code brings it to 75, and the first name is free.
    EXPECT_TRUE(push(makeEvent<ScreenEvents::ClaimPromoCode>(PromoCode("WELCOME"))));
    stepUntil([&] { return !host->waiting.activated().value(); });
    ASSERT_EQ(host->rewardScreens.size(), 1u) << ::testing::PrintToString(host->errorMessages);
    host->rewardScreens.back()->finish();
    EXPECT_TRUE(push(makeEvent<SetNicknameClicked>("Quill")));
    confirm();
    stepUntil([&] { return !host->waiting.activated().value(); });
    const std::uint32_t cost = s->serverGameConfig().changeNicknameCost.hardCurrency;
    // Still 75 after the first name, which shows that it cost nothing. The bound on the cost below
    // makes sure the paid change can be afforded.
    ASSERT_EQ(s->gameState()->user()->hardCurrency, 75);
    ASSERT_LE(cost, 75u);

    EXPECT_TRUE(push(makeEvent<ChangeNickname>("Rue")));
    ASSERT_EQ(host->unlockPopups.size(), 1u);
    // A reference into the host's list, good only while no further unlock popup is added to it.
    const auto& config = host->unlockPopups[0];
    EXPECT_EQ(config.data().bValue().get()._2, "Change nickname from \"Quill\" to \"Rue\"?");
    ASSERT_TRUE(config.buyHard().isSome());
    EXPECT_EQ(config.buyHard().get()._1, UnlockCostHard{cost});
    // Calling the second half of the pair stands for pressing the buy button; the first half is
    // the price shown on it.
    config.buyHard().get()._2();
    stepUntil([&] { return !host->waiting.activated().value(); });
    ASSERT_THAT(host->errorMessages, IsEmpty());
    EXPECT_EQ(s->gameState()->user()->nickname, some(std::string("Rue")));
    // The balance is signed and the cost unsigned, hence the cast. A cost of 50, for instance,
    // would leave 25.
    EXPECT_EQ(s->gameState()->user()->hardCurrency, 75 - static_cast<std::int32_t>(cost));
    EXPECT_TRUE(popupShows("Nickname changed"));
}

TEST_F(PopupsTest, TheFeedbackQuestionHoldsWithNoMatchPlayed) {
    const auto& title = s->serverGameConfig().feedback.title;
    EXPECT_FALSE(title.empty());
    // Lower-cased first, so that "Match" at the start of a title is caught too.
    EXPECT_EQ(Extensions::StringExts::toLowerAscii(title).find("match"), std::string::npos) << title;
}

TEST_F(PopupsTest, PromoCodesAndFeedbackAnswerWithAMessage) {
    EXPECT_TRUE(push(makeEvent<ScreenEvents::ClaimPromoCode>(PromoCode("NOSUCHCODE"))));
    stepUntil([&] { return !host->waiting.activated().value(); });
    EXPECT_TRUE(popupShows("Unknown code")) << ::testing::PrintToString(host->errorMessages);
    // The first round claims the code and the second is refused; the wait in each round keeps the
    // second claim from being pushed while events are still blocked.
    for (int i = 0; i < 2; ++i) {
        EXPECT_TRUE(push(makeEvent<ScreenEvents::ClaimPromoCode>(PromoCode("WELCOME"))));
        stepUntil([&] { return !host->waiting.activated().value(); });
    }
    EXPECT_TRUE(popupShows("Promo code already claimed")) << ::testing::PrintToString(host->errorMessages);

    const auto& feedback = s->serverGameConfig().feedback;
    // A noted popup takes the place of the feedback form, so that its closing can be read from
    // `calls`. `Contains` is used there because the earlier claims may have left notes of their
    // own.
    host->setActivePopup(std::make_shared<NotedPopup>("feedback", host->calls));
    EXPECT_TRUE(push(makeEvent<ScreenEvents::CollectFeedback>(SessionAction::CollectFeedback::Rating{}, "fine")));
    EXPECT_THAT(host->calls, Contains("closed feedback"));
    EXPECT_TRUE(popupShows(feedback.afterFeedbackTitle));
    // Sending the feedback is not enough to set the flag; it turns true only through the close of
    // the thank-you message.
    EXPECT_FALSE(s->feedbackWasAsked.value());
    nextFrame();
    click(popup()->overlay);
    EXPECT_TRUE(s->feedbackWasAsked.value()) << "set when the thanks close";
}

TEST_F(PopupsTest, AnExpiredReplayLoadsNothing) {
    // No replay has this random id, and the player is told the same as for one that has expired.
    EXPECT_TRUE(push(makeEvent<PlayReplay>(ReplayId::random())));
    stepUntil([&] { return !host->waiting.activated().value(); });
    EXPECT_TRUE(popupShows("Replay has expired")) << ::testing::PrintToString(host->errorMessages);
    EXPECT_EQ(popupInfo(), "Please try another one");
    EXPECT_THAT(host->calls, ::testing::Not(Contains("playReplay")));
}

TEST_F(PopupsTest, ASignInThatFailsOrIsNotOfferedSaysSo) {
    // The host has no sign-in to offer yet, and the press still has to produce a message.
    EXPECT_TRUE(push(toEvent(SimpleButton::Type::GoogleSignIn)));
    EXPECT_TRUE(popupShows(std::string(EventStreamHandling::signInUnavailableMessage)))
        << "a press is never left unanswered";
    EXPECT_FALSE(host->waiting.activated().value());
    // Closed between the attempts, so that the next popup can only come from the next press.
    host->closePopup();
    host->signIn = some(Future<GoogleSignInAPI::Outcome>::successful(
        GoogleSignInAPI::Outcome::Left(phone::GoogleSignInStatusCode::ApiNotConnected)));
    EXPECT_TRUE(push(toEvent(SimpleButton::Type::GoogleSignIn)));
    EXPECT_TRUE(popupShows("Failed to sign in"));
    EXPECT_FALSE(host->waiting.activated().value()) << "nothing was asked of the server";

    host->closePopup();
    // With a token in hand the server is asked, so this attempt, unlike the two before, has to
    // wait for an answer.
    host->signIn = some(Future<GoogleSignInAPI::Outcome>::successful(GoogleSignInAPI::Outcome::Right(
        GoogleInitializerData{LoginRequest::GoogleIdToken{"token"}, some(std::string("Quill"))})));
    EXPECT_FALSE(s->googleAccountSignedIn.value());
    EXPECT_TRUE(push(toEvent(SimpleButton::Type::GoogleSignIn)));
    stepUntil([&] { return !host->waiting.activated().value(); });
    ASSERT_THAT(host->errorMessages, IsEmpty());
    EXPECT_TRUE(s->googleAccountSignedIn.value()) << "the account is this player's now";
}

} // namespace
} // namespace flow::testing
