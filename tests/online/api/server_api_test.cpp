/*
 * Posts requests through ServerAPI to an HTTPS server on the loopback address and checks what
 * comes back, what reached the server and what was logged. The fixture's server picks its answer
 * by the request path alone, or returns the text a test has put in reply, and records each request
 * with its arrival time. Those records are shared with the server's handler under one lock. Tests
 * that need other limits, another CA file or another port build a ServerAPI of their own from the
 * same helpers.
 */
#include "online/api/server_api.h"

#include <algorithm>
#include <future>
#include <ranges>

#include "online/support/online_test.h"
#include "platform/net/loopback_certificate.h"
#include "platform/net/loopback_server.h"
#include "platform/net/loopback_tls_server.h"

namespace online {
namespace {

using namespace std::chrono_literals;
using net::LoopbackServer;

// The order of the fields matters: the server's handler uses the lock, the records, the reply and
// the release, so these are built before the server and destroyed after it. The API comes last
// because it needs the server's port.
struct ServerAPITest : OnlineTest {
    // The lock is held for the whole answer, the wait of the silent path included. Until that wait
    // ends, other requests to this server get no answer, so a test must set the released promise
    // before it posts anything else here.
    LoopbackServer::Reply answer(const LoopbackServer::Request& request) {
        const std::scoped_lock hold(lock);
        // Recorded before the answer is chosen, so the counts further down include the current
        // request: the third request for busy-twice finds a count of 3, which is more than 2, and
        // is answered.
        seen.push_back(request);
        arrived.push_back(std::chrono::steady_clock::now());
        if (request.path == "/echo") return {.body = request.body, .contentType = "application/json"};
        // The target echoes what it gets, so a client that followed the redirect would end with a
        // good reply and a second entry among the recorded requests.
        if (request.path == "/redirect") return {.status = 302, .headers = {{"Location", "/echo"}}};
        if (request.path == "/failed")
            return {.status = 500,
                    .body = R"({"error":"bad-session-token","loginToken":"L0gin"})",
                    .headers = {{"X-Trace", "t1"}}};
        if (request.path == "/away") return {.status = 503};
        // The prefix has 8 characters, so "/status/204" answers with status 204 and no body.
        if (request.path.starts_with("/status/")) return {.status = std::stoi(request.path.substr(8))};
        // Busy for the first two requests, then answering; or busy for good, with a wait in seconds or as a date.
        if (request.path == "/busy-twice" &&
            std::ranges::count(seen, "/busy-twice", &LoopbackServer::Request::path) > 2)
            return {.body = R"("OK")"};
        if (request.path == "/busy-twice" || request.path == "/busy")
            return {.status = 503, .body = R"({"error":"busy"})", .headers = {{"Retry-After", "1"}}};
        if (request.path == "/busy-until")
            return {.status = 503, .headers = {{"Retry-After", "Wed, 21 Oct 2037 07:28:00 GMT"}}};
        // A wait of "-1", "soon" and so on, named by the path.
        if (request.path.starts_with("/busy-for/"))
            return {.status = 503, .headers = {{"Retry-After", request.path.substr(10)}}};
        // Busy with no wait at all the first time, then answering.
        if (request.path == "/busy-now-once")
            return std::ranges::count(seen, "/busy-now-once", &LoopbackServer::Request::path) > 1
                       ? LoopbackServer::Reply{.body = R"("OK")"}
                       : LoopbackServer::Reply{.status = 503, .headers = {{"Retry-After", "0"}}};
        if (request.path == "/silent") {
            // Until the test has seen its client give up, however long that takes; the limit only guards a hang.
            release.wait_for(1min);
            return {};
        }
        // Any other path gets the text the test has set, which is empty until then; the names
        // "ok", "big" and "reply" in the tests have no meaning of their own.
        return {.body = reply};
    }

    // Leaves every option but the CA file at its default, so a test can change the single limit it
    // is about.
    ServerAPI::Options trusting(std::string caFile) {
        ServerAPI::Options options;
        options.caFile = std::move(caFile);
        return options;
    }

    static ServerUrl urlOf(int port) { return {{{"127.0.0.1"}, {static_cast<std::uint16_t>(port)}}, false}; }

    // Unwraps two levels: the failed side of the result, and the log entry inside that error's
    // message. Either step throws when the other side is there, so a request that unexpectedly
    // succeeds fails the test.
    LogEntry failure(const Either<WebRequestError, std::string>& result) {
        return result.leftOrThrow().message.leftOrThrow();
    }

    net::LoopbackCertificate certificate;
    std::mutex lock;
    std::vector<LoopbackServer::Request> seen;
    /// When each of `seen` came.
    std::vector<std::chrono::steady_clock::time_point> arrived;
    std::string reply;
    std::promise<void> released;
    // A shared future can be waited on by more than one request. It is initialised from the
    // promise above it, so the two must stay in this order.
    std::shared_future<void> release = released.get_future().share();
    LoopbackServer server{[this](const auto& request) { return answer(request); },
                          {.certificateFile = certificate.file(), .privateKeyFile = certificate.file()}};
    ServerAPI api{urlOf(server.port()), trusting(certificate.file())};
};

TEST_F(ServerAPITest, PostsTheJsonAsItIsAndReadsAnObject) {
    EXPECT_EQ(api.routeUrl("login").url(), "https://127.0.0.1:" + std::to_string(server.port()) + "/login");
    // The server echoes the body, so the object read back is the one posted, and one round trip
    // covers both directions.
    const Config object = await(api.post("echo", R"({"sessionToken":"s","a":[1]})")).rightOrThrow();
    EXPECT_EQ(object.getString("sessionToken"), "s");
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].method, "POST");
    EXPECT_EQ(seen[0].body, R"({"sessionToken":"s","a":[1]})");
    EXPECT_EQ(net::findHeader(seen[0].headers, "Content-Type").get(), "application/json");

    // Several at once on one client.
    reply = R"("OK")";
    // Both requests are started before either is awaited, so the second must not disturb the
    // first.
    const auto first = api.postSimple("ok", "{}");
    const auto second = api.postSimple("ok", "{}");
    EXPECT_EQ(await(first).rightOrThrow(), R"("OK")");
    EXPECT_EQ(await(second).rightOrThrow(), R"("OK")");
}

TEST_F(ServerAPITest, ABadStatusQuotesTheMaskedReplyWithItsHeaders) {
    const auto result = await(api.post("failed", "{}"));
    const LogEntry entry = result.leftOrThrow().message.leftOrThrow();
    // The error name stays readable in the quoted body while the value of loginToken is replaced.
    // The response header is not in this text but among the entry's extra fields.
    EXPECT_EQ(entry.message,
              format("Error retrieving url: '{0}' (500: InternalServerError)\n\nResponse:\n{1}",
                     api.routeUrl("failed").url(), R"({"error":"bad-session-token","loginToken":"#####"})"));
    EXPECT_TRUE(entry.reportToErrorTracking);
    EXPECT_THAT(entry.extras, testing::Contains(LogFields::value_type{"X-Trace", "t1"}));
    EXPECT_EQ(result.leftOrThrow().url, api.routeUrl("failed"));
}

TEST_F(ServerAPITest, OnlyAStatusFrom200To299IsAReply) {
    // Both ends of the accepted range and 204, which has no body; an empty body counts as a good
    // reply for postSimple. The loop below takes 300, the first status past the range, and 400.
    for (const int status : {200, 204, 299}) {
        EXPECT_EQ(await(api.postSimple(format("status/{0}", status), "{}")).rightOrThrow(), "") << status;
    }
    for (const int status : {300, 400}) {
        EXPECT_THAT(failure(await(api.postSimple(format("status/{0}", status), "{}"))).message,
                    testing::HasSubstr(format("' ({0}: ", status)));
    }
}

TEST_F(ServerAPITest, APostFollowsNoRedirect) {
    const LogEntry entry = failure(await(api.postSimple("redirect", R"({"sessionToken":"s"})")));
    EXPECT_THAT(entry.message, testing::HasSubstr("(302: Found)"));
    // A single recorded request shows that the body with the session token was not posted on to
    // the redirect's target.
    EXPECT_EQ(seen.size(), 1u);
}

TEST_F(ServerAPITest, TransportFailuresAreTaskFailuresAndATimeOutIsCancelled) {
    auto quick = trusting(certificate.file());
    quick.timeout = 100ms;
    ServerAPI impatient(urlOf(server.port()), quick);
    EXPECT_EQ(failure(await(impatient.postSimple("silent", "{}"))).message, "TaskCancelled");
    // Ends the handler's wait and thereby frees the lock, which the later requests to the same
    // server need.
    released.set_value();

    // With the usual time-out, which only a hang runs out: the reply that is too large must come first.
    auto strict = trusting(certificate.file());
    strict.maxReplyBytes = 10;
    // One byte more than the limit of 10, the smallest reply that must be refused.
    reply = std::string(11, ' ');
    ServerAPI small(urlOf(server.port()), strict);
    EXPECT_THAT(failure(await(small.postSimple("big", "{}"))).message,
                testing::AllOf(testing::StartsWith("TaskFailed("), testing::HasSubstr("The response is too large")));

    // Certificates of another authority, and of another host, are refused: nothing reaches the server.
    const net::LoopbackCertificate other;
    const net::LoopbackCertificate otherHost("127.0.0.2");
    // Neither CA file is the one the server was started with, so the handshake has to fail before
    // the request and its token are sent.
    for (const auto* caFile : {&other.file(), &otherHost.file()}) {
        ServerAPI untrusting(urlOf(server.port()), trusting(*caFile));
        const LogEntry entry = failure(await(untrusting.postSimple("echo", R"({"sessionToken":"s"})")));
        EXPECT_THAT(entry.message,
                    testing::AllOf(testing::StartsWith("TaskFailed("), testing::HasSubstr("certificate")));
        EXPECT_TRUE(entry.reportToErrorTracking);
    }
    // Whether the silent request reached the server within its 100 ms is the machine's speed; only the large reply's
    // request did for certain, and no echo may have.
    const std::scoped_lock hold(lock);
    // The view copies nothing and reads the recorded requests each time it is counted, so it may
    // only be used while the lock is held.
    const auto paths = seen | std::views::transform(&LoopbackServer::Request::path);
    EXPECT_EQ(std::ranges::count(paths, "/big"), 1);
    EXPECT_EQ(std::ranges::count(paths, "/echo"), 0);
}

TEST_F(ServerAPITest, WhatWasSentMayBeSentAgainOnlyWhenTheServerWasNotReachedOrSaidItIsAway) {
    // Wraps the transport error in the wider RequestError, which holds the decision on sending
    // again. It throws if the request succeeded.
    const auto errorOf = [](const Either<WebRequestError, Config>& result) {
        return ServerAPI::RequestError{result.leftOrThrow()};
    };
    auto quick = trusting(certificate.file());
    quick.timeout = 100ms;
    ServerAPI impatient(urlOf(server.port()), quick);
    EXPECT_TRUE(errorOf(await(impatient.post("silent", "{}"))).mayBeSentAgain()) << "no answer in time";
    released.set_value();
    EXPECT_TRUE(errorOf(await(api.post("away", "{}"))).mayBeSentAgain()) << "503";
    // The gateway's answers that the server is away or late, and no other status.
    for (const auto& [status, again] : {std::pair{502, true}, std::pair{503, true}, std::pair{504, true},
                                        std::pair{500, false}, std::pair{501, false}, std::pair{505, false}}) {
        EXPECT_EQ(errorOf(await(api.post(format("status/{0}", status), "{}"))).mayBeSentAgain(), again) << status;
    }
    // Starting a server and letting it go out of scope yields a port that was just in use and on
    // which nothing listens any more, so the connection is refused.
    int closedPort = 0;
    {
        const LoopbackServer gone([](const auto&) { return LoopbackServer::Reply{}; },
                                  {.certificateFile = certificate.file(), .privateKeyFile = certificate.file()});
        closedPort = gone.port();
    }
    ServerAPI nobody(urlOf(closedPort), trusting(certificate.file()));
    EXPECT_TRUE(errorOf(await(nobody.post("echo", "{}"))).mayBeSentAgain()) << "nothing listens";
    // Two more kinds of error take part in the decision besides transport errors: a named answer
    // from the server, here the one that allows another try, and a plain text, checked at the end,
    // which does not.
    EXPECT_TRUE(ServerAPI::RequestError{ServerAPI::ExpectedError{ServerAPI::ExpectedErrorType::ServerShuttingDown}}
                    .mayBeSentAgain());

    // An answer that refused it, or one that can't be read: sending it again gives the same.
    EXPECT_FALSE(errorOf(await(api.post("failed", "{}"))).mayBeSentAgain()) << "500";
    reply = R"("OK")";
    EXPECT_FALSE(errorOf(await(api.post("ok", "{}"))).mayBeSentAgain()) << "no object";
    EXPECT_FALSE(ServerAPI::RequestError{std::string("unreadable reply")}.mayBeSentAgain());
}

TEST_F(ServerAPITest, ARequestToABusyServerIsSentAgainAtTheTimeItNamesWhileTheServerIsBusy) {
    std::vector<bool> busy;
    DisposableTracker tracker;
    // The subscriber is told the current value at once, which is the first false in the expected
    // list below.
    api.serverBusy().subscribe(tracker, [&](bool value) { busy.push_back(value); });
    EXPECT_EQ(await(api.postSimple("busy-twice", "{}")).rightOrThrow(), R"("OK")");
    // Takes the lock for each count, so it must not be called while the test itself holds it.
    const auto sent = [&](std::string_view path) {
        const std::scoped_lock hold(lock);
        return std::ranges::count(seen, path, &LoopbackServer::Request::path);
    };
    EXPECT_EQ(sent("/busy-twice"), 3);
    // Busy from the first busy answer to the one that took it, the second busy answer included.
    EXPECT_EQ(busy, (std::vector<bool>{false, true, false}));

    // Without a time in seconds, or past the request's patience, the busy answer is the failure, sent once.
    auto impatient = trusting(certificate.file());
    impatient.busyPatience = std::chrono::seconds(0);
    ServerAPI hasty(urlOf(server.port()), impatient);
    // The first path names no wait at all, the next ones name a date, a negative number, a word, a
    // fraction and a number too large for 64 bits. The last names a valid wait of 1 second, which
    // is already longer than a patience of zero.
    for (auto [client, path] : {std::pair{&api, "/away"},
                                {&api, "/busy-until"},
                                {&api, "/busy-for/-1"},
                                {&api, "/busy-for/soon"},
                                {&api, "/busy-for/1.5"},
                                {&api, "/busy-for/99999999999999999999"},
                                {&hasty, "/busy"}}) {
        // Routes are given without the leading slash, while the server records paths with it.
        const auto failed = await(client->post(std::string_view(path).substr(1), "{}"));
        ASSERT_TRUE(failed.isLeft()) << path;
        EXPECT_TRUE(ServerAPI::RequestError{failed.unsafeGetLeft()}.isOutage()) << path;
        EXPECT_EQ(sent(path), 1) << path;
    }
    EXPECT_FALSE(api.serverBusy().value());
    EXPECT_FALSE(hasty.serverBusy().value());
}

TEST_F(ServerAPITest, ABusyServerThatAsksToBeAskedAgainAtOnceIsAskedASecondLater) {
    // The server names a wait of 0 seconds, and the second request must still come at least 1
    // second after the first. The times are taken on arrival at the server, so they measure the
    // real gap between requests.
    EXPECT_EQ(await(api.postSimple("busy-now-once", "{}")).rightOrThrow(), R"("OK")");
    const std::scoped_lock hold(lock);
    ASSERT_EQ(seen.size(), 2u);
    // Not at each frame: a server that is busy is given at least a second.
    EXPECT_GE(arrived[1] - arrived[0], 1s);
}

TEST_F(ServerAPITest, AServerThatClosesMidReplyIsAFailure) {
    // Speaks HTTP by hand, because the reply has to break off: the header promises 100 bytes, 5
    // are written, and then the connection is cut. The request is read up to the blank line that
    // ends its headers before anything is answered.
    const net::LoopbackTlsServer cutting(
        [](net::LoopbackTlsServer::Connection& connection) {
            std::string request;
            while (request.find("\r\n\r\n") == std::string::npos) request += connection.read(4096);
            connection.write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 100\r\n\r\n{\"a\":");
            connection.cut();
        },
        certificate.file(), certificate.file());
    ServerAPI cut(urlOf(cutting.port()), trusting(certificate.file()));
    const auto result = await(cut.post("login", "{}"));
    // The part that did arrive must not be taken for a reply, although the status was 200.
    EXPECT_THAT(result.leftOrThrow().message.leftOrThrow().message, testing::StartsWith("TaskFailed("));
}

TEST_F(ServerAPITest, RepliesThatAreNoObjectAreParsingErrors) {
    // Nesting this deep must come back as an ordinary parsing error; a parser that recursed
    // without a limit could exhaust the stack.
    const std::string deep(100'000, '[');
    // Besides valid JSON of the wrong kind there are texts that break off and bytes that are not
    // UTF-8. The one with the secret is itself cut short, so masking has to work on text that
    // cannot be parsed as JSON.
    const std::string cases[] = {"",        R"("OK")", "[1]", "{\"a\":", "nul", deep, "{\"sessionToken\":\"s3cret\",",
                                 "\xff\xfe"};
    for (const std::string& text : cases) {
        reply = text;
        const auto result = await(api.post("reply", "{}"));
        ASSERT_TRUE(result.isLeft()) << text.substr(0, 40);
        const std::string message = result.leftOrThrow().message.leftOrThrow().message;
        EXPECT_THAT(message, testing::StartsWith("ParsingError")) << text.substr(0, 40);
        EXPECT_TRUE(result.leftOrThrow().message.leftOrThrow().reportToErrorTracking);
        EXPECT_THAT(message, testing::Not(testing::HasSubstr("s3cret")));
        EXPECT_EQ(result.leftOrThrow().url, api.routeUrl("reply"));
    }
    reply = "";
    // An empty reply is spelled out in the message so that it can be told from a missing one. The
    // mapRight only turns the result into the type that failure takes; its function is not run for
    // an error.
    EXPECT_THAT(failure(await(api.post("reply", "{}")).mapRight([](const Config&) { return std::string(); })).message,
                testing::HasSubstr("<empty>('')"));
}

TEST_F(ServerAPITest, RecognisesTheNamedErrorsExactly) {
    using Type = ServerAPI::ExpectedErrorType;
    // Only the error field decides, and other fields beside it are ignored. The match is
    // case-sensitive, and a number, a null, an unknown name or a missing field gives no expected
    // error rather than a failure.
    const std::pair<std::string, Option<Type>> cases[] = {
        {R"({"error":"client-version-mismatch"})", some(Type::ClientVersionMismatch)},
        {R"({"error":"bad-session-token","x":1})", some(Type::BadSessionToken)},
        {R"({"error":"server-shutting-down"})", some(Type::ServerShuttingDown)},
        {R"({"error":"Bad-Session-Token"})", None},
        {R"({"error":"other"})", None},
        {R"({"error":1})", None},
        {R"({"error":null})", None},
        {R"({})", None},
    };
    for (const auto& [json, expected] : cases) {
        const auto found = ServerAPI::parseExpectedErrors(Config::parseJson(json).rightOrThrow());
        EXPECT_EQ(found.map([](const ServerAPI::ExpectedError& error) { return error.value; }), expected) << json;
    }
    EXPECT_EQ(toText(ServerAPI::RequestError{ServerAPI::ExpectedError{Type::BadSessionToken}}),
              "RequestError(ExpectedError(value: BadSessionToken))");
    EXPECT_EQ(toText(ServerAPI::RequestError{std::string("text")}), "RequestError(text)");
}

TEST_F(ServerAPITest, TheDebugLinesMaskCredentials) {
    // Created before the request, so that it catches the lines logged while the request runs.
    const LinesLog log;
    reply = R"({"loginToken":"L0gin","sessionToken":"S3ss","userId":"u"})";
    await(api.post("reply", R"({"sessionToken":"S3ss","googleSignInIdToken":"G00gle","ver":"1"})")).rightOrThrow();
    const std::string lines = log.all();
    EXPECT_THAT(lines, testing::HasSubstr("URL: " + api.routeUrl("reply").url() + "\n\nRequest:\n"));
    // Only the values of the credentials are replaced; the names, their order and the harmless
    // field stay, so the line can still be used to follow a request.
    EXPECT_THAT(lines, testing::HasSubstr(R"("sessionToken":"#####","googleSignInIdToken":"#####","ver":"1")"));
    EXPECT_THAT(lines, testing::HasSubstr(R"(Response:)"));
    EXPECT_THAT(lines, testing::HasSubstr(R"("userId":"u")"));
    for (const char* secret : {"L0gin", "S3ss", "G00gle"}) EXPECT_THAT(lines, testing::Not(testing::HasSubstr(secret)));
    // What was sent is unchanged.
    EXPECT_EQ(seen.back().body, R"({"sessionToken":"S3ss","googleSignInIdToken":"G00gle","ver":"1"})");
}

} // namespace
} // namespace online
