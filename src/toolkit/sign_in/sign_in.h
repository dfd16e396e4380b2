#pragma once

#include "platform/phone/sign_in.h"
#include "reactive/futures/future.h"
#include "toolkit/base.h"

namespace vrk {

using phone::GoogleSignInConfiguration;
using phone::GoogleSignInStatusCode;
using phone::GoogleSignInUser;
using SignInResult = Either<GoogleSignInStatusCode, GoogleSignInUser>;

/// Polls `signIn` once a frame, the first time inside the call.
Future<SignInResult> toVrkFuture(phone::SignInFuture signIn);

struct GoogleSignIn {
    std::shared_ptr<phone::ISignInImpl> impl;
    GoogleSignInConfiguration theConfiguration;

    /// An exception while starting is logged and gives `InternalError`.
    Future<SignInResult> vrkSignIn() const;
    Future<SignInResult> vrkSignInSilently() const;
};

namespace GoogleSignInMobile {
/// The phone's own account sign-in, which its runtime installs; empty where the phone offers none, as the stand-in
/// phone does.
std::shared_ptr<phone::ISignInImpl>& platformImplementation();
/// Over the phone's own sign-in; none when the phone has no account sign-in.
Option<GoogleSignIn> create(GoogleSignInConfiguration configuration);
} // namespace GoogleSignInMobile

} // namespace vrk
