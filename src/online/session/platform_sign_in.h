#pragma once

#include "game/analytics/game_analytics.h"
#include "online/records/login/login_request.h"
#include "platform/engine/scene/component.h"
#include "toolkit/references/tag_template.h"
#include "toolkit/sign_in/sign_in.h"

// The two outside sign-ins whose results the login takes: the phone platform's account and the desktop game store.

namespace online {

/// What the platform-account sign-in yields.
struct GoogleInitializerData {
    LoginRequest::GoogleIdToken token;
    /// Trimmed; absent when empty or "google user" in any case.
    Option<std::string> username;
    QEL_RECORD(GoogleInitializerData, token, username)
};

/// The spinner shown while the interactive sign-in runs; its button cancels the wait.
class GoogleSignInSpinner final : public SceneComponent {
public:
    Handle<SceneNode> cancelButton_;
    QEL_FIELDS(storedAs(cancelButton_, "_cancelButton"))

    Handle<SceneNode> cancelButton() const { return cancelButton_; }
};
using GoogleSignInSpinnerTemplate = TagTemplate<GoogleSignInSpinner>;

/// Deployment values, set before the first sign-in; none is built in.
struct GoogleSignInSettings {
    /// The game's web client id at the sign-in provider.
    std::string clientId;
    /// The provider's client secret, which the desktop sign-in uses.
    std::string webClientSecret;
    /// Where the desktop sign-in sends the player and trades the code; empty for none.
    std::string authorizationEndpoint, tokenEndpoint;
};

namespace GoogleSignInAPI {

using Outcome = Either<GoogleSignInStatusCode, GoogleInitializerData>;

GoogleSignInSettings& settings();

/// The process's sign-in, made at the first call: none on a platform without one.
const Option<GoogleSignIn>& initGoogleSignIn();
/// For tests: the next `initGoogleSignIn` makes it afresh, over `impl` when one is given.
void resetForTests(std::shared_ptr<phone::ISignInImpl> impl = nullptr);

/// Silently first; then, unless `onlySilentSignIn`, interactively with `spinnerTemplate` shown until the outcome or a
/// click of its cancel button. None when this platform has no sign-in or starting it threw.
Option<Future<Outcome>> signInWithGoogle(const GoogleSignInSpinnerTemplate& spinnerTemplate,
                                         IDisposableTracker& tracker, IGameAnalytics& analytics, bool manual,
                                         bool onlySilentSignIn);

/// The data of a signed-in user, logging who it is (never the token).
GoogleInitializerData toInitializerData(const GoogleSignInUser& user);

} // namespace GoogleSignInAPI

struct SteamAppId {
    std::uint32_t id = 0;
    QEL_RECORD(SteamAppId, id)
};

struct SteamClientId {
    std::uint64_t id = 0;
    QEL_RECORD(SteamClientId, id)
};

struct SteamGameLanguage {
    std::string language;
    QEL_RECORD(SteamGameLanguage, language)
    const std::string& asString() const { return language; }
};

/// What the first scene gathers on the desktop build.
struct SteamInitializerData {
    SteamSignInTicket ticket;
    std::string username;
    QEL_RECORD(SteamInitializerData, ticket, username)
};

/// The desktop game store's client.
class ISteamAPI {
public:
    virtual ~ISteamAPI() = default;

    /// The store user's display name.
    virtual std::string username() const = 0;
    virtual Future<Either<std::string, SteamSignInTicket>> getEncryptedAppTicket() = 0;
};

/// Holds the store's client when the build has one: this build has none unless a test or a port sets it.
class SteamAPIFactory {
public:
    using Api = Either<std::string, std::shared_ptr<ISteamAPI>>;

    static SteamAPIFactory& instance();

    Option<Api> api;

    /// The ticket paired with the user name; an error text when the client failed to start or gave no ticket.
    Option<Future<Either<std::string, SteamInitializerData>>> initializerData() const;
};

} // namespace online
