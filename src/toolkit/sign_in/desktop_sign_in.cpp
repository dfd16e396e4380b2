/*
 * Signs a user in with the OAuth code flow: a listener on a loopback port waits while the system's
 * browser shows the provider's page, the redirect brings a code, and the code is traded for an id
 * token. Each `SignIn` makes an `Attempt`, whose progress object is shared with the caller and
 * polled there. Listener threads check a request and queue the next step for the main thread,
 * which alone changes the attempt. The first outcome to clear `Pending` stands, whatever comes
 * later.
 */
#include "toolkit/sign_in/desktop_sign_in.h"

#include "core/json/config.h"
#include "core/values/guid.h"
#include "platform/engine/system/application.h"
#include "platform/net/loopback_server.h"
#include "reactive/log/loggers.h"
#include "reactive/threads/on_main_thread.h"
#include "toolkit/web/web_request.h"

namespace vrk {
namespace {

using net::LoopbackServer;
using Status = GoogleSignInStatusCode;

// Built anew at each call, so it follows whatever `Log::d()` gives at that moment.
ScopedLog log() { return ScopedLogExts::withScope(Log::d(), "GoogleSignInImplStandalone"); }

void logDebug(const std::string& text) {
    if (log().isDebug()) log().debug(text);
}

} // namespace

/// One visit to the browser. Only `answer` runs on the listener's threads; all else is the main thread's.
class GoogleSignInImplStandalone::Attempt : public std::enable_shared_from_this<Attempt> {
public:
    Attempt(SignInProvider provider, std::string clientId)
        : provider_(std::move(provider)), clientId_(std::move(clientId)) {}
    // Callers may still hold the progress object, so an attempt dropped midway has to end it or
    // they would poll forever. After a finished attempt this changes nothing.
    ~Attempt() { finish(Status::Canceled); }

    // A failure here ends the progress before it is returned, so the caller may get one that is no
    // longer pending. `listen` must come first because the address sent to the provider contains
    // the port it found.
    phone::SignInFuture start() {
        logDebug("Starting google sign in");
        if (!listen()) {
            failWith("No local port is free for the sign-in redirect");
        } else if (!Application::openURL(authorizationUrl())) {
            failWith("Could not open the sign-in page");
        }
        return progress_;
    }

private:
    bool listen() {
        // The attempt owns the listener, so a strong pointer here would be a cycle that keeps both
        // alive. The state is copied so that listener threads need not read the attempt's members.
        const auto handler = [self = weak_from_this(), state = state_](const LoopbackServer::Request& request) {
            return answer(request, state, self);
        };
        // Both ends are tried, and a first port above the last gives no try at all. Only
        // `InvalidOperationException` moves on to the next port; any other exception leaves
        // `start`.
        for (int port = provider_.firstPort; port <= provider_.lastPort; ++port) {
            try {
                listener_ = std::make_unique<LoopbackServer>(handler, LoopbackServer::Options{.port = port});
                // Kept as a string because the token request must repeat the same redirect address
                // after the listener has gone.
                redirect_ = listener_->url();
                return true;
            } catch (const InvalidOperationException&) { // in use
            }
        }
        return false;
    }

    std::string authorizationUrl() const {
        return provider_.authorizationEndpoint + '?' +
               net::encodeForm({{"scope", "email profile"},
                                {"response_type", "code"},
                                {"redirect_uri", redirect_},
                                {"client_id", clientId_},
                                {"state", state_}});
    }

    // Static, so that it can't touch the attempt from a listener thread. `self` is passed on
    // unlocked: locking it here could make this thread the last owner and run the destructor on
    // it.
    static LoopbackServer::Reply answer(const LoopbackServer::Request& request, const std::string& state,
                                        const std::weak_ptr<Attempt>& self) {
        // The outer lambda is used only within this call and may capture by reference; the inner
        // one runs later and so copies `self` and `step`.
        const auto onMain = [&](auto step) {
            OnMainThread::run([self, step] {
                // Only the first answer counts; the listener goes with it.
                if (const auto attempt = self.lock(); attempt && attempt->listener_) step(*attempt);
            });
        };
        try {
            // Browsers ask for this icon by themselves, so it must not end the attempt.
            if (request.path == "/favicon.ico") {
                logDebug("ignoring favicon request");
                return {.status = 404};
            }
            // The query holds the code, so it stays out of the log.
            logDebug(format("Handling request: {0}", request.path));
            // Any web page or local program can reach this port, but only the provider was told the state.
            if (!request.parameter("state").exists(state)) return {.status = 400};

            // A missing code and an empty one are treated alike. The state has already matched, so
            // this is the provider's answer, for example after the user declined, and it ends the
            // attempt.
            const std::string code = request.parameter("code").getOrElse("");
            if (code.empty()) {
                onMain([path = request.path](Attempt& attempt) {
                    attempt.failWith(format("no code for request: {0}", path), Status::InvalidAccount);
                });
                return {.status = 400};
            }
            logDebug("Received the code");
            onMain([code](Attempt& attempt) { attempt.requestToken(code); });
            // The page is answered without waiting for the token exchange, which can still fail
            // afterwards.
            return {.body = "You can close this page now."};
        } catch (...) {
            log().error("Error while running google sign-in", std::current_exception());
            onMain([](Attempt& attempt) { attempt.finish(Status::Error); });
            return {.status = 500};
        }
    }

    // Dropping the listener first makes any answer still queued for the main thread a no-op, so
    // one attempt asks for one token at most. `Pending` stays true until the exchange ends.
    void requestToken(const std::string& code) {
        logDebug("code received, stopping http server");
        listener_.reset();
        logDebug("Requesting the token with code, client_id, client_secret, redirect_uri and grant_type");
        const auto request =
            net::HttpRequest::postForm(provider_.tokenEndpoint, {{"code", code},
                                                                 {"client_id", clientId_},
                                                                 {"client_secret", provider_.clientSecret},
                                                                 {"redirect_uri", redirect_},
                                                                 {"grant_type", "authorization_code"}});
        // The weak pointer lets a new sign-in or the owner's destruction drop the attempt during
        // the request; a late reply is then ignored, the progress having already ended as
        // `Canceled`.
        ASync::toFuture(request, AcceptedResponseCodes::any20X())
            .onComplete([self = weak_from_this()](const auto& outcome) {
                const auto attempt = self.lock();
                if (!attempt) return;
                if (outcome.isRight()) return attempt->readToken(outcome.unsafeGetRight().body);
                attempt->failWith(format("Failed to do google sign-in oauth request: {0}", outcome.unsafeGetLeft()));
            });
    }

    // Unreadable JSON, a missing `id_token` and an empty one all lead to the same empty string and
    // the same failure.
    void readToken(const std::string& response) {
        logDebug("Received the token response");
        const std::string token = Config::parseJson(response).getOrElse({}).optString("id_token").getOrElse("");
        if (token.empty()) return failWith("The sign-in token response has no id_token");
        // Only the token comes from the response; the address and names are fixed placeholders.
        // The result is filled in before `finish` clears `Pending`, which tells pollers that they
        // may read it.
        progress_->Result = {.Email = provider_.placeholderEmail,
                             .IdToken = token,
                             .DisplayName = "Google User",
                             .GivenName = "Google",
                             .FamilyName = "User"};
        finish(Status::Success);
        logDebug(format("Values set. Result={0}, Status={1}, Pending={2}", progress_->Result, progress_->Status,
                        progress_->Pending));
    }

    void failWith(const std::string& message, Status status = Status::Error) {
        log().error(message);
        finish(status);
    }

    // May be called repeatedly: after `Success`, the destructor's `Canceled` finds `Pending`
    // already false and leaves the status alone.
    void finish(Status status) {
        listener_.reset();
        if (std::exchange(progress_->Pending, false)) progress_->Status = status;
    }

    SignInProvider provider_;
    std::string clientId_;
    // New for each attempt, so a redirect meant for an earlier one gets a 400.
    std::string state_ = Guid::NewGuid().ToString();
    std::string redirect_;
    std::shared_ptr<phone::SignInProgress> progress_ =
        std::make_shared<phone::SignInProgress>(phone::SignInProgress{.Pending = true});
    // Also the mark that an answer is still awaited: null before `listen` succeeds and again after
    // the first accepted answer or any `finish`.
    std::unique_ptr<LoopbackServer> listener_;
};

GoogleSignInImplStandalone::GoogleSignInImplStandalone(SignInProvider provider, GoogleSignInConfiguration configuration)
    : provider_(std::move(provider)), configuration_(std::move(configuration)) {}

GoogleSignInImplStandalone::~GoogleSignInImplStandalone() = default;

// Assigning drops the previous attempt, which ends as `Canceled` and gives up its port before the
// new one listens. The attempt must already be in a `shared_ptr` when `start` runs, or
// `weak_from_this` would give an empty pointer.
phone::SignInFuture GoogleSignInImplStandalone::SignIn() {
    attempt_ = std::make_shared<Attempt>(provider_, configuration_.WebClientId);
    return attempt_->start();
}

// Leaves `attempt_` alone, so a browser sign-in under way goes on.
phone::SignInFuture GoogleSignInImplStandalone::SignInSilently() {
    return std::make_shared<phone::SignInProgress>(phone::SignInProgress{.Status = Status::Error});
}

void GoogleSignInImplStandalone::SignOut() { log().error("SignOut is not implemented"); }

void GoogleSignInImplStandalone::Disconnect() { log().error("Disconnect is not implemented"); }

} // namespace vrk
