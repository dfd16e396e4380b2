/*
 * Sends framed replays over TLS to the replay port of a running local server and checks, through
 * the game's own actions, what was kept. A closed connection does not yet mean a stored replay, so
 * the tests then poll the list of featured replays or ask for one by its id. A refusal is not
 * reported to the sender; it shows in what can be found once a later, well-formed upload has been
 * stored.
 */
#include "server/replays/replay_sink.h"

#include <chrono>
#include <fstream>
#include <iterator>
#include <thread>

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <sys/socket.h>
#include <unistd.h>

#include "core/binary/gzip.h"
#include "core/exts/encodings.h"
#include "core/json/json.h"
#include "server/content/game_content.h"
#include "server/support/server_fixture.h"
#include "support/eventually.h"

namespace server::testing {
namespace {

/// Writes `bytes` to the sink over TLS as the client's replay sender does, verifying the server, and waits until the
/// server closes its side.
bool upload(const LocalServer& server, std::span<const std::uint8_t> bytes) {
    const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(std::uint16_t(server.replayPort()));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(socket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) return false;
    SSL_CTX* context = SSL_CTX_new(TLS_client_method());
    SSL_CTX_load_verify_locations(context, server.caFile().c_str(), nullptr);
    SSL_CTX_set_verify(context, SSL_VERIFY_PEER, nullptr);
    SSL* ssl = SSL_new(context);
    // This only sends the name to the server; SSL_set1_host is what has the certificate checked
    // against it. Both are needed, as the socket was connected by address.
    SSL_set_tlsext_host_name(ssl, "localhost");
    SSL_set1_host(ssl, "localhost");
    SSL_set_fd(ssl, socket);
    bool sent = SSL_connect(ssl) == 1;
    for (std::size_t at = 0; sent && at < bytes.size();) {
        // Written in pieces of at most 4096 bytes: 10000 bytes go as 4096, 4096 and 1808. A failed
        // write gives zero or less, which ends the loop, and the clamp below keeps a negative
        // count out of the unsigned offset.
        const int count = SSL_write(ssl, bytes.data() + at, int(std::min<std::size_t>(bytes.size() - at, 4096)));
        sent = count > 0;
        at += std::size_t(std::max(count, 0));
    }
    if (sent) SSL_shutdown(ssl);
    std::uint8_t rest[64];
    // What arrives is thrown away, and a close and an error end the wait alike. True therefore
    // means that all bytes were written, not that the replay was accepted.
    while (sent && SSL_read(ssl, rest, sizeof rest) > 0) {
    }
    SSL_free(ssl);
    SSL_CTX_free(context);
    ::close(socket);
    return sent;
}

// Lays out an upload: the length of `meta` in four bytes, then `meta`, the replay's id, the
// session token and the gzip data. Only `meta` has its length sent, so a reader must know the
// sizes of the two ids beforehand.
std::vector<std::uint8_t> frame(std::string_view meta, std::string_view replayId, std::string_view sessionToken,
                                std::span<const std::uint8_t> gzipped) {
    std::vector<std::uint8_t> bytes;
    const auto length = std::uint32_t(meta.size());
    // Highest byte first: a `meta` of 30 bytes is announced as 00 00 00 1E.
    for (const int shift : {24, 16, 8, 0}) bytes.push_back(std::uint8_t(length >> shift));
    for (const std::string_view text : {meta, replayId, sessionToken})
        bytes.insert(bytes.end(), text.begin(), text.end());
    bytes.insert(bytes.end(), gzipped.begin(), gzipped.end());
    return bytes;
}

/// Asks every 20 ms until at least `count` are listed, the uploads being stored on a thread of their own.
JsonList featured(GameClient& client, std::size_t count = 1) {
    JsonList listed;
    support::eventually(
        [&] {
            listed = *at(client.action("list-featured-replays", {}).json(), "replays").asList();
            return listed.size() >= count;
        },
        std::chrono::minutes(1), std::chrono::milliseconds(20));
    // The outcome of the wait is not passed on: the list may hold fewer than `count` when time
    // runs out, so callers check its size.
    return listed;
}

TEST(ReplaySink, StoresAnUploadThatIsListedAndFetchedBack) {
    ServerFixture fixture;
    GameClient client = fixture.client();
    client.login();
    ASSERT_EQ(client.action("set-nickname", {{"nickname", "Recorder"}}).body, "\"OK\"");
    const std::vector<std::uint8_t> stream(5000, 7);
    const Bytes gzipped = GZip::compress(stream);
    const std::string meta = "v1.0\ndevel\nPL/foundry\ndesk\ngpu";
    const std::string stranger = "00000000-0000-4000-8000-000000000001";
    const std::string replayId = "0f0e0d0c-0b0a-4908-8706-050403020100";

    // An upload of no session is dropped after its header.
    ASSERT_TRUE(upload(*fixture.server, frame(meta, "0f0e0d0c-0b0a-4908-8706-0504030201ff", stranger, gzipped)));
    ASSERT_TRUE(upload(*fixture.server, frame(meta, replayId, client.sessionToken, gzipped)));

    const JsonList replays = featured(client);
    ASSERT_EQ(replays.size(), 1u);
    EXPECT_EQ(textAt(replays[0], "username"), "Recorder");
    EXPECT_EQ(textAt(replays[0], "client.id"), replayId);
    EXPECT_EQ(textAt(replays[0], "client.userId"), client.userId);
    EXPECT_EQ(textAt(replays[0], "client.map"), assetGuid("maps/foundry"));
    EXPECT_EQ(textAt(replays[0], "client.mode"), "payload");
    EXPECT_EQ(textAt(replays[0], "client.character"), assetGuid("characters/rook"));
    EXPECT_EQ(integerAt(replays[0], "client.level"), 0);

    const JsonNode found = client.action("get-featured-replay", {{"id", replayId}}).json();
    EXPECT_EQ(textAt(found, "type"), "found");
    EXPECT_EQ(GZip::decompress(Base64::decode(textAt(found, "data"))), stream);
}

/// The most memory that this process has held so far, in bytes.
std::size_t peakResidentBytes() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        // The line reads like "VmHWM:   20480 kB": the label's six characters are cut off, stoul
        // skips the blanks and stops at the unit, and 20480 kB become 20971520 bytes.
        if (line.starts_with("VmHWM:")) return std::stoul(line.substr(6)) * 1024;
    }
    return 0;
}

TEST(ReplaySink, BombsAndNoiseAreRefusedAsTheyComeWithoutBeingHeld) {
    ServerFixture fixture;
    GameClient client = fixture.client();
    client.login();
    const std::string meta = "v1.0\ndevel\nPL/foundry";
    // 256 MB of zeros in a quarter of a megabyte, and random bytes that are no gzip stream.
    GZip::Compressor compressor(9);
    Bytes bomb;
    const std::vector<std::uint8_t> zeros(1 << 20, 0);
    // Each compressed piece is collected as it comes, so the 256 MB never exist at once in this
    // process, whose peak is measured below.
    for (int i = 0; i < 256; ++i) std::ranges::copy(compressor.write(zeros), std::back_inserter(bomb));
    std::ranges::copy(compressor.finish(), std::back_inserter(bomb));
    std::vector<std::uint8_t> noise(16 << 20);
    std::uint32_t seed = 1;
    // The fixed seed gives the same noise in each run, taken from the top byte of each state, as
    // the low bits of such a generator repeat soon. The first byte is 60, not the 31 that opens a
    // gzip stream.
    for (std::uint8_t& byte : noise) byte = std::uint8_t((seed = seed * 1664525 + 1013904223) >> 24);
    std::vector<std::vector<std::uint8_t>> uploads;
    for (int i = 0; i < 8; ++i)
        uploads.push_back(
            frame(meta, "4f0e0d0c-0b0a-4908-8706-05040302010" + std::to_string(i), client.sessionToken, bomb));
    for (int i = 0; i < 4; ++i)
        uploads.push_back(
            frame(meta, "5f0e0d0c-0b0a-4908-8706-05040302010" + std::to_string(i), client.sessionToken, noise));

    // Read only after the payloads are built, so that their memory is already in the peak. The
    // peak never falls, so the subtraction below cannot wrap.
    const std::size_t before = peakResidentBytes();
    std::vector<std::thread> senders;
    // Each thread refers to its element of `uploads`, which outlives the joins. The results are
    // ignored, since the server may close before it has read everything.
    for (const auto& bytes : uploads) senders.emplace_back([&] { upload(*fixture.server, bytes); });
    for (std::thread& sender : senders) sender.join();
    // Inflating one bomb whole would take 256 MB and keeping the four noise uploads 64 MB, so
    // either would break this bound.
    EXPECT_LT(peakResidentBytes() - before, std::size_t(40 << 20));

    // None was kept; a good upload after them is.
    const Bytes gzipped = GZip::compress(std::vector<std::uint8_t>(100, 3));
    const std::string good = "3f0e0d0c-0b0a-4908-8706-050403020100";
    ASSERT_TRUE(upload(*fixture.server, frame(meta, good, client.sessionToken, gzipped)));
    const JsonList replays = featured(client);
    ASSERT_EQ(replays.size(), 1u);
    EXPECT_EQ(textAt(replays[0], "client.id"), good);
}

TEST(ReplaySink, SilentConnectionsFromOneAddressLeaveUploadsTheirPlaces) {
    ServerFixture fixture;
    GameClient client = fixture.client();
    client.login();
    std::vector<int> silent;
    for (int i = 0; i < 70; ++i) silent.push_back(openSilentConnection(fixture.server->replayPort(), "127.0.0.2"));
    const std::string replayId = "3f0e0d0c-0b0a-4908-8706-050403020100";
    const Bytes gzipped = GZip::compress(std::vector<std::uint8_t>(100, 3));
    EXPECT_TRUE(upload(*fixture.server, frame("v1.0\ndevel\nPL/foundry", replayId, client.sessionToken, gzipped)));
    EXPECT_EQ(featured(client).size(), 1u);
    // While the first silent ones still held their places: the upload did not wait for their handshake deadline to
    // free them.
    EXPECT_FALSE(closedByServer(silent.front(), 0)) << "the upload waited for the silent ones' handshake deadline";
    // Beyond its few places, the silent address's connections were closed at once.
    const auto closed = std::ranges::count_if(silent, [](int socket) { return closedByServer(socket, 0); });
    // With a limit of 8, for example, at least 62 of the 70 must be closed. The cast keeps the
    // subtraction signed like the count.
    EXPECT_GE(closed, 70 - std::ptrdiff_t(ReplaySink::maxUploadsPerAddress));
    for (const int socket : silent) ::close(socket);
}

TEST(ReplaySink, AnotherPlayerCannotReplaceAStoredReplay) {
    ServerFixture fixture;
    GameClient owner = fixture.client();
    owner.login();
    GameClient other = fixture.client();
    other.login();
    const std::string replayId = "1f0e0d0c-0b0a-4908-8706-050403020100";
    const std::string meta = "v1.0\ndevel\nTDM/Old Canopy\ndesk\ngpu";
    const Bytes original = GZip::compress(std::vector<std::uint8_t>(100, 1));
    ASSERT_TRUE(upload(*fixture.server, frame(meta, replayId, owner.sessionToken, original)));
    ASSERT_EQ(featured(owner).size(), 1u);
    // Same id, another player's session and other content. The sender still gets true, so the
    // refusal can be seen only in what is stored.
    ASSERT_TRUE(upload(*fixture.server,
                       frame(meta, replayId, other.sessionToken, GZip::compress(std::vector<std::uint8_t>(100, 2)))));
    // The second upload ran once a third one, sent after it, is stored.
    const std::string later = "2f0e0d0c-0b0a-4908-8706-050403020100";
    ASSERT_TRUE(upload(*fixture.server, frame(meta, later, other.sessionToken, original)));
    ASSERT_GE(featured(owner, 2).size(), 2u);
    const JsonNode found = owner.action("get-featured-replay", {{"id", replayId}}).json();
    EXPECT_EQ(Base64::decode(textAt(found, "data")), original);
    for (const JsonNode& entry : featured(owner)) {
        if (textAt(entry, "client.id") == replayId) {
            EXPECT_EQ(textAt(entry, "client.userId"), owner.userId);
            EXPECT_EQ(textAt(entry, "client.map"), assetGuid("maps/canopy")) << "named by its title";
        }
    }
}

TEST(ReplaySink, RefusesHeadersOutOfBounds) {
    ServerFixture fixture;
    GameClient client = fixture.client();
    client.login();
    const Bytes gzipped = GZip::compress(std::vector<std::uint8_t>(10, 1));
    const std::vector<std::uint8_t> tooLong =
        frame(std::string(1025, 'm'), client.userId, client.sessionToken, gzipped);
    std::vector<std::uint8_t> negative = frame("", client.userId, client.sessionToken, gzipped);
    // Turns the prefix 00 00 00 00 into 80 00 00 00, which is -2147483648 when read as a signed
    // 32-bit number.
    negative[0] = 0x80;
    const std::vector<std::uint8_t> whole = frame("", client.userId, client.sessionToken, gzipped);
    const std::vector<std::uint8_t> cutShort(whole.begin(), whole.begin() + 30);
    const std::string otherId = "0f0e0d0c-0b0a-4908-8706-0504030201aa";
    // A gzip stream ends in a checksum and a length of four bytes each; this one lacks the length.
    // It has an id of its own so that its absence can be asked for below.
    const std::vector<std::uint8_t> noTrailer =
        frame("", otherId, client.sessionToken, std::span(gzipped).first(gzipped.size() - 4));
    const std::vector<std::uint8_t>* malformed[] = {&tooLong, &negative, &cutShort, &noTrailer};
    for (const auto* bytes : malformed) EXPECT_TRUE(upload(*fixture.server, *bytes));
    // A well-formed one after them is stored, so they were read and dropped.
    ASSERT_TRUE(upload(*fixture.server, frame("", client.userId, client.sessionToken, gzipped)));
    ASSERT_TRUE(support::eventually(
        [&] {
            return textAt(client.action("get-featured-replay", {{"id", client.userId}}).json(), "type") == "found";
        },
        std::chrono::minutes(1), std::chrono::milliseconds(20)));
    EXPECT_EQ(textAt(client.action("get-featured-replay", {{"id", otherId}}).json(), "type"), "notFound");
    // Without a game mode and map it is kept but not featured.
    EXPECT_EQ(Json::Serialize(client.action("list-featured-replays", {}).json()), R"({"replays":[]})");
}

} // namespace
} // namespace server::testing
