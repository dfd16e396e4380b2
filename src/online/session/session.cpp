/*
 * Takes a sign-in from request to kept session in three nested steps. `signIn` joins a running
 * login or starts one, `nextSignInStep` answers from `loggedIn_` or fills in the request, and
 * `loginToServer` posts it and turns the reply into a `LoginOutcome`. Control then returns to the
 * continuation in `signIn`, which stores the token and replaces `loggedIn_`. Both continuations
 * hold `self_` instead of `this`, because a reply can arrive after the destructor has run.
 */
#include "online/session/session.h"

#include "platform/engine/system/application.h"

namespace online {

ClientVersion& Session::gameVersion() {
    // Read from the product on the first call only; later assignments through the returned
    // reference change what following logins send.
    static ClientVersion version{Application::product().version};
    return version;
}

Session::Session(std::shared_ptr<ServerAPI> serverApi, GameInit& gameInit,
                 std::shared_ptr<ILoginTokenStore> loginTokenStore)
    : serverApi_(std::move(serverApi)),
      gameInit_(&gameInit),
      loginTokenStore_(std::move(loginTokenStore)),
      log_(ScopedLogExts::withScope(Log::d(), "Session")) {}

// Clears the shared pointer before disposing, so a continuation that runs during or after
// `Dispose` finds null and leaves the members alone.
Session::~Session() {
    *self_ = nullptr;
    if (loggedIn_) loggedIn_->Dispose();
}

Future<LoginOutcome> Session::signIn(Handle<GameConfigAsset> gameConfig, Option<SteamSignInTicket> steamId,
                                     Option<GoogleIdToken> googleId) {
    // One login at a time: a second one could make a second account and leave the first session running.
    if (inFlight_) return inFlight_.get();
    const std::shared_ptr<Session*> self = self_;
    const Future<LoginOutcome> login =
        nextSignInStep(gameConfig, std::move(steamId), std::move(googleId)).map([self](const LoginOutcome& outcome) {
            Session* const session = *self;
            if (!session) return outcome;
            session->inFlight_ = None;
            if (outcome.isC()) {
                const LoggedInSessionPtr& fresh = outcome.unsafeGetC();
                session->loginTokenStore_->set(session->serverKey(), fresh->loginToken());
                // `nextSignInStep` may hand back the session already kept, so only a different one
                // is disposed; otherwise a repeated sign-in would end the very session it returns.
                if (session->loggedIn_ && session->loggedIn_ != fresh) session->loggedIn_->Dispose();
                session->loggedIn_ = fresh;
            }
            return outcome;
        });
    // A login that is complete by now has already run the callback above. Keeping it would leave
    // `inFlight_` set with nothing to clear it, and later calls would get that old outcome.
    if (!login.isCompleted()) inFlight_ = some(login);
    return login;
}

Future<LoginOutcome> Session::nextSignInStep(Handle<GameConfigAsset> gameConfig, Option<SteamSignInTicket> steamId,
                                             Option<GoogleIdToken> googleId) {
    if (loggedIn_) return Future<LoginOutcome>::successful(LoginOutcome(loggedIn_));
    LoginRequest request{.gameVersion = gameVersion(), .clientPlatform = ClientPlatform::current()};
    if (ClientPlatform::current().isSteam() && steamId) {
        // On Steam a ticket travels alone: the stored token is not read and a Google token is left
        // out.
        request.steamSignIn = std::move(steamId);
    } else {
        // With none of the three the server decides what the request means.
        request.serverLoginToken = loginTokenStore_->get(serverKey());
        request.steamSignIn = std::move(steamId);
        request.googleSignIn = std::move(googleId);
    }
    return loginToServer(request, gameConfig);
}

Future<LoginOutcome> Session::loginToServer(const LoginRequest& request, Handle<GameConfigAsset> gameConfig) {
    const std::shared_ptr<Session*> self = self_;
    const std::shared_ptr<ServerAPI> api = serverApi_;
    return login(*api, request).map([self, api, gameConfig](const LoginResponse& response) -> LoginOutcome {
        if (response.isA()) return LoginOutcome(response.unsafeGetA());
        if (response.isB()) return LoginOutcome(response.unsafeGetB());
        Session* const session = *self;
        if (!session) return LoginOutcome(ServerAPI::RequestError{std::string("The session was replaced")});
        const LoginResult& result = response.unsafeGetC();
        result.newState->inboxMessages().addAll({result.inboxMessages.begin(), result.inboxMessages.end()});
        return LoginOutcome(LoggedInSession::create({
            .globalSession = session,
            .userId = result.userId,
            .loginToken = result.loginToken,
            .serverApi = std::make_shared<ConnectedServerAPI>(
                api, ConnectedServerAPI::SessionToken{result.sessionToken}, gameVersion()),
            .gameState = result.newState,
            .serverGameConfig = result.serverGameConfig,
            .gameConfig = gameConfig,
            .serverStoredData = result.serverStoredData,
            .creditedMatchReports = result.creditedMatchReports,
        }));
    });
}

void Session::signOut() {
    log_.info(format("{0}. Current session exists: {1}", "signOut", loggedIn_ ? "True" : "False"));
    if (loggedIn_) loggedIn_->Dispose();
    // Without this, `nextSignInStep` would hand the disposed session to the next sign-in instead
    // of asking the server.
    loggedIn_ = nullptr;
}

void Session::forget() {
    log_.info("forget");
    signOut();
    loginTokenStore_->remove(serverKey());
}

} // namespace online
