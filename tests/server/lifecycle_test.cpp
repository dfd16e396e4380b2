/*
 * Runs a server inside the test process and talks to it over TLS, checking what survives a
 * restart, how bad tokens, versions and bodies are answered, what reaches the log, and what memory
 * and descriptors a load costs. Each test builds its own ServerFixture, and the clients log in
 * before sending actions that need a session, since the login yields the token those actions
 * carry. The memory and descriptor tests read figures of the whole process from /proc, so they
 * need Linux and a server that shares the process.
 */
#include <fstream>
#include <thread>

#include <gtest/gtest.h>
#include <malloc.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/json/json.h"
#include "server/content/game_content.h"
#include "server/support/server_fixture.h"
#include "support/eventually.h"
#include "support/log_capture.h"

namespace server::testing {
namespace {

TEST(LocalServer, RestartKeepsAccountsPreferencesAndTheAuthority) {
    ServerFixture fixture;
    GameClient client = fixture.client();
    client.login();
    ASSERT_EQ(client.action("set-nickname", {{"nickname", "Keeper"}}).body, "\"OK\"");
    ASSERT_EQ(client
                  .action("store-server-prefs", {{"data", JsonObject{{"r", JsonList{}},
                                                                     {"a", JsonObject{{"s", JsonObject{}},
                                                                                      {"i", JsonObject{{"wins", 7}}},
                                                                                      {"f", JsonObject{}}}}}}})
                  .body,
              "\"OK\"");
    // The certificate authority's text is kept from before the restart; a new authority would make
    // clients that hold the old file refuse the server.
    const std::string authority = readFile(fixture.server->caFile());

    fixture.restart();
    EXPECT_EQ(readFile(fixture.server->caFile()), authority);
    GameClient again = fixture.client();
    // The login token alone is carried over, so the account must be found again from what the
    // server stored on disk.
    again.loginToken = client.loginToken;
    const JsonNode state = again.login();
    EXPECT_EQ(textAt(state, "userId"), client.userId);
    EXPECT_EQ(textAt(state, "state.user.nickname"), "Keeper");
    // The value was sent as data.a.i.wins and comes back without the "a" level: the login returns
    // the contents of that member directly.
    EXPECT_EQ(integerAt(state, "serverStoredData.i.wins"), 7);
}

TEST(LocalServer, EveryRouteAnswersABadSessionTokenAsTheProtocolSays) {
    ServerFixture fixture;
    GameClient client = fixture.client();
    client.sessionToken = "00000000-0000-4000-8000-000000000000";
    const auto& routes = LocalServer::routes();
    // The count is pinned, so adding or removing a route fails here until the number is changed
    // too.
    EXPECT_EQ(routes.size(), 35u);
    for (const std::string& route : routes) {
        if (route == "login") continue;
        // The members are left empty on purpose: a route that checked its own members before the
        // token would answer 400 instead of this error, which travels with status 200.
        const Reply reply = client.action(route, {});
        EXPECT_EQ(reply.status, 200) << route;
        EXPECT_EQ(reply.body, R"({"error":"bad-session-token"})") << route;
    }
}

TEST(LocalServer, KeysAreTheOwnersAloneAndPeersAreVerified) {
    ServerFixture fixture;
    const struct {
        const char* file;
        unsigned mode;
    } modes[] = {{"", 0700}, {"ca-key.pem", 0600}, {"server-key.pem", 0600}};
    // The empty name joined to the data path still leads to the data directory itself, so the
    // first row checks the folder and the others the private keys in it.
    for (const auto& [file, mode] : modes) {
        struct stat info {};
        ASSERT_EQ(::stat((fixture.data.path() / file).c_str(), &info), 0);
        // The mask drops the file type bits, leaving the nine permission bits to compare.
        EXPECT_EQ(info.st_mode & 0777, mode) << file;
    }
    // The certificate names the loopback address as well as localhost.
    GameClient byAddress("127.0.0.1", fixture.server->gamePort(), fixture.server->caFile());
    EXPECT_EQ(byAddress.login().asObject()->find("sessionToken") != nullptr, true);

    ServerFixture other;
    // This client trusts the authority of the other server, so the handshake with the first one
    // must fail. Status 0 stands for a request that got no HTTP reply.
    GameClient untrusting("localhost", fixture.server->gamePort(), other.server->caFile());
    const Reply refused = untrusting.post("login", "{}");
    EXPECT_EQ(refused.status, 0) << refused.body;
}

TEST(LocalServer, LogsOneLineARequestWithoutTokensOrBodies) {
    support::LogCapture log;
    ServerFixture fixture(LocalServerOptions{.handshakeMs = some(unhurriedHandshakeMs)});
    // Lines written while the server started are dropped, so that the count of requests below
    // starts from nothing.
    log.clear();
    GameClient client = fixture.client();
    client.login();
    client.action("set-nickname", {{"nickname", "Secretive"}});
    // The path holds an encoded line break. It must be logged as "(another path)", so that text
    // chosen by a client cannot start a line of its own in the log.
    client.post("odd%0Aline", "{}");
    std::vector<std::string> requests;
    for (const std::string& line : log.lines(LogSeverity::Info)) {
        EXPECT_EQ(line.find(client.sessionToken), std::string::npos) << line;
        EXPECT_EQ(line.find(client.loginToken), std::string::npos) << line;
        EXPECT_EQ(line.find("Secretive"), std::string::npos) << line;
        if (line.find(" ms") != std::string::npos) requests.push_back(line);
    }
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_TRUE(requests[0].starts_with("POST /login 200 ")) << requests[0];
    EXPECT_TRUE(requests[1].starts_with("POST /set-nickname 200 ")) << requests[1];
    EXPECT_TRUE(requests[2].starts_with("POST (another path) 404 ")) << requests[2];
}

TEST(LocalServer, PlatformSignInDataPicksNoAccount) {
    ServerFixture fixture;
    // Written by hand rather than through login(), to send sign-in data with a null login token.
    // Both posts are identical, yet each must open a new account.
    const std::string login =
        R"({"gameVersion":"1.0","clientPlatform":"steam","steamSignInTicket":"dGlja2V0","googleSignInIdToken":"id",)"
        R"("serverLoginToken":null})";
    GameClient client = fixture.client();
    const std::string first = textAt(client.post("login", login).json(), "userId");
    const std::string second = textAt(client.post("login", login).json(), "userId");
    EXPECT_NE(first, second);
}

TEST(LocalServer, VersionMismatchAsTheProtocolSays) {
    LocalServerOptions options = quiet();
    options.requiredVersion = "2.0";
    options.updateLink = "https://example.invalid/update";
    ServerFixture fixture(options);
    GameClient client = fixture.client();
    EXPECT_EQ(Json::Serialize(client.login("1.0")),
              R"({"requiredVersion":"2.0","updateLink":"https://example.invalid/update"})");
    client.login("2.0");
    EXPECT_EQ(client.action("select-character", {{"id", assetGuid("characters/rook")}}).body, "\"OK\"");
    // The session stays valid and just the version changes, which shows that the version is
    // checked on actions as well as at login.
    client.version = "1.9";
    const Reply stale = client.action("select-character", {{"id", assetGuid("characters/rook")}});
    EXPECT_EQ(stale.status, 200);
    EXPECT_EQ(stale.body, R"({"error":"client-version-mismatch"})");
}

TEST(LocalServer, HostileRequestsGetErrorRepliesAndTheServerGoesOn) {
    LocalServerOptions options = quiet();
    // The limit is 65536 bytes, so the case of 100000 brackets is refused for its size with 413,
    // while the one of 60000 fits and reaches the parser, which must reject the deep nesting with
    // 400.
    options.maxBodyBytes = 64 << 10;
    ServerFixture fixture(options);
    GameClient client = fixture.client();
    client.login();
    const std::string session = client.sessionToken;
    // The members are pasted in before the closing brace, so they must begin with a comma:
    // `,"id":7` gives {"sessionToken":"...","ver":"1.0","cp":"devel","id":7}. An empty string
    // gives a valid body without further members.
    const auto withSession = [&](std::string_view members) {
        return R"({"sessionToken":")" + session + R"(","ver":"1.0","cp":"devel")" + std::string(members) + "}";
    };
    const std::string login =
        R"({"gameVersion":"1.0","clientPlatform":"devel","steamSignInTicket":null,"googleSignInIdToken":null,)"
        R"("serverLoginToken":null})";
    const struct {
        std::string_view route;
        std::string body;
        int status;
    } cases[] = {
        {"login", "{", 400},
        {"login", "[]", 400},
        {"login", "\"OK\"", 400},
        {"login", "", 400},
        {"login", R"({"gameVersion":5,"clientPlatform":"devel"})", 400},
        {"login", R"({"gameVersion":"1.0"})", 400},
        {"login", std::string(100000, '['), 413},
        {"login", std::string(60000, '['), 400},
        // One value and nothing after it but white space.
        {"login", login + " ]]]}}}", 400},
        {"login", login + "{}", 400},
        {"login", "\t" + login + "\r\n", 200},
        {"list-featured-replays", " " + withSession("") + "\r\n", 200},
        {"list-featured-replays", withSession("") + " ]]]}}}", 400},
        {"select-character", "{\"sessionToken\":\"\xff\xfe\"}", 400},
        {"select-character", withSession(R"(,"id":7)"), 400},
        {"select-character", withSession(R"(,"id":"not an id")"), 400},
        {"set-nickname", withSession(R"(,"nickname":null)"), 400},
        {"launch-campaign", withSession(R"(,"stage":99999999999999999999999)"), 400},
        {"launch-campaign", withSession(R"(,"stage":-1)"), 400},
        {"use-inbox-msgs", withSession(R"(,"ids":"AAAA")"), 400},
        {"store-server-prefs", withSession(R"(,"data":{"r":[1],"a":{}})"), 400},
        {"match-finished", withSession(R"(,"results":{"teamA":[]})"), 400},
        {"unknown-route", withSession(""), 404},
        {"Login", "{}", 404},
    };
    for (const auto& [route, body, status] : cases) {
        const Reply reply = client.post(route, body);
        // The body is cut to 80 characters to keep a failure message readable for the cases of
        // many thousand brackets.
        EXPECT_EQ(reply.status, status) << route << " " << body.substr(0, 80);
    }
    // After all the bad requests a normal login must still work; 36 is the length of a GUID
    // written with its hyphens.
    EXPECT_EQ(textAt(client.login(), "userId").size(), 36u);
}

/// This process's resident memory, in bytes.
std::size_t residentBytes() {
    std::ifstream statm("/proc/self/statm");
    std::size_t pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * std::size_t(::sysconf(_SC_PAGESIZE));
}

TEST(LocalServer, GivesBackTheMemoryOfALoadOnceItIsGone) {
#ifdef __SANITIZE_ADDRESS__
    GTEST_SKIP() << "the address sanitizer's allocator holds freed blocks in quarantine, out of the trimmer's reach";
#endif
    const ServerFixture fixture;
    fixture.client().login();
    // Earlier tests of this process leave memory free that a load would take again without growing.
    ::malloc_trim(0);
    // Measured after one login, so that memory the server first takes up when serving a request
    // counts as idle and not as left over from the load.
    const std::size_t idle = residentBytes();
    {
        // Bodies that stop a byte short, twice the budget that requests not yet whole may hold together.
        const std::string body(512 << 10, ' ');
        // The doubled brace is the format's escape for one "{". That brace and the 524288 spaces
        // make 524289 bytes against a stated length of 524290, so the server keeps waiting for the
        // last byte.
        const std::string head =
            format("POST /login HTTP/1.1\r\nHost: localhost\r\nContent-Length: {0}\r\n\r\n{{", body.size() + 2);
        std::vector<std::unique_ptr<RawTls>> stalled;
        for (int i = 0; i < 256; ++i) {
            const std::string from = "127.0.9." + std::to_string(1 + i / 32);
            stalled.push_back(
                std::make_unique<RawTls>(fixture.server->gamePort(), fixture.server->caFile(), from.c_str()));
            ASSERT_TRUE(stalled.back()->send(head + body));
        }
        // Read while the connections are still held, to prove that the load did cost memory: 256
        // bodies of 512 KiB are 128 MiB sent, and more than 64 MiB must show. Leaving the block
        // destroys the connections.
        EXPECT_GT(residentBytes(), idle + (64 << 20));
    }
    // Once the listener has seen the load's end, within 20 MB of the idle figure: well before the bodies' deadline
    // of 30 s would free them anyway.
    support::eventually([&] { return residentBytes() <= idle + (20 << 20); }, std::chrono::seconds(20),
                        std::chrono::milliseconds(100));
    // The wait above does not fail the test by itself; this second reading does, and prints both
    // figures.
    EXPECT_LE(residentBytes(), idle + (20 << 20));
}

/// The places of this process's table of descriptors, which the kernel only ever grows.
std::size_t descriptorTableSize() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.starts_with("FDSize:")) return std::stoul(line.substr(7));
    return 0;
}

TEST(LocalServer, GrowsItsTableOfDescriptorsAtTheStartAndNotUnderALoad) {
    const ServerFixture fixture;
    rlimit limit{};
    // The soft limit caps what can be asked for: with a limit of 1024 the table must have 1024
    // places, with 1048576 it must have 65536.
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &limit), 0);
    // Each growth under a load would stop the accepting thread until every processor has passed a quiet point.
    EXPECT_GE(descriptorTableSize(), std::min<rlim_t>(limit.rlim_cur, 1 << 16));
}

} // namespace
} // namespace server::testing
