/*
 * Runs the desktop sign-in end to end over loopback HTTP, with a scripted provider at one end and
 * the test in place of the browser. Starting a sign-in opens a link, which the fixture keeps;
 * visiting it yields the address where the sign-in's own listener waits. A test adds a code to
 * that address and visits it, and the sign-in then trades the code for a token at the provider.
 * Waiting goes through `await`, which steps frames meanwhile.
 */
#include "toolkit/sign_in/desktop_sign_in.h"

#include <chrono>
#include <thread>

#include "platform/engine/system/application.h"
#include "platform/net/loopback_server.h"
#include "toolkit/support/toolkit_test.h"
#include "toolkit/web/web_request.h"

namespace vrk {
namespace {

using net::LoopbackServer;
using testing::ElementsAre;
using testing::HasSubstr;
using Status = GoogleSignInStatusCode;

/// A provider on loopback, and a browser that the test steers.
class DesktopSignIn : public ToolkitTest {
protected:
    // Overwrites the endpoints and the secret but keeps the ports a test passes in. The link must
    // be open by the time this returns, since `redirect` reads `page_` without waiting.
    Future<SignInResult> start(SignInProvider settings = {}) {
        settings.authorizationEndpoint = provider_.url("/authorize");
        settings.tokenEndpoint = provider_.url("/token");
        settings.clientSecret = "hush";
        Application::setLinkOpener([this](const std::string& url) { page_ = url; });
        return GoogleSignIn{std::make_shared<GoogleSignInImplStandalone>(settings, GoogleSignInConfiguration{"app"})}
            .vrkSignIn();
    }

    template <class A>
    A await(const Future<A>& future) {
        // The step follows each sleep, so a future that is already complete costs no frame. One
        // that stays open is given up after 10,000 rounds, at least ten seconds.
        for (int i = 0; i < 10'000 && !future.isCompleted(); ++i, step())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return future.value().get();
    }

    /// The status and the text of a page; 0 when nothing listens there.
    std::pair<int, std::string> visit(const std::string& url) {
        const auto page =
            await(ASync::toFuture(net::HttpRequest::get(url), AcceptedResponseCodes({200, 400, 404}))).getOrElse({});
        return {page.responseCode, page.body};
    }

    /// Where the provider sends the browser back to, with the state but no code yet.
    std::string redirect() { return visit(page_).second; }

    static LoopbackServer::Reply provide(const LoopbackServer::Request& request) {
        const auto field = [&](const char* name) { return request.parameter(name).getOrElse(""); };
        // The address comes back as plain text, not as an HTTP redirect, so that a test can alter
        // it before visiting it.
        if (request.path == "/authorize") return {.body = field("redirect_uri") + "?state=" + field("state")};
        if (field("client_secret") != "hush" || field("client_id") != "app") return {.status = 401};
        if (field("code") == "good code") return {.body = R"({"id_token": "the-token"})"};
        // "refused" fails by its status, "tokenless" is valid JSON without a token, and "garbled"
        // gets a 200 whose body is not JSON.
        return {.status = field("code") == "refused" ? 403 : 200,
                .body = field("code") == "tokenless" ? "{}" : "<html>"};
    }

private:
    LoopbackServer provider_{provide};
    std::string page_;
};

TEST_F(DesktopSignIn, RunsToItsEndAndIgnoresAForgedRedirect) {
    const auto signIn = start();
    const std::string back = redirect();
    // The cut keeps the slash before the question mark, so a file name can be appended directly.
    const std::string listener = back.substr(0, back.find('?'));
    EXPECT_EQ(visit(listener + "favicon.ico").first, 404);
    EXPECT_EQ(visit(listener + "?code=forged").first, 400);
    EXPECT_EQ(visit(listener + "?code=forged&state=guess").first, 400);
    EXPECT_FALSE(signIn.isCompleted());

    // The provider knows only "good code", so the listener has to decode the `%20` for the token
    // to arrive.
    EXPECT_EQ(visit(back + "&code=good%20code").second, "You can close this page now.");
    const GoogleSignInUser user = await(signIn).rightOrThrow();
    EXPECT_EQ(user.IdToken, "the-token");
    EXPECT_THAT(toText(user), testing::Not(HasSubstr("the-token")));
}

TEST_F(DesktopSignIn, EveryFailureEndsItAndClosesThePort) {
    const std::pair<std::string, Status> cases[] = {{"", Status::InvalidAccount},
                                                    {"refused", Status::Error},
                                                    {"tokenless", Status::Error},
                                                    {"garbled", Status::Error}};
    for (const auto& [code, status] : cases) {
        const auto signIn = start({.firstPort = 51215}); // apart from other tests, which could take the freed port
        const std::string back = redirect();
        visit(back + "&code=" + code);
        EXPECT_EQ(await(signIn).leftOrThrow(), status) << code;
        // One error for each failed sign-in, and the client secret is not in it.
        EXPECT_THAT(takeErrors(), ElementsAre(testing::Not(HasSubstr("hush"))));
        EXPECT_EQ(visit(back).first, 0);
    }
    // The range from 2 to 1 is empty. The failure arrives through the future like the others, not
    // as an exception from `start`.
    EXPECT_EQ(await(start({.firstPort = 2, .lastPort = 1})).leftOrThrow(), Status::Error);
    EXPECT_THAT(takeErrors(), ElementsAre(HasSubstr("No local port is free")));
}

TEST_F(DesktopSignIn, TheListenerTakesTheFirstFreePortAndASilentSignInEndsAsAnError) {
    // ports of this test alone, apart from the others'
    const LoopbackServer taken(provide, {.port = 51400});
    const auto signIn = start({.firstPort = 51400});
    const std::string back = redirect();
    EXPECT_THAT(back, HasSubstr(":51401/"));
    visit(back + "&code=");
    EXPECT_EQ(await(signIn).leftOrThrow(), Status::InvalidAccount);
    takeErrors();

    const GoogleSignIn desktop{
        std::make_shared<GoogleSignInImplStandalone>(SignInProvider{}, GoogleSignInConfiguration{"app"})};
    EXPECT_EQ(await(desktop.vrkSignInSilently()).leftOrThrow(), Status::Error);
    const auto cached = std::make_shared<phone::ScriptedSignIn>();
    // A cached success counts as a success, so the user comes out on the right side.
    cached->outcomes.push_back(std::make_shared<phone::SignInProgress>(
        phone::SignInProgress{.Status = Status::SuccessCached, .Result = {.UserId = "ada"}}));
    EXPECT_EQ(await(GoogleSignIn{cached}.vrkSignIn()).rightOrThrow().UserId, "ada");
}

} // namespace
} // namespace vrk
