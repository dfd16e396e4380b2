#pragma once

#include "toolkit/sign_in/sign_in.h"

namespace vrk {

/// Settings of the build. With no endpoints, nothing is sent anywhere and a sign-in ends with `Error`.
struct SignInProvider {
    std::string authorizationEndpoint;
    std::string tokenEndpoint;
    std::string clientSecret;
    std::string placeholderEmail = "player@example.com";
    /// The loopback ports that the redirect may come to.
    int firstPort = 49215;
    int lastPort = 65534;
};

/// Signs in through the system's browser, which the provider redirects to a listener on this machine.
class GoogleSignInImplStandalone final : public phone::ISignInImpl {
public:
    GoogleSignInImplStandalone(SignInProvider provider, GoogleSignInConfiguration configuration);
    /// Ends a sign-in that is under way as `Canceled`, as a new one does too.
    ~GoogleSignInImplStandalone() override;

    phone::SignInFuture SignIn() override;
    /// Always ends as `Error`.
    phone::SignInFuture SignInSilently() override;
    void EnableDebugLogging(bool) override {}
    void SignOut() override;
    void Disconnect() override;

private:
    class Attempt;

    SignInProvider provider_;
    GoogleSignInConfiguration configuration_;
    std::shared_ptr<Attempt> attempt_;
};

} // namespace vrk
