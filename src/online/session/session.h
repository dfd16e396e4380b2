#pragma once

#include "game/entry/game_init.h"
#include "online/api/login.h"
#include "online/session/logged_in_session.h"
#include "online/session/login_token_store.h"

namespace online {

/// A login's outcome: A the request failed, B the client is too old, C the logged-in session.
using LoginOutcome = OneOf<ServerAPI::RequestError, VersionMismatch, LoggedInSessionPtr>;

/// The process's one sign-in to a game server: builds the login request from what the client knows, keeps the
/// logged-in session and stores the login token that the server hands out. Main thread only.
class Session {
public:
    /// The client version that every login and request names; set by the program's start-up.
    static ClientVersion& gameVersion();

    /// `gameInit` outlives the session.
    Session(std::shared_ptr<ServerAPI> serverApi, GameInit& gameInit,
            std::shared_ptr<ILoginTokenStore> loginTokenStore);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    GameInit& gameInit() const { return *gameInit_; }
    IGameAnalytics& analytics() const { return *gameInit_->analytics(); }
    const std::shared_ptr<ServerAPI>& serverApi() const { return serverApi_; }
    ILoginTokenStore& loginTokenStore() const { return *loginTokenStore_; }
    const LoggedInSessionPtr& loggedIn() const { return loggedIn_; }
    /// This server's slot in the token store.
    LoginTokenDictKey serverKey() const { return {serverApi_->serverUrl().tokenKey()}; }
    bool hasLoginToken() const { return loginTokenStore_->get(serverKey()).isSome(); }

    /// The kept session at once; else the login in flight, if any (nothing more is posted); else a new login. A
    /// completed one stores its token and becomes `loggedIn` before any caller's callback runs.
    Future<LoginOutcome> signIn(Handle<GameConfigAsset> gameConfig, Option<SteamSignInTicket> steamId,
                                Option<GoogleIdToken> googleId);
    Future<LoginOutcome> nextSignInStep(Handle<GameConfigAsset> gameConfig, Option<SteamSignInTicket> steamId,
                                        Option<GoogleIdToken> googleId);
    Future<LoginOutcome> loginToServer(const LoginRequest& request, Handle<GameConfigAsset> gameConfig);
    /// Disposes and forgets the logged-in session; the stored token stays.
    void signOut();
    /// Signs out and removes this server's stored token; other servers' stay.
    void forget();

    bool loginInFlight() const { return inFlight_.isSome(); }

private:
    std::shared_ptr<ServerAPI> serverApi_;
    GameInit* gameInit_;
    std::shared_ptr<ILoginTokenStore> loginTokenStore_;
    ScopedLog log_;
    LoggedInSessionPtr loggedIn_;
    Option<Future<LoginOutcome>> inFlight_;
    /// Tells late replies that this session is gone.
    std::shared_ptr<Session*> self_ = std::make_shared<Session*>(this);
};

} // namespace online
