#include "server/http/https_listener.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>

#include "core/binary/gzip.h"
#include "server/game/game_service.h"
#include "server/http/http_request.h"
#include "server/support/held_clock.h"
#include "server/support/server_fixture.h"
#include "support/eventually.h"

namespace server::testing {
namespace {

using Clock = std::chrono::steady_clock;
using support::eventually;

/// A wait for a reply that comes, or a close that happens; only a hang takes this long.
constexpr int hangMs = 60'000;

constexpr std::string_view loginBody =
    R"({"gameVersion":"1.0","clientPlatform":"devel","steamSignInTicket":null,"googleSignInIdToken":null,)"
    R"("serverLoginToken":null})";

std::string post(std::string_view route, std::string_view body, std::string_view extraHeaders = "") {
    return format(
        "POST /{0} HTTP/1.1\r\nHost: localhost\r\nContent-Type: application/json\r\nContent-Length: "
        "{1}\r\n{2}\r\n{3}",
        route, body.size(), extraHeaders, body);
}

std::string bodyOf(std::string_view reply) {
    const auto head = reply.find("\r\n\r\n");
    return head == std::string_view::npos ? std::string() : std::string(reply.substr(head + 4));
}

/// Every deadline of the listener's connections beyond any test's length, so that none frees a place or a thread
/// meanwhile: only the listener's own design can let another in.
HttpsListener::Options withoutDeadlines() {
    HttpsListener::Options options;
    options.logRequests = false;
    options.handshakeMs = options.headMs = options.bodyMs = options.keepAliveMs = options.writeMs = 3'600'000;
    return options;
}

/// A login held up by waiting connections would wait for their deadlines, which never come within the test, and so
/// would run into the guard.
TEST(HttpsListener, SilentAndSlowConnectionsHoldNoThreadThatALoginNeeds) {
    DataDir data;
    const CertificateFiles certificates = ensureCertificates(data.path());
    const auto caFile = certificates.authorityCertificate;
    HttpsListener::Options options = withoutDeadlines();
    options.workers = 4;
    HttpsListener listener(certificates, options, [](std::string_view route, std::string_view, std::string_view) {
        return HttpReply{200, format(R"({{"route":"{0}"}})", route)};
    });
    // More of each kind than there are threads to serve requests.
    std::vector<int> silent;
    for (int i = 0; i < 100; ++i) silent.push_back(openSilentConnection(listener.port(), "127.0.0.2"));
    std::vector<std::unique_ptr<RawTls>> slow;
    for (int i = 0; i < 40; ++i) {
        slow.push_back(std::make_unique<RawTls>(listener.port(), caFile, "127.0.0.3"));
        // Half a head, and then nothing; or a whole head whose body never comes.
        EXPECT_TRUE(slow.back()->send(i % 2
                                          ? "POST /login HTTP/1.1\r\nHost: loc"
                                          : "POST /login HTTP/1.1\r\nHost: localhost\r\nContent-Length: 500\r\n\r\n{"));
    }
    RawTls huge(listener.port(), caFile, "127.0.0.4");
    ASSERT_TRUE(huge.send("POST /login HTTP/1.1\r\nHost: localhost\r\nContent-Length: 10000000000\r\n\r\n"));
    ASSERT_TRUE(eventually([&] { return listener.counts().accepted == 41; }));

    RawTls login(listener.port(), caFile);
    ASSERT_TRUE(login.send(post("login", loginBody)));
    const std::string reply = login.receiveReply(hangMs);
    EXPECT_EQ(statusOf(reply), 200) << reply;
    EXPECT_EQ(bodyOf(reply), R"({"route":"login"})");
    // A body announced over the limit is refused at once, not once it would have come, which it never does.
    const std::string refused = huge.receiveReply(hangMs);
    EXPECT_EQ(statusOf(refused), 413) << refused;
    for (const int socket : silent) ::close(socket);
}

/// The fixture's handshakes have no deadline within the test, so only the listener's own rules (one address's share
/// of the places, and the oldest handshake giving way) can let the player in: a login held up until the silent ones
/// ran out of time would run out the client's own instead.
TEST(HttpsListener, SilentConnectionsFromOneAddressOrManyLockNobodyOut) {
    ServerFixture fixture;
    const int port = fixture.server->gamePort();
    std::vector<int> silent;
    // More than every place that the handshakes have, first from one address, then from many.
    for (int i = 0; i < 4200; ++i) silent.push_back(openSilentConnection(port, "127.0.0.5"));
    EXPECT_TRUE(closedByServer(silent.back(), hangMs));
    for (int a = 0; a < 20; ++a) {
        const std::string from = format("127.0.1.{0}", a + 1);
        for (int i = 0; i < 250; ++i) silent.push_back(openSilentConnection(port, from.c_str()));
    }
    GameClient client = fixture.client();
    EXPECT_EQ(textAt(client.login(), "userId").size(), 36u);
    for (const int socket : silent) {
        if (socket >= 0) ::close(socket);
    }
}

TEST(HttpsListener, ConnectionsThatAskNothingGiveUpTheirPlacesToOneThatAsks) {
    DataDir data;
    const CertificateFiles certificates = ensureCertificates(data.path());
    HttpsListener::Options options;
    options.maxConnections = 8;
    options.logRequests = false;
    HttpsListener listener(certificates, options, [](std::string_view, std::string_view, std::string_view) {
        return HttpReply{200, "{}"};
    });
    // Every place held by connections that send nothing, half a head, or a head whose body stops.
    for (const std::string_view sent :
         {"", "POST /one HTTP/1.1\r\nHo", "POST /one HTTP/1.1\r\nHost: localhost\r\nContent-Length: 500\r\n\r\n{"}) {
        std::vector<std::unique_ptr<RawTls>> silent;
        for (int i = 0; i < 8; ++i) {
            silent.push_back(std::make_unique<RawTls>(listener.port(), certificates.authorityCertificate, "127.0.0.6"));
            if (!sent.empty()) {
                EXPECT_TRUE(silent.back()->send(sent));
            }
        }
        // Each place is taken once the listener has adopted them.
        ASSERT_TRUE(eventually([&] { return listener.counts().reading == 8; })) << sent;
        {
            RawTls asking(listener.port(), certificates.authorityCertificate);
            ASSERT_TRUE(asking.send(post("one", "{}")));
            EXPECT_EQ(statusOf(asking.receiveReply(hangMs)), 200) << sent;
        }
        silent.clear();
        ASSERT_TRUE(eventually([&] { return listener.counts().open == 0; })) << sent;
    }
}

/// A listener of eight places whose route "big" answers far more than the sockets between it and a client hold.
struct BigReplies {
    DataDir data;
    CertificateFiles certificates = ensureCertificates(data.path());
    std::string big = "\"" + std::string(8 << 20, 'x') + "\"";
    HttpsListener listener{certificates, options(), [this](std::string_view route, std::string_view, std::string_view) {
                               return HttpReply{200, route == "big" ? big : std::string("{}")};
                           }};

    BigReplies() { std::signal(SIGPIPE, SIG_IGN); }
    static HttpsListener::Options options() {
        HttpsListener::Options options;
        options.maxConnections = 8;
        options.logRequests = false;
        // Beyond any test's length, so that no deadline frees a place meanwhile.
        options.headMs = options.writeMs = 600'000;
        return options;
    }
};

TEST(HttpsListener, ConnectionsThatNeverReadTheirRepliesGiveUpTheirPlacesToOneThatAsks) {
    BigReplies server;
    const CertificateFiles& certificates = server.certificates;
    HttpsListener& listener = server.listener;
    std::vector<std::unique_ptr<RawTls>> unread;
    for (int i = 0; i < 8; ++i) {
        unread.push_back(std::make_unique<RawTls>(listener.port(), certificates.authorityCertificate, "127.0.0.6"));
        ASSERT_TRUE(unread.back()->send(post("big", "{}")));
    }
    ASSERT_TRUE(eventually([&] { return listener.counts().unread == 8; }));
    RawTls asking(listener.port(), certificates.authorityCertificate);
    ASSERT_TRUE(asking.send(post("small", "{}")));
    EXPECT_EQ(statusOf(asking.receiveReply(hangMs)), 200);
}

TEST(HttpsListener, AConnectionWhoseReplyWaitsUnreadGivesUpItsPlaceBeforeOneStillAsking) {
    BigReplies server;
    const CertificateFiles& certificates = server.certificates;
    HttpsListener& listener = server.listener;
    const auto caFile = certificates.authorityCertificate;
    // The slow ones first, so that their deadlines come before those of the replies.
    std::vector<std::unique_ptr<RawTls>> slow, unread;
    for (int i = 0; i < 4; ++i) {
        slow.push_back(std::make_unique<RawTls>(listener.port(), caFile, "127.0.0.11"));
        ASSERT_TRUE(slow.back()->send("POST /one HTTP/1.1\r\nHo"));
    }
    for (int i = 0; i < 4; ++i) {
        unread.push_back(std::make_unique<RawTls>(listener.port(), caFile, "127.0.0.12"));
        ASSERT_TRUE(unread.back()->send(post("big", "{}")));
    }
    ASSERT_TRUE(eventually([&] {
        const auto counts = listener.counts();
        return counts.reading == 4 && counts.unread == 4;
    }));
    RawTls asking(listener.port(), caFile, "127.0.0.13");
    ASSERT_TRUE(asking.send(post("one", "{}")));
    EXPECT_EQ(statusOf(asking.receiveReply(hangMs)), 200);
    // A slow one closed to make room was closed before the reply went.
    for (const auto& connection : slow) EXPECT_FALSE(connection->closedWithin(100));
}

TEST(HttpsListener, AConnectionThatAsksOnWithoutReadingItsRepliesGoesOnceTheyPileUp) {
    std::signal(SIGPIPE, SIG_IGN);
    DataDir data;
    const CertificateFiles certificates = ensureCertificates(data.path());
    HttpsListener::Options options;
    options.logRequests = false;
    options.unreadMs = 200;
    // Far beyond the wait below, so that only the rule of unread replies can end the connection.
    options.writeMs = 600'000;
    std::atomic<int> handled = 0;
    const std::string reply = "\"" + std::string(16 << 10, 'x') + "\"";
    HttpsListener listener(certificates, options, [&](std::string_view, std::string_view, std::string_view) {
        ++handled;
        return HttpReply{200, reply};
    });
    std::string requests;
    for (int i = 0; i < 40; ++i) requests += post("one", "{}");
    RawTls piling(listener.port(), certificates.authorityCertificate, "127.0.0.7");
    ASSERT_TRUE(piling.send(requests));
    // Closed while it reads nothing, long before its replies' write deadline, without the rest of its requests
    // handled; it sees the end once it has read what came before.
    ASSERT_TRUE(eventually([&] { return handled > 0 && listener.counts().open == 0; }));
    EXPECT_LT(handled.load(), 40);
    EXPECT_TRUE(piling.closedWithin(hangMs));
    RawTls asking(listener.port(), certificates.authorityCertificate, "127.0.0.8");
    ASSERT_TRUE(asking.send(post("one", "{}")));
    EXPECT_EQ(statusOf(asking.receiveReply(hangMs)), 200);
}

/// The statuses of the replies that came whole on `connection`, until `count` did, the server ended the connection
/// or `waitMs` passed; `pauseMs` between its reads of a record each, or its looks for one, after which `paused` hears
/// of it. A reader that pauses looks again after each pause, as the listener may hold its next reply till then.
std::vector<int> receiveReplies(RawTls& connection, std::size_t count, int waitMs, int pauseMs = 0,
                                const std::function<void()>& paused = {}) {
    std::vector<int> statuses;
    std::string received;
    const auto until = Clock::now() + std::chrono::milliseconds(waitMs);
    while (statuses.size() < count && Clock::now() < until) {
        const std::string more = connection.receiveSome(pauseMs > 0 ? pauseMs : waitMs);
        if (more.empty() && pauseMs == 0) break;
        received += more;
        for (auto head = received.find("\r\n\r\n"); head != std::string::npos; head = received.find("\r\n\r\n")) {
            const std::size_t end = head + 4 + std::stoul(headerOf(received, "content-length"));
            if (received.size() < end) break;
            statuses.push_back(statusOf(received));
            received.erase(0, end);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs));
        if (paused) paused();
    }
    return statuses;
}

TEST(HttpsListener, AClientThatSendsManyRequestsAtOnceAndReadsGetsEveryBigReply) {
    DataDir data;
    const CertificateFiles certificates = ensureCertificates(data.path());
    HttpsListener::Options options;
    options.logRequests = false;
    // As big as a login reply, twice the bytes that a client may leave unread.
    const std::string reply = "\"" + std::string(36'000, 'x') + "\"";
    std::atomic<int> handled = 0;
    HttpsListener listener(certificates, options, [&](std::string_view, std::string_view, std::string_view) {
        ++handled;
        return HttpReply{200, reply};
    });
    std::string requests;
    for (int i = 0; i < 50; ++i) requests += post("one", "{}");
    RawTls client(listener.port(), certificates.authorityCertificate);
    ASSERT_TRUE(client.send(requests));
    const std::vector<int> statuses = receiveReplies(client, 50, hangMs);
    EXPECT_EQ(statuses, std::vector<int>(50, 200)) << handled.load() << " handled";
}

TEST(HttpsListener, AClientThatReadsItsRepliesSlowlyIsServedWhileItTakesThemIn) {
    DataDir data;
    const CertificateFiles certificates = ensureCertificates(data.path());
    HttpsListener::Options options;
    options.logRequests = false;
    options.unreadMs = 1'000;
    // The listener's time passes by the client's pauses alone, 10 ms between its reads of a record each, so that a
    // stall of the process, which holds the reader, is none of the reader's pauses. Each reply then takes the client
    // more than twice the listener's second to read.
    HeldClock clock;
    options.clock = clock.reader();
    const std::string reply = "\"" + std::string(4 << 20, 'x') + "\"";
    HttpsListener listener(certificates, options, [&](std::string_view, std::string_view, std::string_view) {
        return HttpReply{200, reply};
    });
    RawTls client(listener.port(), certificates.authorityCertificate);
    ASSERT_TRUE(client.send(post("one", "{}") + post("two", "{}") + post("three", "{}")));
    EXPECT_EQ(receiveReplies(client, 3, hangMs, 10, [&] { clock.passedMs += 10; }), std::vector<int>(3, 200))
        << "after " << clock.passedMs.load() << " ms of the listener's";
}

TEST(HttpsListener, RequestsWaitingForTheirClientsToReadGiveUpTheirPlacesWhenTheyHoldTooMuch) {
    DataDir data;
    const CertificateFiles certificates = ensureCertificates(data.path());
    HttpsListener::Options options;
    options.logRequests = false;
    options.maxHeldBytes = 1 << 20;
    // Long enough that they would wait all through the test.
    options.unreadMs = 20'000;
    const std::string big = "\"" + std::string(256 << 10, 'x') + "\"";
    HttpsListener listener(certificates, options, [&](std::string_view route, std::string_view, std::string_view) {
        return HttpReply{200, route == "big" ? big : std::string("{}")};
    });
    // Each leaves a big reply unread and sends a whole request with a big body behind it, which waits for it to read.
    const std::string body = "\"" + std::string(300 << 10, 'y') + "\"";
    std::vector<std::unique_ptr<RawTls>> waiting;
    for (int i = 0; i < 8; ++i) {
        waiting.push_back(std::make_unique<RawTls>(listener.port(), certificates.authorityCertificate, "127.0.0.12"));
        ASSERT_TRUE(waiting.back()->send(post("big", "{}") + post("upload", body)));
    }
    // Each of them taken, and none reading or running any more: each request waits behind its unread reply, or gave up
    // its place. Nothing moves then for as long as their clients may leave their replies unread.
    ASSERT_TRUE(eventually([&] {
        const auto counts = listener.counts();
        return counts.accepted == waiting.size() && counts.reading == 0 && counts.running == 0;
    }));
    // As many of those bodies held as the budget takes.
    EXPECT_GT(listener.counts().heldBytes + body.size(), options.maxHeldBytes);
    // Another address's request whose body comes in two parts is served, while those held bodies go: its first part
    // is read, and so held, before the rest is sent.
    RawTls asking(listener.port(), certificates.authorityCertificate, "127.0.0.13");
    const std::string request = post("one", body);
    const std::uint64_t received = listener.counts().received;
    ASSERT_TRUE(asking.send(std::string_view(request).substr(0, 1000)));
    ASSERT_TRUE(eventually([&] { return listener.counts().received == received + 1000; }));
    ASSERT_TRUE(asking.send(std::string_view(request).substr(1000)));
    EXPECT_EQ(statusOf(asking.receiveReply(hangMs)), 200);
}

TEST(HttpsListener, RequestsOfOneAddressTakeTurnsWithOthersInsteadOfGoingFirst) {
    DataDir data;
    const CertificateFiles certificates = ensureCertificates(data.path());
    HttpsListener::Options options;
    options.logRequests = false;
    options.workers = 1;
    std::atomic<int> handled = 0;
    HttpsListener listener(certificates, options, [&](std::string_view, std::string_view, std::string_view) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        ++handled;
        return HttpReply{200, "{}"};
    });
    std::vector<std::unique_ptr<RawTls>> crowd;
    for (int i = 0; i < 40; ++i) {
        crowd.push_back(std::make_unique<RawTls>(listener.port(), certificates.authorityCertificate, "127.0.0.9"));
        ASSERT_TRUE(crowd.back()->send(post("one", "{}")));
    }
    RawTls other(listener.port(), certificates.authorityCertificate, "127.0.0.10");
    const int before = handled.load();
    ASSERT_TRUE(other.send(post("one", "{}")));
    EXPECT_EQ(statusOf(other.receiveReply(hangMs)), 200);
    // Its turn came after one of the crowd's, or two as it arrived, not after the crowd's every request.
    EXPECT_LE(handled.load() - before, 4) << "of " << 40 - before << " waiting";
}

TEST(HttpsListener, BodiesThatStopShortHoldNoMoreThanTheBudgetAndOnlyTheirAddressPays) {
    std::signal(SIGPIPE, SIG_IGN);
    DataDir data;
    const CertificateFiles certificates = ensureCertificates(data.path());
    HttpsListener::Options options;
    options.maxBodyBytes = 64 << 10;
    options.maxHeldBytes = 256 << 10;
    options.logRequests = false;
    HttpsListener listener(certificates, options, [](std::string_view, std::string_view body, std::string_view) {
        return HttpReply{200, format(R"({{"bytes":{0}}})", body.size())};
    });
    const auto caFile = certificates.authorityCertificate;
    const std::string body(60'000, ' ');
    // All but the last byte of each body, far more together than the budget.
    const std::string stopping = post("one", body + "}").substr(0, post("one", body + "}").size() - 1);
    // Each comes once the listener has read the last one whole: the newest body, whose deadline is the furthest,
    // stays while older ones go, so every byte sent is read.
    std::uint64_t sent = 0;
    const auto send = [&](RawTls& connection) {
        ASSERT_TRUE(connection.send(stopping));
        sent += stopping.size();
        ASSERT_TRUE(eventually([&] { return listener.counts().received == sent; }));
    };
    std::vector<std::unique_ptr<RawTls>> stalled;
    for (int i = 0; i < 8; ++i) {
        stalled.push_back(std::make_unique<RawTls>(listener.port(), caFile, "127.0.0.2"));
        ASSERT_NO_FATAL_FAILURE(send(*stalled.back()));
    }
    RawTls other(listener.port(), caFile, "127.0.0.4");
    ASSERT_NO_FATAL_FAILURE(send(other));
    RawTls asking(listener.port(), caFile, "127.0.0.3");
    ASSERT_TRUE(asking.send(post("one", body)));
    EXPECT_EQ(bodyOf(asking.receiveReply(hangMs)), R"({"bytes":60000})");
    // Those of the address that held the most gave up their places, long before their deadline.
    const auto closed =
        std::ranges::count_if(stalled, [](const auto& connection) { return connection->closedWithin(200); });
    EXPECT_GE(closed, 4);
    EXPECT_LT(closed, 8);
    EXPECT_FALSE(other.closedWithin(200)) << "one body of another address";
}

/// A listener whose deadlines lie beyond the test serves the requests that come whole however slowly a loaded machine
/// sends them; on one with a deadline of 2 s for the head and the body, or one with a keep-alive of 300 ms, only that
/// can end a connection before the guard. The strict listener's time passes only once it has what the test sent, so
/// that a pause of the process before the bytes go is no silence of the client's.
TEST(HttpsListener, EachPartOfARequestHasItsDeadlineAndAKeptConnectionServesMany) {
    DataDir data;
    const CertificateFiles certificates = ensureCertificates(data.path());
    const auto handler = [](std::string_view route, std::string_view body, std::string_view address) {
        // The client's address, without its port, for the limits that count by it.
        EXPECT_EQ(address, "127.0.0.1");
        return HttpReply{200, format(R"({{"route":"{0}","bytes":{1}}})", route, body.size())};
    };
    HttpsListener patient(certificates, withoutDeadlines(), handler);
    HttpsListener::Options options = withoutDeadlines();
    constexpr int strictMs = 2'000;
    options.headMs = options.bodyMs = strictMs;
    HeldClock strictClock;
    options.clock = strictClock.reader();
    HttpsListener strict(certificates, options, handler);
    options = withoutDeadlines();
    options.keepAliveMs = 300;
    HttpsListener brief(certificates, options, handler);
    const auto caFile = certificates.authorityCertificate;

    RawTls kept(patient.port(), caFile);
    // Two requests in one write, then a third: each answered in turn on the same connection.
    ASSERT_TRUE(kept.send(post("one", "{}") + post("two", "[1,2]")));
    std::string replies = kept.receiveReply(hangMs);
    const std::string first = replies.substr(0, replies.find("}") + 1);
    EXPECT_EQ(bodyOf(first), R"({"route":"one","bytes":2})");
    if (replies.size() == first.size()) replies += kept.receiveReply(hangMs);
    EXPECT_EQ(bodyOf(replies.substr(first.size())), R"({"route":"two","bytes":5})");
    ASSERT_TRUE(kept.send(post("three", "{}")));
    EXPECT_EQ(bodyOf(kept.receiveReply(hangMs)), R"({"route":"three","bytes":2})");
    // Idle past the keep-alive time, it is closed.
    RawTls idle(brief.port(), caFile);
    ASSERT_TRUE(idle.send(post("one", "{}")));
    EXPECT_EQ(bodyOf(idle.receiveReply(hangMs)), R"({"route":"one","bytes":2})");
    EXPECT_TRUE(idle.closedWithin(hangMs));

    const struct {
        const char* name;
        std::string sent;
        int status; // 0: closed without a reply
    } cases[] = {
        {"nothing after the handshake", "", 0},
        {"half a head", "POST /x HTTP/1.1\r\nHost: lo", 408},
        {"a body that stops", "POST /x HTTP/1.1\r\nHost: localhost\r\nContent-Length: 10\r\n\r\n{}", 408},
        {"a GET", "GET /login HTTP/1.1\r\nHost: localhost\r\n\r\n", 405},
        {"another path", "POST /a/b HTTP/1.1\r\nHost: localhost\r\nContent-Length: 0\r\n\r\n", 404},
        {"HTTP/1.1 without a host", "POST /x HTTP/1.1\r\nContent-Length: 0\r\n\r\n", 400},
        {"two hosts", "POST /x HTTP/1.1\r\nHost: localhost\r\nHost: other\r\nContent-Length: 0\r\n\r\n", 400},
        {"HTTP/1.0 without a host", "POST /x HTTP/1.0\r\nContent-Length: 0\r\n\r\n", 200},
        {"HTTP/2.0", "POST /x HTTP/2.0\r\n\r\n", 505},
    };
    for (const auto& [name, sent, status] : cases) {
        // What a deadline ends, on the strict listener.
        const bool byDeadline = status == 0 || status == 408;
        const HttpsListener::Counts before = strict.counts();
        RawTls connection((byDeadline ? strict : patient).port(), caFile);
        if (!sent.empty()) {
            ASSERT_TRUE(connection.send(sent)) << name;
        }
        if (byDeadline) {
            ASSERT_TRUE(eventually([&] {
                const auto counts = strict.counts();
                return counts.accepted > before.accepted && counts.received == before.received + sent.size();
            })) << name;
            // The head's deadline and the body's after it.
            strictClock.passedMs += 2 * strictMs;
        }
        const std::string reply = connection.receiveReply(hangMs);
        EXPECT_EQ(statusOf(reply), status) << name << ": " << reply;
        if (status == 0) {
            EXPECT_TRUE(connection.closedWithin(hangMs)) << name;
        }
    }
}

TEST(HttpsListener, ALoginReplyIsGzippedAtMostNeverBrotli) {
    ServerFixture fixture;
    const struct {
        std::string_view accept;
        std::string_view coding;
    } cases[] = {
        {"br, gzip, deflate", "gzip"}, {"br", ""}, {"", ""}, {"gzip;q=0, *", ""}, {"*;q=0.5", "gzip"},
    };
    for (const auto& [accept, coding] : cases) {
        RawTls connection(fixture.server->gamePort(), fixture.server->caFile());
        const std::string header = accept.empty() ? "" : format("Accept-Encoding: {0}\r\n", accept);
        ASSERT_TRUE(connection.send(post("login", loginBody, header)));
        const std::string reply = connection.receiveReply(hangMs);
        ASSERT_EQ(statusOf(reply), 200) << reply.substr(0, 200);
        EXPECT_EQ(headerOf(reply, "content-encoding"), coding) << accept;
        const std::string body = bodyOf(reply);
        const std::string plain = coding.empty() ? body : [&] {
            const Bytes bytes =
                GZip::decompress(std::span(reinterpret_cast<const std::uint8_t*>(body.data()), body.size()));
            return std::string(bytes.begin(), bytes.end());
        }();
        EXPECT_TRUE(plain.starts_with("{")) << accept;
        EXPECT_NE(plain.find("sessionToken"), std::string::npos) << accept;
    }
    // A small reply is sent as it is.
    EXPECT_EQ(replyEncoding("gzip", 300), "");
}

TEST(HttpRequestReader, ReadsWhatComesInAnyPiecesAndRefusesWhatItCannotFrame) {
    std::string manyHeaders;
    for (int i = 0; i < 11; ++i) manyHeaders += "H: 1\r\n";
    const struct {
        const char* name;
        std::string bytes;
        int failure; // 0: one request with `body`
        std::string body;
    } cases[] = {
        {"a length", "POST /a HTTP/1.1\r\nContent-Length: 3\r\n\r\nabc", 0, "abc"},
        {"bare line feeds", "\r\nPOST /a HTTP/1.1\nContent-Length: 2\n\nab", 0, "ab"},
        {"chunks and a trailer",
         "POST /a HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n3;x=y\r\nabc\r\n2\r\nde\r\n0\r\nT: 1\r\n\r\n", 0,
         "abcde"},
        {"agreeing copies of the length", "POST /a HTTP/1.1\r\nContent-Length: 2, 2\r\n\r\nab", 0, "ab"},
        {"lengths that differ", "POST /a HTTP/1.1\r\nContent-Length: 2\r\nContent-Length: 3\r\n\r\nabc", 400, ""},
        {"a length and chunks", "POST /a HTTP/1.1\r\nContent-Length: 3\r\nTransfer-Encoding: chunked\r\n\r\n", 400, ""},
        {"a signed length", "POST /a HTTP/1.1\r\nContent-Length: +3\r\n\r\nabc", 400, ""},
        {"a length at the limit", "POST /a HTTP/1.1\r\nContent-Length: 64\r\n\r\n" + std::string(64, 'x'), 0,
         std::string(64, 'x')},
        {"chunks up to the limit",
         "POST /a HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n40\r\n" + std::string(64, 'x') + "\r\n0\r\n\r\n", 0,
         std::string(64, 'x')},
        {"a length over the limit", "POST /a HTTP/1.1\r\nContent-Length: 65\r\n\r\n", 413, ""},
        {"a length past 64 bits", "POST /a HTTP/1.1\r\nContent-Length: 99999999999999999999999\r\n\r\n", 413, ""},
        {"chunks over the limit",
         "POST /a HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n40\r\n" + std::string(64, 'x') + "\r\n1\r\n", 413, ""},
        {"a bad chunk size", "POST /a HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n", 400, ""},
        {"another coding", "POST /a HTTP/1.1\r\nTransfer-Encoding: gzip\r\n\r\n", 400, ""},
        {"a coding before chunks", "POST /a HTTP/1.1\r\nTransfer-Encoding: gzip, chunked\r\n\r\n", 400, ""},
        {"chunks named twice", "POST /a HTTP/1.1\r\nTransfer-Encoding: chunked\r\nTransfer-Encoding: chunked\r\n\r\n",
         400, ""},
        {"a folded header", "POST /a HTTP/1.1\r\nA: 1\r\n 2\r\n\r\n", 400, ""},
        {"space before a colon", "POST /a HTTP/1.1\r\nA : 1\r\n\r\n", 400, ""},
        {"a head too long", "POST /a HTTP/1.1\r\nA: " + std::string(300, 'x') + "\r\n\r\n", 431, ""},
        {"a head too long, unended", "POST /a HTTP/1.1\r\nA: " + std::string(300, 'x'), 431, ""},
        {"too many headers", "POST /a HTTP/1.1\r\n" + manyHeaders + "\r\n", 431, ""},
        {"no version", "POST /a\r\n\r\n", 400, ""},
        {"an absolute target", "POST http://x/a HTTP/1.1\r\n\r\n", 400, ""},
        {"HTTP/3.0", "POST /a HTTP/3.0\r\n\r\n", 505, ""},
    };
    HttpRequestReader::Limits limits;
    limits.maxHeadBytes = 256;
    limits.maxHeaders = 10;
    limits.maxBodyBytes = 64;
    for (const auto& [name, bytes, failure, body] : cases) {
        // Whole, and one byte at a time, read alike.
        for (const bool piecewise : {false, true}) {
            HttpRequestReader reader(limits);
            if (piecewise) {
                for (const char c : bytes) reader.feed(std::string_view(&c, 1));
            } else {
                reader.feed(bytes);
            }
            if (failure != 0) {
                EXPECT_EQ(reader.stage(), HttpRequestReader::Stage::Failed) << name;
                EXPECT_EQ(reader.failure(), failure) << name;
                continue;
            }
            ASSERT_EQ(reader.stage(), HttpRequestReader::Stage::Complete) << name;
            const HttpRequest request = reader.take();
            EXPECT_EQ(request.body, body) << name;
            EXPECT_EQ(request.path, "/a") << name;
            EXPECT_EQ(reader.stage(), HttpRequestReader::Stage::Idle) << name;
        }
    }

    // The connection's fate, and a request behind another.
    HttpRequestReader reader(limits);
    reader.feed(
        "POST /a?q=1 HTTP/1.0\r\nContent-Length: 0\r\n\r\nPOST /b HTTP/1.1\r\nConnection: Close\r\nExpect: "
        "100-continue\r\nContent-Length: 1\r\n\r\n");
    HttpRequest first = reader.take();
    EXPECT_EQ(first.path, "/a");
    EXPECT_FALSE(first.keepAlive);
    ASSERT_EQ(reader.stage(), HttpRequestReader::Stage::Body);
    EXPECT_TRUE(reader.awaitsContinue());
    reader.feed("x");
    ASSERT_EQ(reader.stage(), HttpRequestReader::Stage::Complete);
    const HttpRequest second = reader.take();
    EXPECT_EQ(second.path, "/b");
    EXPECT_FALSE(second.keepAlive);
    EXPECT_EQ(*second.header("expect"), "100-continue");
}

} // namespace
} // namespace server::testing
