/*
 * Runs Google sign-in against a scripted platform and checks three things: the outcome, the
 * analytics events as text, and how many spinners are on screen. A test fills the platform's
 * outcomes before it calls signIn, since a silent attempt takes the first and an interactive one,
 * if it follows, the next. The returned future completes while frames are stepped, so await steps
 * the engine until then. The last two tests cover phones with no sign-in of their own and the
 * hiding of credentials in text forms.
 */
#include "online/session/platform_sign_in.h"

#include <gmock/gmock.h>

#include "online/session/registration.h"
#include "platform/engine/input/input.h"
#include "platform/engine/system/application.h"
#include "toolkit/support/toolkit_test.h"

namespace online {
namespace {

using testing::ElementsAre;
using Status = GoogleSignInStatusCode;

// Keeps events as text, so that they compare directly with what started() and completed() build
// through the same toText.
class RecordingAnalytics final : public IGameAnalytics {
public:
    void setUserId(const UserId&) override {}
    void logEvent(const GameEvent& event) override { events.push_back(toText(event)); }
    void logEventToFb(const GameEvent&) override {}
    std::vector<std::string> events;
};

// An attempt that is over before anyone waits for it. The token is filled in whatever the status,
// so a failed outcome in these tests follows from the status and not from a missing token.
phone::SignInFuture finished(Status status, std::string name = "") {
    return std::make_shared<phone::SignInProgress>(phone::SignInProgress{
        .Pending = false, .Status = status, .Result = {.IdToken = "id-token", .DisplayName = std::move(name)}});
}

class PlatformSignInTest : public ToolkitTest {
protected:
    PlatformSignInTest() {
        registerOnlineTypes();
        GoogleSignInAPI::resetForTests(platform);
        const auto node =
            spawn("{Canvas: , GoogleSignInSpinner: , children: {Cancel: {InvisibleUIClickEventsReceiver: }}}");
        const auto spinner = node->getComponent<GoogleSignInSpinner>();
        // The spawned text does not link the button to the spinner, so it is set by hand before
        // the spinner becomes the template.
        spinner->cancelButton_ = node->find("Cancel");
        spinnerTemplate = GoogleSignInSpinnerTemplate(spinner);
    }
    ~PlatformSignInTest() override { GoogleSignInAPI::resetForTests(); }

    Future<GoogleSignInAPI::Outcome> signIn(bool onlySilent = false) {
        auto started = GoogleSignInAPI::signInWithGoogle(spinnerTemplate, tracker, analytics, false, onlySilent);
        EXPECT_TRUE(started.isSome());
        return started.get();
    }
    // Steps at most ten frames; a future that is already complete costs none.
    GoogleSignInAPI::Outcome await(const Future<GoogleSignInAPI::Outcome>& future) {
        for (int frame = 0; frame < 10 && !future.isCompleted(); ++frame) step();
        return future.value().get();
    }
    static std::string started(bool silent) {
        return toText(GameEvent(GameEvent::GoogleSignInStarted{.isSilent = silent, .manual = false}));
    }
    static std::string completed(bool signedIn, bool silent) {
        return toText(GameEvent(GameEvent::GoogleSignInCompleted{.signedIn = signedIn, .isSilent = silent}));
    }
    // Takes one off for the template's own spinner, which the fixture spawns and the search finds
    // too: with one copy shown, 2 - 1 = 1.
    int spinners() const { return int(findObjectsOfType<GoogleSignInSpinner>().size()) - 1; }

    // Shared with GoogleSignInAPI, so a test can script new outcomes after the constructor has
    // handed it over.
    std::shared_ptr<phone::ScriptedSignIn> platform = std::make_shared<phone::ScriptedSignIn>();
    GoogleSignInSpinnerTemplate spinnerTemplate;
    RecordingAnalytics analytics;
};

TEST_F(PlatformSignInTest, ASilentSuccessShowsNoSpinner) {
    platform->outcomes = {finished(Status::Success, "  Ann  ")};
    const auto outcome = await(signIn());
    ASSERT_TRUE(outcome.isRight());
    EXPECT_EQ(outcome.unsafeGetRight().token.token, "id-token");
    EXPECT_EQ(outcome.unsafeGetRight().username, some(std::string("Ann")));
    EXPECT_THAT(analytics.events, ElementsAre(started(true), completed(true, true)));
    EXPECT_EQ(spinners(), 0);
}

TEST_F(PlatformSignInTest, ASilentFailureGoesOnInteractivelyUnlessOnlySilentIsAsked) {
    // The silent attempt gets the first outcome and fails, the interactive one gets the second.
    // The display name "Google User" counts as no name, hence None below.
    platform->outcomes = {finished(Status::ApiNotConnected), finished(Status::Success, "Google User")};
    const auto outcome = await(signIn());
    ASSERT_TRUE(outcome.isRight());
    EXPECT_EQ(outcome.unsafeGetRight().username, None);
    EXPECT_THAT(analytics.events,
                ElementsAre(started(true), completed(false, true), started(false), completed(true, false)));
    // The spinner is counted one frame after the outcome has arrived.
    step();
    EXPECT_EQ(spinners(), 0) << "the spinner goes with the outcome";

    analytics.events.clear();
    platform->outcomes = {finished(Status::Error)};
    EXPECT_EQ(await(signIn(true)), GoogleSignInAPI::Outcome(Status::Error));
    EXPECT_THAT(analytics.events, ElementsAre(started(true), completed(false, true)));
}

TEST_F(PlatformSignInTest, ACancelClickEndsTheWaitAtOnce) {
    // The silent failure leads on to an interactive attempt that stays pending, so nothing but the
    // click can complete the future.
    platform->outcomes = {finished(Status::Error),
                          std::make_shared<phone::SignInProgress>(phone::SignInProgress{.Pending = true})};
    const auto outcome = signIn();
    step();
    ASSERT_EQ(spinners(), 1);
    // The pointer has to be in place before the press, and press and release each get a frame of
    // their own to be seen as a click.
    InputFeed::mouseMove({640, 360});
    InputFeed::key(KeyCode::Mouse0, true);
    step();
    InputFeed::key(KeyCode::Mouse0, false);
    step();
    ASSERT_TRUE(outcome.isCompleted());
    EXPECT_EQ(outcome.value().get(), GoogleSignInAPI::Outcome(Status::Canceled));
    step();
    EXPECT_EQ(spinners(), 0);
}

TEST_F(PlatformSignInTest, APhoneWithoutAnAccountSignInOffersNone) {
    // A copy, while phoneSignIn below is a reference: assigning to that changes the implementation
    // the API uses, and both are put back at the end.
    const auto flags = Application::flags();
    auto& phoneSignIn = GoogleSignInMobile::platformImplementation();
    for (const auto runtime : {RuntimePlatform::Android, RuntimePlatform::IPhonePlayer}) {
        Application::flags().platform = runtime;
        // Comes after the platform is switched, so that sign-in is set up anew for this runtime.
        GoogleSignInAPI::resetForTests();
        phoneSignIn = nullptr;
        EXPECT_TRUE(GoogleSignInAPI::initGoogleSignIn().isNone());
        EXPECT_TRUE(GoogleSignInAPI::signInWithGoogle(spinnerTemplate, tracker, analytics, false, false).isNone());
        EXPECT_THAT(analytics.events, testing::IsEmpty()) << "nothing was attempted";

        // Resets once more, so that the attempt below does not start from what the calls without
        // an implementation left behind.
        GoogleSignInAPI::resetForTests();
        phoneSignIn = platform;
        platform->outcomes = {finished(Status::Success, "Ann")};
        EXPECT_TRUE(await(signIn()).isRight()) << "over the phone's own sign-in once it has one";
        // Otherwise the second runtime's check for no events would find those of the first.
        analytics.events.clear();
    }
    phoneSignIn = nullptr;
    Application::flags() = flags;
}

TEST_F(PlatformSignInTest, NoTextFormShowsATicketOrAToken) {
    // These two bytes would read "5152" in hex, which is the form the check looks for.
    const auto bytes = std::make_shared<const Bytes>(Bytes{0x51, 0x52});
    const SteamInitializerData steam{{bytes}, "player"};
    EXPECT_THAT(toText(steam), testing::Not(testing::HasSubstr("5152")));
    const GoogleInitializerData google{{"eyJ-secret"}, some(std::string("Ann"))};
    EXPECT_THAT(toText(google), testing::Not(testing::HasSubstr("eyJ")));
    const GoogleSignInUser user{.IdToken = "eyJ-secret", .DisplayName = "Ann"};
    EXPECT_THAT(user.ToString(), testing::Not(testing::HasSubstr("eyJ")));
}

} // namespace
} // namespace online
