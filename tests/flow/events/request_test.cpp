// The game-server request wrapper, the error screen and the pending errors that lead to it.
#include "events_fixture.h"
#include "online/records/state/game_state.h"
#include "support/small_disk.h"

namespace flow::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;
using namespace ScreenEvents;
using RequestError = ServerAPI::RequestError;

// Sends requests through the wrapper in `handling`, which lets queued player actions go first,
// blocks screen events until the answer is in, and then either edits the state and runs the
// follow-up or goes to the error screen. The remaining tests hand errors straight to that screen
// and check which explanation the player reads, which detail stands under it and what the log
// keeps. Replies come from the fixture's server or are made up on the spot, as ready failures or
// as a promise the test completes itself.
class RequestTest : public EventsTest {
protected:
    /// A request that fails at once with `error`, noting that it was sent.
    EventStreamHandling::MakeRequest<ServerAPI::Success> failing(RequestError error) {
        // The count goes up when the wrapper calls this function, not when it is made, so `sent`
        // tells whether the request has really had its turn.
        return [this, error](ConnectedServerAPI&) {
            ++sent;
            return ConnectedServerAPI::Result<ServerAPI::Success>::successful(
                Either<RequestError, ServerAPI::Success>::Left(error));
        };
    }

    int sent = 0;
};

TEST_F(RequestTest, ARequestWaitsForQueuedActionsAndEditsTheStateBeforeItsFollowUp) {
    const auto& weapons = s->gameConfig()->weapons.startingWeapons;
    const UpgradableGuid weapon = weapons.at(0)->guid;
    // Two actions are queued, so that waiting only for the one under way would not be enough to
    // pass.
    s->queueAction(
        std::make_shared<const SessionAction::SelectStartingWeapon>(s->gameState()->user()->characterGuid, weapon));
    s->queueAction(
        std::make_shared<const SessionAction::SelectStartingWeapon>(s->gameState()->user()->characterGuid, weapon));
    bool queueEmptyWhenSent = false;
    std::vector<std::string> order;
    const auto reply = handling->requestAndWaitForResponse<ServerAPI::Success>(
        [&](ConnectedServerAPI& api) {
            // Evaluated at the moment of sending. An executing action no longer counts as pending,
            // so both have to be checked to know that the queue is done.
            queueEmptyWhenSent = s->actionQueue().pendingCount() == 0 && !s->actionQueue().executingAction();
            return api.setNickname("Quill");
        },
        [&](GameState& state) {
            order.push_back("edit");
            state.user()->nickname = some(std::string("Quill"));
        });
    EXPECT_TRUE(host->waiting.activated().value()) << "raised from the call on";
    EXPECT_FALSE(push(toEvent(SimpleButton::Type::Settings))) << "no events meanwhile";
    // The order matters to follow-ups: they may rely on the edited state, and as the waiting flag
    // is already down they may push events of their own.
    reply.onComplete([&](const ServerAPI::Success&) {
        order.push_back(format("follow-up nickname={0} waiting={1}", s->gameState()->user()->nickname.getOrElse(""),
                               host->waiting.activated().value()));
    });
    await(reply);
    EXPECT_TRUE(queueEmptyWhenSent) << "both actions went first";
    EXPECT_THAT(order, ElementsAre("edit", "follow-up nickname=Quill waiting=False"));
    EXPECT_TRUE(push(toEvent(SimpleButton::Type::Settings)));
}

TEST_F(RequestTest, AFailedRequestEndsOnTheErrorScreenWithoutItsEditOrFollowUp) {
    const auto before = s->gameState()->user()->softCurrency;
    bool followedUp = false;
    handling
        ->requestAndWaitForResponse<ServerAPI::Success>(failing(RequestError{std::string("boom")}),
                                                        [](GameState& state) { state.user()->softCurrency += 100; })
        .onComplete([&](const ServerAPI::Success&) { followedUp = true; });
    // The failure is ready at once, but the request still has to wait for its turn, so the test
    // steps until it was sent.
    stepUntil([&] { return sent == 1; });
    EXPECT_FALSE(followedUp);
    // The edit would have added 100; a failed request must leave the state as it was.
    EXPECT_EQ(s->gameState()->user()->softCurrency, before);
    EXPECT_FALSE(host->waiting.activated().value());
    EXPECT_EQ(host->current(), "Error");
    ASSERT_EQ(host->errorMessages.size(), 1u);
    EXPECT_EQ(host->errorMessages[0],
              "An error occurred.\nDevelopers have been notified and are working on a fix.\nPlease restart the game.");
    EXPECT_EQ(host->errorDetails[0], "RequestError(boom)") << "the cause shows under the explanation";
    EXPECT_TRUE(logged("RequestError(boom)")) << "and goes to the log";
    EXPECT_THAT(host->calls, ElementsAre("matchmakingNone"));
    // The restart waits for the player to leave the error screen; until then only the matchmaking
    // reset is noted.
    push(toEvent(SimpleButton::Type::ExitErrorScreen));
    EXPECT_THAT(host->calls, ElementsAre("matchmakingNone", "restart"));
}

TEST_F(RequestTest, TwoRequestsBlockEventsUntilBothHaveAnswered) {
    // Left open, so that the second request stays unanswered until the test completes it below.
    Promise<Either<RequestError, ServerAPI::Success>> second;
    handling->requestAndWaitForResponse<ServerAPI::Success>(failing(RequestError{std::string("first")}));
    handling->requestAndWaitForResponse<ServerAPI::Success>(
        [&](ConnectedServerAPI&) { return Future<Either<RequestError, ServerAPI::Success>>::async(second); });
    stepUntil([&] { return sent == 1; });
    step(2);
    // The first request has already failed, yet its end must not lift the block that the second
    // still needs. A plain flag lowered by whichever request ends first would fail here.
    EXPECT_TRUE(host->waiting.activated().value()) << "the second is still out";
    EXPECT_FALSE(push(Back::instance));
    second.complete(Either<RequestError, ServerAPI::Success>::Right(ServerAPI::Success()));
    // No step in between: the block is lifted within the completion itself.
    EXPECT_FALSE(host->waiting.activated().value());
    EXPECT_TRUE(push(Back::instance));
}

TEST_F(RequestTest, ExpectedErrorsShowOnlyTheirOwnText) {
    struct Case {
        ServerAPI::ExpectedErrorType type;
        std::string message;
    };
    using enum ServerAPI::ExpectedErrorType;
    for (const auto& c : {Case{ClientVersionMismatch, "Game update released!"},
                          Case{BadSessionToken, "Login from other device detected!"},
                          Case{ServerShuttingDown, "Server is updating!"}}) {
        handling->handleRequestError(RequestError{ServerAPI::ExpectedError{c.type}});
        EXPECT_EQ(host->errorMessages.back(), c.message);
        EXPECT_EQ(host->errorDetails.back(), "") << "nothing technical";
    }
    // 9 is cast in to get a value that none of the handled cases takes; such a value has to throw
    // and not end in some default text.
    EXPECT_THROW(handling->handleExpectedRequestError(static_cast<ServerAPI::ExpectedErrorType>(9)),
                 ArgumentOutOfRangeException);
}

TEST_F(RequestTest, TheLoginTokenNeverReachesTheScreenOrTheLog) {
    const std::string token = s->loginToken().ToString();
    // Makes sure there is a real token to look for, 36 characters being the length of a GUID with
    // its hyphens.
    ASSERT_EQ(token.size(), 36u);
    // The token is put in twice, since replacing only the first occurrence would still give it
    // away. The `true` selects the network explanation checked below.
    handling->showErrorScreenForUnhandledErrorAndRestartGame(format("a {0} b {0} c", token), true);
    EXPECT_EQ(host->errorMessages.back(), "Network error occured.\nCheck your internet connection.");
    EXPECT_EQ(host->errorDetails.back(), "a ##### b ##### c");
    // Searches all the lines logged so far, not just the one written for this error.
    EXPECT_THAT(logLines.all(), Not(HasSubstr(token)));
    EXPECT_TRUE(logged("a ##### b ##### c"));
}

TEST_F(RequestTest, AServerOutOfReachIsToldAsTheConnectionAndAnyOtherFailureAsTheDevelopersWithItsCause) {
    const std::string network = "Network error occured.\nCheck your internet connection.";
    const std::string developers =
        "An error occurred.\nDevelopers have been notified and are working on a fix.\nPlease restart the game.";
    const Url url("https://localhost:8080/launch-campaign");
    const auto web = [&](std::string message) {
        return RequestError{
            WebRequestError{url, Either<LogEntry, NoInternetError>::Left(LogEntry::simple(std::move(message), true))}};
    };
    // Builds the text of a failed download with its status code in brackets. Codes 503 and 500
    // differ in nothing else, so the explanation has to be chosen by the code in that text.
    const auto status = [&](std::string code) {
        return web(format("Error retrieving url: '{0}' ({1})\n\nResponse:\n", url.url(), code));
    };
    // The message is a reference to one of the two strings above, which outlive the loop.
    struct Case {
        RequestError error;
        const std::string& message;
    };
    for (const Case& c : {
             // A server that went away between two requests, one that takes no connection, one that never answered,
             // no line at all, and a gateway in front of a server that is down.
             Case{web("TaskFailed(Couldn't connect to server (Send failure: Broken pipe))"), network},
             Case{web("TaskFailed(Couldn't connect to server (Connection refused))"), network},
             Case{web(TaskFailed{}.ToString()), network},
             Case{RequestError{WebRequestError{url, Either<LogEntry, NoInternetError>::Right(NoInternetError{})}},
                  network},
             Case{status("503: Service Unavailable"), network},
             // A server that answered, badly or unreadably.
             Case{status("500: Internal Server Error"), developers},
             Case{status("400: Bad Request"), developers},
             Case{RequestError{std::string("unreadable reply")}, developers},
         }) {
        handling->handleRequestError(c.error);
        EXPECT_EQ(host->errorMessages.back(), c.message) << c.error.ToString();
        // Whichever explanation is chosen, the full cause stands under it and in the log, unlike
        // the expected errors, whose detail stays empty.
        EXPECT_EQ(host->errorDetails.back(), c.error.ToString());
        EXPECT_TRUE(logged(c.error.ToString()));
    }
}

TEST_F(RequestTest, TheErrorScreenComesEvenWhenClosingThePopupThrows) {
    struct Throwing final : IPopup {
        // An exception from here must not escape: it is logged, and the error screen is shown all
        // the same.
        void close() override { throw std::runtime_error("stuck"); }
    };
    host->setActivePopup(std::make_shared<Throwing>());
    handling->showErrorScreenAndRestartGame("Server is updating!");
    EXPECT_EQ(host->current(), "Error");
    EXPECT_TRUE(logged("stuck"));
}

TEST_F(RequestTest, PendingErrorsCleanUpAndShowTheirVariantOfTheErrorScreen) {
    // A fatal error gets the developers' explanation, with its own text as the detail; the relay's
    // causes below get the network one.
    handling->processPendingError(PendingAction::FatalError("Match finished response: lost"));
    EXPECT_EQ(host->errorMessages.back(),
              "An error occurred.\nDevelopers have been notified and are working on a fix.\nPlease restart the game.");
    EXPECT_EQ(host->errorDetails.back(), "Match finished response: lost");
    EXPECT_TRUE(logged("Match finished response: lost"));
    // The relay's loss: the network explanation, with the relay's cause under it and in the log.
    for (const auto cause : {corvex::DisconnectCause::Timeout, corvex::DisconnectCause::MaxCcuReached}) {
        handling->processPendingError(PendingAction::CorvexConnectionError(cause));
        EXPECT_EQ(host->errorMessages.back(), "Network error occured.\nCheck your internet connection.");
        EXPECT_EQ(host->errorDetails.back(), format("Corvex error: {0}", cause));
        EXPECT_TRUE(logged(format("Corvex error: {0}", cause)));
    }
    EXPECT_THAT(host->calls, Not(::testing::Contains("normalInit"))) << "errors never fall through";
}

TEST_F(RequestTest, ARequestThatTheServerIsTooBusyToTakeTellsThePlayerAndGoesThroughOnceItCan) {
    if (!support::SmallDisk::possible()) GTEST_SKIP() << "the system lets this process mount no filesystem of its own";
    handling->watchServerBusy();
    // The server's data moves to a disk of a few MiB, on the same ports.
    stopServer();
    // The server is stopped before its directory is moved, and the data is set aside because the
    // small disk is mounted at the original path, which has to be free for it.
    const std::filesystem::path kept = dataDir.string() + "-kept";
    std::filesystem::rename(dataDir, kept);
    // 8 << 20 bytes are 8 MiB: room enough for the copied data, yet quickly filled.
    const support::SmallDisk disk(dataDir, 8 << 20);
    ASSERT_TRUE(disk.mounted());
    std::filesystem::copy(kept, dataDir, std::filesystem::copy_options::recursive);
    std::filesystem::remove_all(kept);
    // The same ports are used, so the session that is already logged in finds the server again
    // without being told.
    startServer(gamePort, replayPort);

    // From here on the server cannot store anything, so it answers the request below as busy
    // instead of taking it.
    ASSERT_TRUE(disk.fill());
    Option<Either<RequestError, ServerAPI::Success>> named;
    handling
        ->requestAndWaitForResponse<ServerAPI::Success>(
            [](ConnectedServerAPI& api) { return api.setNickname("Patient"); })
        .onComplete([&](const ServerAPI::Success& done) {
            named = some(Either<RequestError, ServerAPI::Success>::Right(done));
        });
    stepUntil([&] { return popupShows(std::string(ServerAPI::busyMessage)); });
    EXPECT_EQ(popupInfo(), ServerAPI::busyInfo);
    // Busy is neither success nor failure: the caller's future stays open while the request is
    // tried again.
    EXPECT_TRUE(named.isNone());

    // Once the disk has room, the request that was sent again is taken, and the message goes.
    disk.makeRoom();
    stepUntil([&] { return named.isSome(); });
    // The busy message goes by itself, without a click, and no error screen was shown in the
    // meantime.
    EXPECT_TRUE(host->activePopup.isNone());
    EXPECT_THAT(host->errorMessages, IsEmpty());
    // A second session logs in afresh and reads the name from the server, which proves that it was
    // stored there. The first session's state would not show it, as this request was given no
    // edit.
    EXPECT_EQ(loggedIn(*makeSession())->gameState()->user()->nickname, some(std::string("Patient")));
}

} // namespace
} // namespace flow::testing
