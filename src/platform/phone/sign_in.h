#pragma once

#include <deque>
#include <memory>

#include "core/base.h"

/// Signing in with the phone platform's account.
namespace phone {

using namespace qel::lib;

struct GoogleSignInConfiguration {
    /// The application's id at the provider.
    std::string WebClientId;
};

struct GoogleSignInUser {
    std::string AuthCode, Email, IdToken, DisplayName, GivenName, FamilyName, UserId, ImageUrl;

    /// Without `IdToken` and `AuthCode`, which are secrets.
    std::string ToString() const { return format("GoogleSignInUser({0}, {1})", DisplayName, Email); }
};

enum class GoogleSignInStatusCode {
    SuccessCached = -1,
    Success,
    ApiNotConnected,
    Canceled,
    Interrupted,
    InvalidAccount,
    Timeout,
    DeveloperError,
    InternalError,
    NetworkError,
    Error
};
QEL_ENUM_NAMES(GoogleSignInStatusCode, SuccessCached, Success, ApiNotConnected, Canceled, Interrupted, InvalidAccount,
               Timeout, DeveloperError, InternalError, NetworkError, Error)

/// A sign-in under way, to be polled on the main thread.
struct SignInProgress {
    bool Pending = false;
    GoogleSignInStatusCode Status = GoogleSignInStatusCode::Error;
    GoogleSignInUser Result;
};
using SignInFuture = std::shared_ptr<const SignInProgress>;

class ISignInImpl {
public:
    virtual ~ISignInImpl() = default;

    virtual SignInFuture SignIn() = 0;
    virtual SignInFuture SignInSilently() = 0;
    virtual void EnableDebugLogging(bool flag) = 0;
    virtual void SignOut() = 0;
    virtual void Disconnect() = 0;
};

/// Stands in for the phone's own sign-in: it gives the scripted outcomes in turn, and then has no connection.
class ScriptedSignIn final : public ISignInImpl {
public:
    std::deque<SignInFuture> outcomes;

    SignInFuture SignIn() override;
    SignInFuture SignInSilently() override { return SignIn(); }
    void EnableDebugLogging(bool) override {}
    void SignOut() override { outcomes.clear(); }
    void Disconnect() override { SignOut(); }
};

} // namespace phone
