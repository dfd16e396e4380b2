#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "core/json/json_node.h"
#include "server/local_server.h"

using SSL = struct ssl_st;
using SSL_CTX = struct ssl_ctx_st;

namespace server::testing {

/// A fresh data folder below the test's temporary folder, removed at the end.
class DataDir {
public:
    DataDir();
    ~DataDir();
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

struct Reply {
    int status = 0;
    std::string body;
    /// The Retry-After header's value; empty without one.
    std::string retryAfter;
    /// The body read as JSON; null when it is no JSON.
    JsonNode json() const;
};

/// A verifying HTTPS client of the game server: it trusts only the server's authority and checks the host name.
class GameClient {
public:
    GameClient(std::string host, int port, std::filesystem::path caFile);
    GameClient(GameClient&&) noexcept;
    GameClient& operator=(GameClient&&) noexcept;
    ~GameClient();

    Reply post(std::string_view route, std::string_view body);
    /// Adds the session fields that every request after the login carries.
    Reply action(std::string_view route, JsonObject body);

    /// Logs in (with the stored login token when there is one) and keeps the session and login tokens.
    JsonNode login(std::string_view version = "1.0");

    std::string sessionToken;
    std::string loginToken;
    std::string userId;
    std::string version = "1.0";

private:
    struct State;
    std::unique_ptr<State> state_;
};

/// The TLS handshake deadline of the tests' servers: longer than any test waits, so that a loaded machine's slow
/// handshake is never cut. The tests of the deadline set their own.
inline constexpr int unhurriedHandshakeMs = 3'600'000;

/// Options that log no line for each request, with `unhurriedHandshakeMs`.
LocalServerOptions quiet();

/// A hat of Floe's that only the promo code "DRESSUP" of `servedContent` gives.
inline const std::string givenHat = "11111111-2222-4333-8444-555555555555";

/// The whole of `file`, byte for byte; empty when it cannot be read.
std::string readFile(const std::filesystem::path& file);

using TextEdits = std::initializer_list<std::pair<const char*, const char*>>;

/// Replaces the first place of each text in `file` with its new one, in order; throws when one is not there.
void editFile(const std::filesystem::path& file, TextEdits edits);

/// `options` serving the shipped content copied to `folder`, with these texts of its player.yaml replaced (a new
/// player's balances), those of its config.yaml (the game configuration), and a promo code "DRESSUP" that unlocks
/// Floe with `givenHat`.
LocalServerOptions servedContent(LocalServerOptions options, const std::filesystem::path& folder, TextEdits playerEdits,
                                 TextEdits configEdits = {});
/// The edit of config.yaml that turns rewarded videos on.
inline constexpr std::pair<const char*, const char*> adsOn = {"adsEnabled: false", "adsEnabled: true"};

/// A local server on free loopback ports over a data folder of its own.
struct ServerFixture {
    DataDir data;
    std::unique_ptr<LocalServer> server;

    explicit ServerFixture(LocalServerOptions options = quiet());
    /// Stops the server, runs `whileStopped` (say, to write the data folder as another version left it), starts it.
    void restart(const std::function<void()>& whileStopped = {});
    GameClient client() const;

private:
    LocalServerOptions options_;
};

/// A TCP connection to `port` at the loopback address `to` from the source address `from` (any of 127.0.0.0/8),
/// which sends nothing; -1 when it cannot connect. The caller closes it.
int openSilentConnection(int port, const char* from = "127.0.0.1", const char* to = "127.0.0.1");
/// Whether the server has closed `socket` (a read meets its end or a reset) within `waitMs`.
bool closedByServer(int socket, int waitMs);

/// Where a TLS client dials and what it takes the server for.
struct TlsDial {
    /// The loopback address it connects to.
    const char* to = "127.0.0.1";
    /// The loopback address it connects from.
    const char* from = "127.0.0.1";
    /// The host name or address the certificate must hold, checked as a client checks the one it dialled.
    std::string name = "localhost";
    /// The client's list of key exchange groups, its first one's share sent; empty keeps the system's.
    const char* groups = "";
};

/// A verifying TLS client over one TCP connection on loopback, for sending bytes as no HTTP client would.
class RawTls {
public:
    RawTls(int port, const std::filesystem::path& caFile, const TlsDial& dial);
    RawTls(int port, const std::filesystem::path& caFile, const char* from = "127.0.0.1", const char* groups = "")
        : RawTls(port, caFile, TlsDial{.from = from, .groups = groups}) {}
    ~RawTls();
    RawTls(const RawTls&) = delete;
    RawTls& operator=(const RawTls&) = delete;

    /// Whether the handshake succeeded.
    bool connected() const { return ssl_ != nullptr; }
    /// The key exchange group of the handshake, as an OpenSSL NID.
    int negotiatedGroup() const;
    bool send(std::string_view bytes);
    /// Reads until one whole HTTP reply (its head and the body its Content-Length gives) came, the server ended the
    /// connection, or `waitMs` passed; returns what came.
    std::string receiveReply(int waitMs);
    /// Reads at most one TLS record of what came, waiting up to `waitMs` for it; empty when nothing came in that time
    /// or the server ended the connection.
    std::string receiveSome(int waitMs);
    /// Whether the server ended the connection within `waitMs`.
    bool closedWithin(int waitMs);

private:
    int socket_ = -1;
    SSL_CTX* context_ = nullptr;
    SSL* ssl_ = nullptr;
};

/// The status of an HTTP reply's text, 0 when there is none, and the value of one of its headers, empty when it has
/// none.
int statusOf(std::string_view reply);
std::string headerOf(std::string_view reply, std::string_view name);

/// The member at a dot path, for assertions; throws when it is missing.
const JsonNode& at(const JsonNode& node, std::string_view path);
std::int64_t integerAt(const JsonNode& node, std::string_view path);
std::string textAt(const JsonNode& node, std::string_view path);

} // namespace server::testing
