/*
 * Sends real requests over the loopback and checks what comes back: bodies, headers, status codes,
 * error texts and failure flags. Most tests share a fixture whose server picks its answer by path,
 * and whose fetch turns the client's callback into a return value by polling until the client is
 * idle. The two tests on a silent line take the loopback down, so they build their own server,
 * client and polling loop inside separate networks, store the outcome in variables outside, and
 * check it once the runs have returned.
 */
#include "platform/net/http_client.h"

#include <array>
#include <atomic>
#include <future>
#include <thread>

#include <gmock/gmock.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "core/errors.h"
#include "platform/net/loopback_certificate.h"
#include "platform/net/loopback_server.h"
#include "platform/net/silent_line.h"
#include "support/own_network.h"

namespace net {
namespace {

using Reply = LoopbackServer::Reply;
using Request = LoopbackServer::Request;

constexpr std::size_t bigBytes = 300'000;

// The special paths come first; any other path echoes the method, a space and the body, so a GET
// without a body yields "GET " with its trailing space. The X-Echo header carries back the
// request's token header, or "none" if there was none.
Reply answer(const Request& request) {
    if (request.path == "/big") return {.body = std::string(bigBytes, 'x')};
    if (request.path == "/missing") return {.status = 404, .body = "gone"};
    if (request.path == "/redirect") return {.status = 302, .headers = {{"Location", request.parameter("to").get()}}};
    if (request.path == "/form") return {.body = request.parameter("a b").get()};
    return {.body = request.method + ' ' + request.body,
            .headers = {{"X-Echo", findHeader(request.headers, "x-token").getOrElse(std::string("none"))}}};
}

struct HttpClientTest : testing::Test {
    // Takes the request by value, so a test can pass the same one again after changing a field.
    // The callback writes into a local by reference, which holds because the loop leaves only when
    // the client is idle. If no callback came, the default response is returned.
    HttpResponse fetch(HttpRequest request) {
        HttpResponse result;
        client.send(std::move(request), [&](HttpResponse response) { result = std::move(response); });
        while (!client.isIdle()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            client.poll();
        }
        return result;
    }

    // Declared before the client and therefore destroyed after it.
    LoopbackServer server{answer};
    HttpClient client;
};

TEST_F(HttpClientTest, SendsMethodHeadersAndBinaryBody) {
    // The explicit length keeps the zero byte, at which a plain literal would end. The expected
    // echo is 8 bytes long for the same reason: 5 for "POST " and 3 for the body.
    auto request = HttpRequest::post(server.url(), std::string("a\0b", 3));
    request.headers.emplace_back("X-Token", "t");
    const HttpResponse response = fetch(request);
    EXPECT_EQ(response.responseCode, 200);
    EXPECT_EQ(response.error, "");
    EXPECT_EQ(response.body, std::string("POST a\0b", 8));
    EXPECT_EQ(findHeader(response.headers, "x-echo").get(), "t");

    request.method = "PUT";
    EXPECT_THAT(fetch(request).body, testing::StartsWith("PUT a"));
    // The space in the name and the "&", "=" and non-ASCII letter in the value would split or
    // garble the form if they were sent unescaped, so this checks encoding and decoding together.
    EXPECT_EQ(fetch(HttpRequest::postForm(server.url("/form"), {{"a b", "1&2=é"}})).body, "1&2=é");
}

TEST_F(HttpClientTest, AnErrorStatusIsNoNetworkError) {
    const HttpResponse response = fetch(HttpRequest::get(server.url("/missing")));
    EXPECT_EQ(response.responseCode, 404);
    EXPECT_FALSE(response.isNetworkError);
    EXPECT_EQ(response.body, "gone");
}

TEST_F(HttpClientTest, NoConnectionSaysWhyWithCodeZero) {
    // The temporary server is gone at the end of this statement, which leaves a URL whose port was
    // just in use but no longer has this server behind it.
    const std::string closed = LoopbackServer(answer).url();
    const HttpResponse response = fetch(HttpRequest::get(closed));
    EXPECT_TRUE(response.isNetworkError);
    EXPECT_TRUE(response.noConnection);
    EXPECT_EQ(response.responseCode, 0);
    // The code's name and the library's account, which names the port.
    const std::string port = closed.substr(closed.rfind(':') + 1);
    // For a URL ending in ":4711/", port holds "4711/" and the cut at the slash leaves "port 4711"
    // to look for.
    EXPECT_THAT(response.error, testing::AllOf(testing::StartsWith("Couldn't connect to server ("),
                                               testing::HasSubstr("port " + port.substr(0, port.find('/')))));
}

TEST_F(HttpClientTest, FollowsRedirectsAndKeepsTheLastHeaders) {
    const HttpResponse response = fetch(HttpRequest::get(server.url("/redirect?to=/")));
    // The redirect's own answer has an empty body, so "GET " can only come from the second
    // request, to "/". The missing Location shows that the first answer's headers were dropped.
    EXPECT_EQ(response.body, "GET ");
    EXPECT_TRUE(findHeader(response.headers, "Location").isNone());

    // A body that carries credentials stays with the address it was meant for.
    const HttpResponse stopped =
        fetch(HttpRequest::post(server.url("/redirect?to=/"), R"({"sessionToken":"t"})", "application/json"));
    // An unfollowed redirect is handed over as an ordinary response: the status and Location are
    // there for the caller to act on, and no network error is set.
    EXPECT_EQ(stopped.responseCode, 302);
    EXPECT_FALSE(stopped.isNetworkError);
    EXPECT_EQ(findHeader(stopped.headers, "Location").get(), "/");
}

TEST(HttpStatus, NamesCodesAndFallsBackToTheNumber) {
    const std::pair<std::int64_t, std::string> cases[] = {
        {200, "OK"}, {302, "Found"}, {404, "NotFound"}, {500, "InternalServerError"}, {599, "599"}, {0, "0"}};
    for (const auto& [code, name] : cases) EXPECT_EQ(statusName(code), name);
}

TEST_F(HttpClientTest, SpeaksOnlyHttpAndRefusesSmuggledLines) {
    // The second case strips the scheme: sizeof counts the literal's terminating zero, so 8 - 1 =
    // 7 characters go and the URL starts at the host. The last two start on plain HTTP and change
    // protocol only through the redirect, so the check has to cover each hop and not just the
    // first URL.
    const std::pair<std::string, std::string> refusals[] = {
        {"file:///etc/hostname", "Unsupported protocol"},
        {server.url().substr(sizeof "http://" - 1), "URL using bad/illegal format"},
        {server.url("/redirect?to=file:///etc/hostname"), "Unsupported protocol ("},
        {server.url("/redirect?to=ftp://127.0.0.1:1/"), "Unsupported protocol ("},
    };
    for (const auto& [url, reason] : refusals) {
        const HttpResponse response = fetch(HttpRequest::get(url));
        EXPECT_TRUE(response.isNetworkError) << url;
        // A refusal is a network error but must stay distinct from a failure to connect, which
        // sets this flag.
        EXPECT_FALSE(response.noConnection) << url;
        EXPECT_THAT(response.error, testing::StartsWith(reason)) << url;
        EXPECT_EQ(response.body, "") << url;
    }
    auto request = HttpRequest::get(server.url());
    // Written out as it stands, this value would end its line and add a second header, X-Token, to
    // the request.
    request.headers.emplace_back("A", "1\r\nX-Token: smuggled");
    EXPECT_TRUE(fetch(request).isNetworkError);
}

TEST_F(HttpClientTest, TimesOutWhileTheServerIsSilent) {
    std::promise<void> release;
    // The handler blocks until the promise is set at the end of the test, so no reply can arrive
    // before the time-out. The shared future can be copied along with the handler and waited on by
    // more than one call.
    const LoopbackServer silent([released = release.get_future().share()](const Request&) {
        released.wait();
        return Reply();
    });
    auto request = HttpRequest::get(silent.url());
    request.timeoutMillis = 50;
    const HttpResponse response = fetch(request);
    EXPECT_THAT(response.error, testing::StartsWith("Request timeout (Operation timed out after"));
    EXPECT_TRUE(response.timedOut);
    // The same client then reaches the answering server, which shows that the flag belongs to one
    // response and does not stick to the client.
    EXPECT_FALSE(fetch(HttpRequest::get(server.url())).timedOut);
    release.set_value();
}

/// Each case in a network of its own whose loopback goes down: before the request, so that it cannot connect, or
/// while the server holds its reply, so that the connection falls silent. Either way the request fails once the line
/// has been silent for the limit that it was given, and not sooner, long before its own time-out; the limit is short
/// and the wait for the failure long, so that only a hang reaches the wait.
TEST(HttpClientOnASilentLine, FailsAfterTheSilenceLimitAndNotAtItsTimeOut) {
    // Static, so that the lambdas below can use it although they capture nothing but their case.
    static constexpr auto limit = std::chrono::seconds(1);
    struct Case {
        // An input, unlike the fields after it: it selects whether the loopback goes down before
        // the request or once the server has received it.
        bool connected = false;
        bool done = false;
        HttpResponse response;
        std::chrono::steady_clock::duration took{};
    };
    std::array<Case, 2> cases{Case{false}, Case{true}};
    std::vector<std::function<void()>> runs;
    for (auto& c : cases) {
        runs.emplace_back([&c = c] {
            std::promise<void> asked, release;
            // The handler reports that the request has arrived, then holds its reply. A promise
            // can be set only once, so this server is good for a single request.
            const LoopbackServer server([&, released = release.get_future().share()](const Request&) {
                asked.set_value();
                released.wait();
                return Reply();
            });
            HttpClient client;
            auto request = HttpRequest::get(server.url());
            request.timeoutMillis = 600'000;
            request.silenceLimit = limit;
            if (!c.connected) support::setLoopback(false);
            client.send(request, [&](HttpResponse response) {
                c.response = std::move(response);
                c.done = true;
            });
            auto asking = asked.get_future();
            // Runs only in the connected case. The client is polled while waiting, until the
            // handler has the request; taking the loopback down earlier would test connecting
            // instead of waiting for a reply.
            for (; c.connected && asking.wait_for(std::chrono::milliseconds(1)) != std::future_status::ready;)
                client.poll();
            if (c.connected) support::setLoopback(false);
            const auto cut = std::chrono::steady_clock::now();
            while (!c.done && std::chrono::steady_clock::now() - cut < std::chrono::minutes(2)) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                client.poll();
            }
            c.took = std::chrono::steady_clock::now() - cut;
            // Frees the handler before the locals are destroyed: the client goes first, then the
            // server, and last the promises that the handler uses.
            release.set_value();
            support::setLoopback(true);
        });
    }
    if (!support::runInOwnNetworks(runs)) GTEST_SKIP() << "this process may not make a network of its own";
    for (const auto& c : cases) {
        ASSERT_TRUE(c.done) << c.connected;
        EXPECT_TRUE(c.response.isNetworkError) << c.connected;
        // Not cancelled by the request's own time-out, which says "Operation timed out".
        EXPECT_THAT(c.response.error, testing::Not(testing::HasSubstr("Operation timed out"))) << c.connected;
        EXPECT_GE(c.took, limit) << c.connected << ": " << c.response.error;
    }
}

/// Answers every request "ok" and keeps the connection open after it, as a server with keep-alive does.
class KeptOpenServer {
public:
    KeptOpenServer() {
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{.sin_family = AF_INET, .sin_port = 0, .sin_addr = {htonl(INADDR_LOOPBACK)}, .sin_zero = {}};
        socklen_t size = sizeof address;
        // Port 0 lets the system choose a free port, which getsockname then reads back. The socket
        // already listens before the thread starts, so a client may connect as soon as the
        // constructor returns.
        if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), size) != 0 || ::listen(listener_, 8) != 0 ||
            ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size) != 0)
            throw std::runtime_error("cannot listen");
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] { serve(); });
    }
    // The serving thread wakes from its poll at least every 10 ms, sees the flag, and closes the
    // listener and all connections itself before the join returns.
    ~KeptOpenServer() {
        ended_ = true;
        thread_.join();
    }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }

private:
    void serve() {
        std::vector<pollfd> sockets{{listener_, POLLIN, 0}};
        // Runs parallel to sockets: heads[i] holds the unanswered bytes of sockets[i]. Entry 0
        // belongs to the listener and stays empty, only to keep the indexes equal.
        std::vector<std::string> heads(1);
        while (!ended_) {
            if (::poll(sockets.data(), sockets.size(), 10) <= 0) continue;
            if (sockets[0].revents & POLLIN) {
                // The new entry starts with no events, so the loop below passes over it until the
                // next poll has looked at it.
                sockets.push_back({::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC), POLLIN, 0});
                heads.emplace_back();
            }
            for (std::size_t i = 1; i < sockets.size(); ++i) {
                char bytes[4096];
                if (!(sockets[i].revents & POLLIN)) continue;
                const auto read = ::read(sockets[i].fd, bytes, sizeof bytes);
                if (read > 0) heads[i].append(bytes, static_cast<std::size_t>(read));
                // A request head may arrive in pieces or several in one read. Each blank line
                // found gets one reply, and what follows it is kept for the next read. This suits
                // requests without a body, as a body would be taken for the start of the next
                // head.
                for (auto end = heads[i].find("\r\n\r\n"); end != std::string::npos; end = heads[i].find("\r\n\r\n")) {
                    heads[i].erase(0, end + 4);
                    constexpr std::string_view reply = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok";
                    (void)::write(sockets[i].fd, reply.data(), reply.size());
                }
            }
        }
        for (const auto& socket : sockets) ::close(socket.fd);
    }

    int listener_ = -1;
    int port_ = 0;
    // Atomic because the destructor sets it while the serving thread reads it.
    std::atomic<bool> ended_ = false;
    std::thread thread_;
};

/// A request after the line fell silent, on a client whose kept connection has been quiet since before then for
/// longer than it reuses one: it connects afresh and fails once its own silence limit of a second has passed. The kept
/// connection was made with a limit of an hour, so that a request sent on it would wait far beyond the wait here.
TEST(HttpClientOnASilentLine, AConnectionQuietSinceBeforeTheSilenceIsNotUsedAgain) {
    HttpResponse first, second;
    bool secondDone = false;
    const bool isolated = support::runInOwnNetworks({[&] {
        const KeptOpenServer server;
        HttpClient client;
        // Both requests go through the one client, so the second could find the first one's
        // connection. Returns whether the callback came within two minutes.
        const auto fetch = [&](HttpResponse& into, std::chrono::milliseconds silenceLimit) {
            bool done = false;
            auto request = HttpRequest::get(server.url());
            request.timeoutMillis = 3'600'000;
            request.silenceLimit = silenceLimit;
            client.send(request, [&](HttpResponse response) {
                into = std::move(response);
                done = true;
            });
            const auto sent = std::chrono::steady_clock::now();
            while (!done && std::chrono::steady_clock::now() - sent < std::chrono::minutes(2)) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                client.poll();
            }
            return done;
        };
        fetch(first, std::chrono::hours(1));
        support::setLoopback(false);
        // One second beyond the limit, so that the kept connection is past reuse when the second
        // request is sent.
        std::this_thread::sleep_for(quietReuseLimit + std::chrono::seconds(1));
        secondDone = fetch(second, std::chrono::seconds(1));
        support::setLoopback(true);
    }});
    if (!isolated) GTEST_SKIP() << "this process may not make a network of its own";
    EXPECT_EQ(first.body, "ok") << first.error;
    ASSERT_TRUE(secondDone);
    EXPECT_TRUE(second.isNetworkError);
}

TEST_F(HttpClientTest, LimitsTheBody) {
    auto request = HttpRequest::get(server.url("/big"));
    // The limit is inclusive: 300,000 bytes pass with a limit of 300,000 and fail with 299,999.
    request.maxBodyBytes = some(bigBytes);
    EXPECT_EQ(fetch(request).body.size(), bigBytes);
    request.maxBodyBytes = some(bigBytes - 1);
    EXPECT_EQ(fetch(request).error, "The response is too large");
}

TEST_F(HttpClientTest, StreamsChunksUntilTheyAreRefused) {
    std::size_t received = 0;
    auto request = HttpRequest::get(server.url("/big"));
    // Returning true asks for more. Chunks handed over this way are not collected as well, hence
    // the empty body.
    request.onChunk = [&](std::string_view chunk) { return (received += chunk.size()) > 0; };
    EXPECT_EQ(fetch(request).body, "");
    EXPECT_EQ(received, bigBytes);

    request.onChunk = [](std::string_view) { return false; };
    EXPECT_EQ(fetch(request).error, "Request aborted");
}

TEST_F(HttpClientTest, AnAbortedTransferNeverCallsBack) {
    // Aborted before the test has polled even once. The fetch after it polls the client until
    // idle, giving a stray callback the chance to fail the test, and shows that the client still
    // works.
    client.abort(client.send(HttpRequest::get(server.url()), [](const HttpResponse&) { ADD_FAILURE(); }));
    EXPECT_EQ(fetch(HttpRequest::get(server.url())).responseCode, 200);
}

TEST_F(HttpClientTest, TrustsOnlyTheCaFileAndOnlyForTheRightHost) {
    for (const std::string address : {"127.0.0.1", "127.0.0.2"}) {
        const LoopbackCertificate certificate(address);
        const LoopbackServer secure(answer,
                                    {.certificateFile = certificate.file(), .privateKeyFile = certificate.file()});
        // The client outlives the round, so the CA file set in the previous one has to be replaced
        // before the untrusted request.
        client.setCaFile("");
        const HttpResponse untrusted = fetch(HttpRequest::get(secure.url()));
        EXPECT_TRUE(untrusted.isNetworkError);
        EXPECT_EQ(untrusted.certificateRefusal, CertificateRefusal::Untrusted) << untrusted.error;
        EXPECT_FALSE(untrusted.noConnection);
        client.setCaFile(certificate.file());
        const HttpResponse trusted = fetch(HttpRequest::get(secure.url()));
        EXPECT_EQ(trusted.isNetworkError, address != "127.0.0.1");
        // Signed by the trusted authority, for another address than the one asked.
        EXPECT_EQ(trusted.certificateRefusal,
                  address == "127.0.0.1" ? CertificateRefusal::None : CertificateRefusal::NameMismatch)
            << trusted.error;
    }
}

TEST_F(HttpClientTest, ALoopbackServerDoesNotShareItsPort) {
    // Asks for the port that the fixture's server still holds; the second server must throw
    // instead of listening beside it.
    EXPECT_THROW(LoopbackServer(answer, {.port = server.port()}), InvalidOperationException);
}

} // namespace
} // namespace net
