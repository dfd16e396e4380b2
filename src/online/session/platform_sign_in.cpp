/*
 * Turns a platform account or a desktop-store ticket into login data. signInWithGoogle takes the
 * process's one sign-in from initGoogleSignIn, tries it silently and, if allowed, goes on to
 * interactive, which races the platform against a cancel button. Failures and cancels travel as a
 * status code in the result, while None means that no attempt was started. The settings must be
 * filled before the first initGoogleSignIn, since makeSignIn copies them. The store's side is
 * separate and depends on the client set in SteamAPIFactory.
 */
#include "online/session/platform_sign_in.h"

#include "core/exts/string_exts.h"
#include "core/text/utf8.h"
#include "online/session/initializer.h"
#include "reactive/futures/future_combinators.h"
#include "reactive/log/default_scoped_log.h"
#include "reactive/log/loggers.h"
#include "reactive/streams/observable_ops.h"
#include "toolkit/console/dconsole.h"
#include "toolkit/console/dconsole_registrar.h"
#include "toolkit/nodes/ui_exts.h"
#include "toolkit/sign_in/desktop_sign_in.h"

namespace online {
namespace {

using Outcome = GoogleSignInAPI::Outcome;
using enum GoogleSignInStatusCode;

ILog& log() {
    // Never deleted, so it can still be used while other statics are destroyed at exit.
    static auto* const log = new DefaultScopedLog("GoogleSignInAPI");
    return *log;
}

// The flag made tells a platform without a sign-in apart from one not asked yet, since signIn is
// empty in both cases.
struct Instance {
    bool made = false;
    Option<GoogleSignIn> signIn;
    std::shared_ptr<phone::ISignInImpl> implOverride;
};

Instance& instance() {
    static Instance instance;
    return instance;
}

GoogleSignInConfiguration configuration() {
    // The account's identifier token and basic profile; nothing else is asked for.
    return {.WebClientId = GoogleSignInAPI::settings().clientId};
}

Option<GoogleSignIn> makeSignIn() {
    // The override comes before the platform check, so a test gets its own implementation on every
    // platform.
    if (const auto& impl = instance().implOverride) return some(GoogleSignIn{impl, configuration()});
    const ClientPlatform platform = ClientPlatform::current();
    if (platform.isStandalone()) {
        const auto& settings = GoogleSignInAPI::settings();
        SignInProvider provider{.authorizationEndpoint = settings.authorizationEndpoint,
                                .tokenEndpoint = settings.tokenEndpoint,
                                .clientSecret = settings.webClientSecret};
        return some(
            GoogleSignIn{std::make_shared<GoogleSignInImplStandalone>(provider, configuration()), configuration()});
    }
    if (platform.isGooglePlay() || platform.isIOS()) return GoogleSignInMobile::create(configuration());
    return None;
}

// Runs once for each sign-in made. The page holds its own copy of signIn, as it is registered
// under a tracker that is never disposed.
void registerConsolePage(const GoogleSignIn& signIn) {
    (void)DConsole::instance().registrarOnShow(
        NeverDisposeDisposableTracker::instance(), "Google Sign-In", [signIn](DConsole&, DConsoleRegistrar& registrar) {
            registrar.register_("Sign In", [signIn] {
                // The user's text form leaves out its tokens.
                return signIn.vrkSignIn().map([](const SignInResult& result) {
                    return result.fold([](GoogleSignInStatusCode code) { return toText(code); },
                                       [](const GoogleSignInUser& user) { return user.ToString(); });
                });
            });
            registrar.register_("Sign Out", [signIn] { signIn.impl->SignOut(); });
            registrar.register_("Disconnect", [signIn] { signIn.impl->Disconnect(); });
        });
}

// Paired with logCompleted. A failed silent try followed by a successful interactive one gives two
// pairs: first isSilent true and signedIn false, then the reverse, both with the same manual.
void logStarted(IGameAnalytics& analytics, bool silent, bool manual) {
    analytics.logEvent(GameEvent::GoogleSignInStarted{.isSilent = silent, .manual = manual});
}

void logCompleted(IGameAnalytics& analytics, bool signedIn, bool silent, bool manual) {
    analytics.logEvent(GameEvent::GoogleSignInCompleted{.signedIn = signedIn, .isSilent = silent, .manual = manual});
}

Future<SignInResult> interactive(const GoogleSignIn& signIn, const GoogleSignInSpinnerTemplate& spinnerTemplate,
                                 IDisposableTracker& tracker, IGameAnalytics* analytics, bool manual) {
    const Handle<GoogleSignInSpinner> spinner = spinnerTemplate.instantiate();
    logStarted(*analytics, false, manual);
    // A click becomes an ordinary Canceled failure, so it passes through the same cleanup and
    // logging as a platform error.
    const Future<SignInResult> canceled =
        ObservableOps::toFuture(UIExts::uiClick(spinner->cancelButton()), tracker, SignInResult(Canceled));
    // The platform's own sign-in goes on after a cancel; its result is then ignored.
    const std::array attempts{signIn.vrkSignIn(), canceled};
    return Futures::firstOf(attempts).map([spinner, analytics, manual](const SignInResult& outcome) {
        // The spinner may already be gone, for example with its scene. Destroying the node removes
        // the whole spinner, not just this component.
        if (spinner.exists()) destroy(Handle<Object>(&spinner->node()));
        if (outcome.isLeft()) log().debug(format("Google sign in failed: {0}", outcome.unsafeGetLeft()));
        logCompleted(*analytics, outcome.isRight(), false, manual);
        return outcome;
    });
}

} // namespace

GoogleSignInSettings& GoogleSignInAPI::settings() {
    // Only the client id can come from the command line; the other values stay empty until set
    // through the returned reference.
    static GoogleSignInSettings settings = [] {
        GoogleSignInSettings fromCommandLine;
        if (const auto clientId = GlobalSession::getCommandLineArgument(ARGUMENT_GOOGLE_SIGN_IN_CLIENT_ID))
            fromCommandLine.clientId = clientId.get();
        return fromCommandLine;
    }();
    return settings;
}

const Option<GoogleSignIn>& GoogleSignInAPI::initGoogleSignIn() {
    Instance& state = instance();
    if (!state.made) {
        // Set whatever makeSignIn gives, so a platform without a sign-in is asked only once.
        state.made = true;
        state.signIn = makeSignIn();
        if (state.signIn) registerConsolePage(state.signIn.get());
    }
    return state.signIn;
}

void GoogleSignInAPI::resetForTests(std::shared_ptr<phone::ISignInImpl> impl) {
    // Replacing the whole record clears made and signIn together; with a null impl the platform
    // decides again.
    instance() = Instance{.implOverride = std::move(impl)};
}

GoogleInitializerData GoogleSignInAPI::toInitializerData(const GoogleSignInUser& user) {
    log().debug(
        format("Google sign-in user: [ email: {0}, id: {1}, displayName: {2}, givenName: {3}, familyName: {4} ]",
               user.Email, user.UserId, user.DisplayName, user.GivenName, user.FamilyName));
    // Trimmed before both tests, so spaces alone count as empty and " Google User " gives no
    // username.
    const std::string name(utf8::trim(user.DisplayName));
    const bool named = !name.empty() && Extensions::StringExts::toLowerAscii(name) != "google user";
    return {.token = {user.IdToken}, .username = named ? some(name) : None};
}

Option<Future<Outcome>> GoogleSignInAPI::signInWithGoogle(const GoogleSignInSpinnerTemplate& spinnerTemplate,
                                                          IDisposableTracker& tracker, IGameAnalytics& analytics,
                                                          bool manual, bool onlySilentSignIn) {
    const Option<GoogleSignIn>& maybeSignIn = initGoogleSignIn();
    if (!maybeSignIn) return None;
    // A copy for the callbacks, which may run after resetForTests has replaced the one referred
    // to.
    const GoogleSignIn signIn = maybeSignIn.get();
    // The sink lives for the process; the tracker belongs to the caller's scene and outlives the spinner.
    IGameAnalytics* const sink = &analytics;
    // Pointers, because the [=] below would try to copy the object behind a captured reference.
    IDisposableTracker* const scene = &tracker;
    try {
        log().debug("Trying silent google sign in.");
        logStarted(analytics, true, manual);
        const Future<SignInResult> silent = signIn.vrkSignInSilently();
        const auto afterSilent = [=](const SignInResult& result) -> Future<SignInResult> {
            // This runs when the silent result arrives, possibly after the outer try has been
            // left, so it catches for itself and turns a throw into Error.
            try {
                logCompleted(*sink, result.isRight(), true, manual);
                if (onlySilentSignIn || result.isRight()) return Future<>::successful(result);
                log().debug(
                    format("Silent google sign in failed due to {0}, trying normal one.", result.unsafeGetLeft()));
                return interactive(signIn, spinnerTemplate, *scene, sink, manual);
            } catch (...) {
                log().error(std::current_exception());
                return Future<>::successful(SignInResult(Error));
            }
        };
        return some(silent.flatMap(afterSilent).map([](const SignInResult& result) {
            return result.isLeft() ? Outcome(result.unsafeGetLeft())
                                   : Outcome(toInitializerData(result.unsafeGetRight()));
        }));
    } catch (...) {
        log().error(std::current_exception());
        return None;
    }
}

SteamAPIFactory& SteamAPIFactory::instance() {
    static SteamAPIFactory factory;
    return factory;
}

Option<Future<Either<std::string, SteamInitializerData>>> SteamAPIFactory::initializerData() const {
    using Result = Either<std::string, SteamInitializerData>;
    if (!api) return None;
    // The client is there but failed to start: its error text comes back in a finished future,
    // while None means there is no client.
    if (api.get().isLeft()) return some(Future<>::successful(Result(api.get().unsafeGetLeft())));
    const std::shared_ptr<ISteamAPI> steam = api.get().unsafeGetRight();
    // Capturing steam keeps the client alive until the ticket arrives, and the user name is read
    // only then.
    return some(steam->getEncryptedAppTicket().map([steam](const Either<std::string, SteamSignInTicket>& ticket) {
        return ticket.isLeft() ? Result(ticket.unsafeGetLeft())
                               : Result(SteamInitializerData{ticket.unsafeGetRight(), steam->username()});
    }));
}

} // namespace online
