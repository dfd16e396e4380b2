/*
 * Hands out queued outcomes from the front; an empty queue gives a finished `ApiNotConnected`, so
 * pollers never wait on it.
 */
#include "platform/phone/sign_in.h"

namespace phone {

SignInFuture ScriptedSignIn::SignIn() {
    if (outcomes.empty())
        return std::make_shared<SignInProgress>(SignInProgress{.Status = GoogleSignInStatusCode::ApiNotConnected});
    SignInFuture next = std::move(outcomes.front());
    outcomes.pop_front();
    return next;
}

} // namespace phone
