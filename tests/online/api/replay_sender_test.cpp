/*
 * Uploads recordings through ReplaySender to a TLS server on the loopback address and checks the
 * raw bytes that arrive. A four-byte length, the description, the replay id and the session token
 * come first in plain form, then one gzip stream with the recorded bytes. The upload helper opens
 * the sender, lets the test record into it and waits for both ends to finish; the last test runs
 * its own server, which cuts the connection instead of reading.
 */
#include "online/api/replay_sender.h"

#include <future>
#include <thread>

#include <gmock/gmock.h>

#include "core/binary/gzip.h"
#include "platform/net/loopback_certificate.h"
#include "platform/net/loopback_tls_server.h"
#include "support/log_capture.h"

namespace online {
namespace {

using namespace std::chrono_literals;

constexpr std::string_view token = "0f0e0d0c-0b0a-4908-8706-050403020100";
constexpr std::string_view replay = "01234567-89ab-cdef-0011-223344556677";

ReplaySender::ToSend toSend(std::string_view meta) {
    return {{Guid::parseOrThrow(token)}, {QGuid::fromStringAllocatingThrowing(replay)}, ClientMeta(meta)};
}

struct ReplaySenderTest : testing::Test {
    /// Everything one upload sent, once the sender has ended.
    std::string upload(std::string_view meta, const std::function<void(ReplaySender&)>& record) {
        std::promise<std::string> uploaded;
        const net::LoopbackTlsServer sink([&](auto& connection) { uploaded.set_value(connection.readAll()); },
                                          certificate.file(), certificate.file());
        // Declared after the sink and the promise, the sender is destroyed before them, so the
        // sink exists for as long as the sender may talk to it.
        const auto sender = ReplaySender::open(
            {"127.0.0.1", static_cast<std::uint16_t>(sink.port()), None, certificate.file()}, toSend(meta));
        record(*sender);
        auto bytes = uploaded.get_future();
        EXPECT_EQ(bytes.wait_for(60s), std::future_status::ready);
        // The sink can have read the last byte before the sender reports itself closed, so this
        // polls instead of checking once.
        for (int waited = 0; !sender->closed() && waited < 60'000; ++waited) std::this_thread::sleep_for(1ms);
        EXPECT_TRUE(sender->closed());
        return bytes.get();
    }

    static std::string unzipped(std::string_view gzip) {
        const Bytes bytes =
            GZip::decompress(std::span(reinterpret_cast<const std::uint8_t*>(gzip.data()), gzip.size()));
        return {bytes.begin(), bytes.end()};
    }

    support::LogCapture log;
    net::LoopbackCertificate certificate;
};

TEST_F(ReplaySenderTest, SendsThePlainHeaderThenEverythingQueuedThroughOneGzipStream) {
    const std::string sent = upload("", [](ReplaySender& sender) {
        // Queued before the connection is up, and closed before it is.
        IReplaySender& recorder = sender;
        const std::uint8_t bytes[] = {'x', 'a', 'b', 'y'};
        recorder.sendThreadSafe('u');
        recorder.sendThreadSafeBE(0x01020304);
        // Offset 1 and count 2 pick 'a' and 'b', so the stream holds 1 + 4 + 2 = 7 bytes.
        recorder.sendThreadSafe(bytes, 1, 2);
        recorder.close();
    });
    // With an empty description the plain part is 4 + 0 + 36 + 36 = 76 bytes.
    ASSERT_GE(sent.size(), 76u);
    EXPECT_EQ(sent.substr(0, 4), std::string(4, '\0'));
    EXPECT_EQ(sent.substr(4, 36), replay);
    EXPECT_EQ(sent.substr(40, 36), token);
    // Decompressing checks the trailer too.
    EXPECT_EQ(unzipped(sent.substr(76)), std::string("u\x01\x02\x03\x04"
                                                     "ab",
                                                     7));
}

TEST_F(ReplaySenderTest, TheDescriptionIsAsciiWithItsLengthInFront) {
    // The length is big-endian and counts what is sent: 1024 is 0x0400, 1100 characters are cut to
    // 1024, and the last text counts 12 because é becomes one question mark. The explicit 4 keeps
    // the zero bytes, at which a plain literal would end.
    const std::pair<std::string, std::string> cases[] = {
        {std::string(1024, 'm'), std::string("\0\0\x04\0", 4) + std::string(1024, 'm')},
        {std::string(1100, 'm'), std::string("\0\0\x04\0", 4) + std::string(1024, 'm')},
        {"v1\nandroid é", std::string("\0\0\0\x0c", 4) + "v1\nandroid ?"},
    };
    for (const auto& [meta, header] : cases) {
        const auto sent = upload(meta, [](ReplaySender& sender) { sender.close(); });
        EXPECT_EQ(sent.substr(0, header.size()), header);
        EXPECT_EQ(sent.substr(header.size(), 36), replay);
        // An upload with nothing recorded still carries a complete gzip stream after the two ids
        // of 36 characters.
        EXPECT_EQ(unzipped(sent.substr(header.size() + 72)), "");
    }
}

TEST_F(ReplaySenderTest, ItsTextFormMasksTheSessionToken) {
    const auto values = toSend("meta");
    EXPECT_EQ(toText(values), format("ToSend(sessionToken: #####, replayId: ReplayId(id: {0}), clientMeta: "
                                     "ClientMeta(meta: meta))",
                                     replay));
    EXPECT_EQ(values.sessionToken.asString(), token);
    const ServerAPI api({{{"game.example"}, {8080}}, false}, {.caFile = "ca.pem"});
    // Host and CA file come from the API, while the given port 9000 takes the place of its 8080.
    EXPECT_EQ(ReplaySender::argsFor(api, {{9000}}), (net::NetTcpClient::Args{"game.example", 9000, None, "ca.pem"}));
}

TEST_F(ReplaySenderTest, ASinkThatGoesAwayEndsTheUploadQuietly) {
    const net::LoopbackTlsServer sink([](auto& connection) { connection.cut(); }, certificate.file(),
                                      certificate.file());
    const auto sender = ReplaySender::open(
        {"127.0.0.1", static_cast<std::uint16_t>(sink.port()), None, certificate.file()}, toSend("m"));
    // The sender may notice the cut only some frames later, so frames keep going out until it
    // closes or the limit is reached.
    for (int frame = 0; frame < 60'000 && !sender->closed(); ++frame) {
        sender->sendThreadSafe(std::vector<std::uint8_t>(1000, 1));
        std::this_thread::sleep_for(1ms);
    }
    EXPECT_TRUE(sender->closed());
    EXPECT_THAT(log.errors(), testing::IsEmpty());
}

} // namespace
} // namespace online
