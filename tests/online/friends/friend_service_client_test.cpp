/*
 * Runs a real client against a TLS server on the loopback interface that plays a scripted byte
 * stream, then checks what the client writes, how it splits what it reads into lines, when the
 * connection ends and what reaches the log. A test calls serve before open, because open takes its
 * port from the running server. The server's handler and the test share received and ended under
 * lock, and cutNow as an atomic. Since the bytes cross a real socket, the tests poll for an
 * outcome with a time limit instead of expecting it at once.
 */
#include "online/friends/friend_service_client.h"

#include <atomic>
#include <future>
#include <mutex>
#include <thread>

#include <gmock/gmock.h>

#include "core/log_hook.h"
#include "platform/net/loopback_certificate.h"
#include "platform/net/loopback_tls_server.h"
#include "support/eventually.h"

namespace online {
namespace {

using namespace std::chrono_literals;
using Connection = net::LoopbackTlsServer::Connection;
using support::eventually;
using testing::HasSubstr;

/// Every line that any thread logs while it lives, DEBUG included.
class DebugLog {
public:
    // Installing a hook hands back the one it replaces, which the destructor puts back. The
    // collected text is static, so lines gathered under an earlier DebugLog are still there unless
    // clear is called.
    DebugLog() : previous_(qel::lib::setLogHook(hook)) {}
    ~DebugLog() { qel::lib::setLogHook(previous_); }

    // Returns a copy made under the lock, so the caller can search it while other threads go on
    // logging.
    static std::string all() {
        const std::scoped_lock hold(lock());
        return text();
    }

private:
    // The mutex and the text are function statics because the hook's lambdas capture nothing and
    // so cannot reach an instance. The language makes their first initialization safe even when
    // two threads log at once.
    static std::mutex& lock() {
        static std::mutex m;
        return m;
    }
    static std::string& text() {
        static std::string t;
        return t;
    }
    // The first lambda accepts whatever severity it is asked about, which is what lets DEBUG lines
    // through. The second appends the line and its newline under one lock, so lines from different
    // threads do not mix.
    static constexpr qel::lib::LogHook hook{[](qel::lib::LogSeverity) { return true; },
                                            [](qel::lib::LogSeverity, std::string_view line) {
                                                const std::scoped_lock hold(lock());
                                                text().append(line).push_back('\n');
                                            }};
    const qel::lib::LogHook& previous_;

public:
    void clear() {
        const std::scoped_lock hold(lock());
        text().clear();
    }
};

// Doubled braces are the format string's way to write single ones. The text goes in unescaped, so
// it must hold no quote or backslash, and the final newline is what ends the line for the client.
std::string chatLine(std::string_view text) {
    return format(R"({{"type":"chat-msg","data":{{"on":1,"name":"Kit","text":"{0}","chat":0}}}})", text) + "\n";
}

struct FriendServiceClientTest : testing::Test {
    /// A service that reads the authentication line, then writes `script` in pieces and keeps the connection until
    /// the client ends it, or cuts it when `cut` once `cutNow` is set. What it reads goes into `received` as it comes.
    void serve(std::vector<std::string> script, bool cut = false) {
        // The old server goes before the shared fields are reset, because its handler may write
        // them until it has stopped. With no handler running, they can be reset without the lock.
        server.reset();
        received.clear();
        ended = false;
        cutNow = false;
        server = std::make_unique<net::LoopbackTlsServer>(
            [this, script = std::move(script), cut](Connection& connection) {
                // Whether the client's stream goes on.
                const auto take = [&] {
                    // The read waits outside the lock, so receivedText and endSeen are not held up
                    // while the client is silent. An empty read means that the client's stream has
                    // ended.
                    const std::string more = connection.read(4096);
                    const std::scoped_lock hold(lock);
                    received += more;
                    ended = more.empty();
                    return !ended;
                };
                // Nothing of the script is written before a whole first line has come in. One read
                // may bring more than that line, and the surplus stays in received.
                while (receivedText().find('\n') == std::string::npos) {
                    if (!take()) return;
                }
                for (const auto& piece : script) {
                    connection.write(piece);
                    // The pause makes it likely that the client gets the pieces in separate reads;
                    // written back to back, they could be merged by the transport.
                    std::this_thread::sleep_for(5ms);
                }
                if (cut) {
                    // Once the client has taken what came before the cut, which a reset would throw away.
                    eventually([&] { return cutNow.load(); });
                    return connection.cut();
                }
                // Reading on to the end of the stream is what sets ended, which endSeen reports to
                // the test.
                while (take()) {
                }
            },
            certificate.file(), certificate.file());
    }

    std::shared_ptr<FriendServiceClient> open(Option<net::NetTcpClient::PingSettings> ping = None) {
        FriendServiceClient::Args args{
            {"127.0.0.1", static_cast<std::uint16_t>(server->port()), ping, certificate.file()},
            {Guid::parseOrThrow("0f1e2d3c-4b5a-4978-8695-a4b3c2d1e0f9")},
            ClientVersion{"1.2.3"},
            ClientPlatform::devel};
        return FriendServiceClient::open(std::move(args), FriendStatus::Online{});
    }

    // Pops until the queue is empty. The failed pop must also reset its output, so a caller can't
    // mistake the previous message for a new one.
    std::vector<IInMsg> drain(FriendServiceClient& client) {
        std::vector<IInMsg> all;
        Option<IInMsg> msg;
        while (client.tryPopMessage(msg)) all.push_back(msg.get());
        EXPECT_TRUE(msg.isNone());
        return all;
    }

    std::string receivedText() {
        const std::scoped_lock hold(lock);
        return received;
    }
    /// The service has read the end of the client's stream.
    bool endSeen() {
        const std::scoped_lock hold(lock);
        return ended;
    }

    // std::get throws for another kind of message, so a wrong kind fails the test here.
    static std::string textOf(const IInMsg& msg) { return std::get<InMsg::ChatMsg>(msg.v).text; }

    // Declared before the server, so it is destroyed after it and its file is there for as long as
    // the server runs.
    net::LoopbackCertificate certificate;
    std::mutex lock;
    std::string received;
    bool ended = false;
    // Atomic because the handler polls it without taking lock.
    std::atomic<bool> cutNow = false;
    // Last, so that it goes first: its handlers write `received` until it has stopped them.
    std::unique_ptr<net::LoopbackTlsServer> server;
};

TEST_F(FriendServiceClientTest, AuthenticatesFirstThenSendsOneLineAMessage) {
    serve({});
    const auto client = open(some(net::NetTcpClient::PingSettings{FriendServiceClient::pingByte, 30ms}));
    // Both messages are handed over without waiting for the connection. The expected text opens
    // with the newline that ends the line before them, so they are matched as whole lines.
    client->sendThreadSafe(IOutMsg(OutMsg::FindFriend{"Ki"}));
    client->sendThreadSafe(IOutMsg(OutMsg::CancelSingleMatchmaking::instance));
    const std::string messages =
        "\n"
        R"({"type":"find-friend","data":{"nameStartsWith":"Ki"}})"
        "\n"
        R"({"type":"cancel-single-matchmaking","data":{}})"
        "\n";
    // An idle connection carries empty lines, the first of them right after the messages.
    ASSERT_TRUE(eventually([&] { return receivedText().find(messages + "\n") != std::string::npos; }));
    client->close();
    // What came before the close is read whole once the service has seen the stream end.
    ASSERT_TRUE(eventually([&] { return client->closed() && endSeen(); }));
    const std::string all = receivedText();
    EXPECT_EQ(all.substr(0, all.find('\n')),
              R"({"type":"auth","data":{"sessionToken":"0f1e2d3c-4b5a-4978-8695-a4b3c2d1e0f9","status":"online",)"
              R"("gameVersion":"1.2.3","clientPlatform":"devel"}})");
    EXPECT_THAT(all, HasSubstr(messages + "\n"));
    // Lines end in a bare newline, with no carriage return before it.
    EXPECT_EQ(all.find('\r'), std::string::npos);
}

TEST_F(FriendServiceClientTest, LinesAreCutWhereverTheReadsEnd) {
    // Two lines in one write, a line over three writes, a ping, and the start of a line with the end of another.
    serve({chatLine("a") + chatLine("b"), R"({"type":"chat-msg","da)", R"(ta":{"on":1,"name":"Kit",)",
           std::string(R"("text":"c","chat":0}})") + "\n\n" + R"({"type":"chat-msg",)",
           R"("data":{"on":1,"name":"Kit","text":"d","chat":1}})"
           "\n"});
    const auto client = open();
    std::vector<IInMsg> all;
    ASSERT_TRUE(eventually([&] {
        for (auto& msg : drain(*client)) all.push_back(std::move(msg));
        return all.size() >= 4;
    }));
    // The wait is satisfied by four or more, so the exact count is checked here: the empty lines
    // must not have become messages.
    ASSERT_EQ(all.size(), 4u);
    EXPECT_EQ(textOf(all[0]), "a");
    EXPECT_EQ(textOf(all[1]), "b");
    EXPECT_EQ(textOf(all[2]), "c");
    EXPECT_EQ(std::get<InMsg::ChatMsg>(all[3].v).chat, ChatType::Party);
    EXPECT_FALSE(client->closed());
    client->close();
}

TEST_F(FriendServiceClientTest, HostileLinesAreSkippedOrEndTheConnection) {
    // Sized so that the line with its newline fills the buffer exactly. An empty chat line is 68
    // bytes, newline included, so the text is bufferBytes - 68 characters, and one more character
    // ends the connection.
    const std::string longText(FriendServiceClient::bufferBytes - chatLine("").size(), 'x');
    struct Case {
        std::string name;
        std::vector<std::string> script;
        bool cut;
        /// Chat lines queued, and whether the connection ends by itself.
        std::size_t queued;
        bool closes;
        /// The service said that it is full.
        bool full = false;
    };
    std::string flood;
    for (int i = 0; i < 10'000; ++i) flood += chatLine(toText(i));
    // A line that is not a JSON object is skipped and the connection goes on, while an object that
    // is no valid message, or an error from the service, ends it. A good line behind such an
    // object in the same write is still queued, hence the cases that both queue one line and
    // close.
    const Case cases[] = {
        {"a line at the limit", {chatLine(longText), chatLine("after")}, false, 2, false},
        {"one byte over", {chatLine(longText + "x"), chatLine("after")}, false, 0, true},
        {"invalid JSON", {"{\"type\": \"chat-msg\",\n", "[1, 2]\n", chatLine("after")}, false, 1, false},
        {"an unknown type",
         {R"({"type":"chat-message","data":{}})"
          "\n" +
          chatLine("behind")},
         false,
         1,
         true},
        {"data that is no object",
         {R"({"type":"chat-msg","data":[]})"
          "\n"},
         false,
         0,
         true},
        {"a server error",
         {R"({"error":"bad token"})"
          "\n" +
          chatLine("behind")},
         false,
         1,
         true},
        {"the service full",
         {R"({"error":"full"})"
          "\n"},
         false,
         0,
         true,
         true},
        {"a cut mid-line", {chatLine("whole") + R"({"type":"chat-msg","data":{"on")"}, true, 1, true},
        {"a flood", {flood}, false, 10'000, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        serve(c.script, c.cut);
        const auto client = open();
        std::vector<IInMsg> all;
        const auto take = [&] {
            for (auto& msg : drain(*client)) all.push_back(std::move(msg));
        };
        if (c.cut) {
            EXPECT_TRUE(eventually([&] {
                take();
                return all.size() >= c.queued;
            }));
            cutNow = true;
        }
        if (c.closes) {
            EXPECT_TRUE(eventually([&] { return client->closed(); }));
            // Read after closed has turned true, when the reason for the end is settled.
            EXPECT_EQ(client->refusedFull(), c.full);
        } else {
            // Ten thousand lines take seconds under the sanitizers on a busy machine; success ends the wait at once.
            EXPECT_TRUE(eventually(
                [&] {
                    take();
                    return all.size() >= c.queued;
                },
                60s));
            EXPECT_FALSE(client->closed());
        }
        // Messages queued before a close can still be popped after it, and in the closing cases
        // without a cut this is the first drain. In the others it catches a surplus message.
        take();
        EXPECT_EQ(all.size(), c.queued);
        // The number of queued lines tells the cases apart, so a new case with one of these counts
        // must use the same texts or get a branch of its own.
        if (c.queued == 10'000) {
            EXPECT_EQ(textOf(all.front()), "0");
            EXPECT_EQ(textOf(all.back()), "9999");
        } else if (c.queued == 2) {
            EXPECT_EQ(textOf(all[0]), longText);
            EXPECT_EQ(textOf(all[1]), "after");
        } else if (c.queued == 1) {
            EXPECT_THAT(textOf(all[0]), testing::AnyOf("after", "behind", "whole"));
        }
        client->close();
        EXPECT_TRUE(eventually([&] { return client->closed(); }));
        server.reset();
    }
}

TEST_F(FriendServiceClientTest, TheNonceNeverReachesTheLog) {
    DebugLog log;
    // "c2LripF2sd0dU5G=" is the nonce "secretnonce", 7365637265746e6f6e6365 in hexadecimal.
    const std::string matched =
        R"({"type":"matchmaking-matched","data":{"response":{"gameModeWithTeams":{)"
        R"("type":"teamBased","gameMode":"payload","teamA":{"users":{},"bots":{}},)"
        R"("teamB":{"users":{},"bots":{}}},"nonce":"c2VjcmV0bm9uY2U=","map":"m","rngSeed":1,)"
        R"("pointsLimitOverride":null,"timeLimitOverride":600,"sessionMode":{"type":"offline"}}}})"
        "\n";
    // The first line is a complete message and gets enqueued, the second is JSON that lacks most
    // of the message, and the third is cut off and is no JSON. They take different logging paths,
    // and the nonce has to stay out of each.
    serve({matched,
           R"({"type":"matchmaking-matched","data":{"response":{"nonce":"S3CRETNONCE","x":1}}})"
           "\n",
           R"({"type":"matchmaking-matched","data":{"nonce":"S3CRETNONCE",)"
           "\n"});
    const auto client = open();
    ASSERT_TRUE(eventually([&] { return client->closed(); }));
    ASSERT_TRUE(client->tryPopMessage().isSome());
    const std::string all = DebugLog::all();
    EXPECT_THAT(all, HasSubstr("Received message, enqueueing: MatchmakingMatched("));
    // The nonce is looked for as it was sent and as hexadecimal, since printing the parsed message
    // could show its bytes in either form.
    EXPECT_THAT(all, testing::Not(HasSubstr("c2VjcmV0bm9uY2U")));
    EXPECT_THAT(all, testing::Not(HasSubstr("7365637265746e6f6e6365")));
    EXPECT_THAT(all, HasSubstr("Read message string"));
    EXPECT_THAT(all, HasSubstr("Can't parse JSON"));
    EXPECT_THAT(all, HasSubstr("Can't parse server message, closing connection."));
    EXPECT_THAT(all, HasSubstr("#####"));
    EXPECT_THAT(all, testing::Not(HasSubstr("S3CRETNONCE")));
    // The session token goes out in the authentication line, so this covers what the client logs
    // about its own sending.
    EXPECT_THAT(all, testing::Not(HasSubstr("0f1e2d3c-4b5a")));
}

} // namespace
} // namespace online
