/*
 * Turns the progress objects that a sign-in implementation hands out into futures. `start` calls
 * the chosen operation, and a check run every frame completes the future once `Pending` clears.
 * The platform's implementation sits in one shared slot, from which `create` builds its
 * `GoogleSignIn`.
 */
#include "toolkit/sign_in/sign_in.h"

#include "reactive/log/log.h"
#include "toolkit/async/async.h"

namespace vrk {
namespace {

Future<SignInResult> start(const std::shared_ptr<phone::ISignInImpl>& impl,
                           phone::SignInFuture (phone::ISignInImpl::*operation)()) {
    // Covers the operation and the first poll, so callers get a completed future instead of an
    // exception.
    try {
        // The implementation must outlive the sign-in, even if its owner does not.
        return toVrkFuture(std::invoke(operation, impl)).map([impl](const SignInResult& result) { return result; });
    } catch (...) {
        Log::d().error(std::current_exception());
        return Future<>::successful(SignInResult(GoogleSignInStatusCode::InternalError));
    }
}

} // namespace

Future<SignInResult> toVrkFuture(phone::SignInFuture signIn) {
    return Future<SignInResult>::async([&](const Promise<SignInResult>& promise) {
        ASync::EveryFrame([signIn, promise] {
            if (signIn->Pending) return true;
            using enum GoogleSignInStatusCode;
            // A cached success counts as a success; any other status, such as `Canceled`, becomes
            // the failure value.
            const bool succeeded = signIn->Status == Success || signIn->Status == SuccessCached;
            promise.complete(succeeded ? SignInResult(signIn->Result) : SignInResult(signIn->Status));
            return false;
        });
    });
}

Future<SignInResult> GoogleSignIn::vrkSignIn() const { return start(impl, &phone::ISignInImpl::SignIn); }

Future<SignInResult> GoogleSignIn::vrkSignInSilently() const {
    return start(impl, &phone::ISignInImpl::SignInSilently);
}

// Returned by reference so that it can be assigned; null until then. A `GoogleSignIn` copies the
// pointer, so a later assignment doesn't affect those already made.
std::shared_ptr<phone::ISignInImpl>& GoogleSignInMobile::platformImplementation() {
    static std::shared_ptr<phone::ISignInImpl> implementation;
    return implementation;
}

Option<GoogleSignIn> GoogleSignInMobile::create(GoogleSignInConfiguration configuration) {
    const auto& implementation = platformImplementation();
    if (!implementation) return None;
    return some(GoogleSignIn{implementation, std::move(configuration)});
}

} // namespace vrk
