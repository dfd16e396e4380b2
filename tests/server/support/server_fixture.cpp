/*
 * Gives the server tests their surroundings: a data folder and a local server over it, an HTTPS
 * client that keeps its login, and raw TCP and TLS connections for what an HTTP client would not
 * do. `ServerFixture` starts the server in its own `DataDir` and hands out clients for the
 * server's port and authority file. A client has to `login` before `action`, which sends the
 * session token and version that the login stored. The other helpers prepare edited content and
 * pick values out of replies.
 */
#include "server/support/server_fixture.h"

#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <fstream>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#define CPPHTTPLIB_OPENSSL_SUPPORT
#include <gtest/gtest.h>
#include <httplib.h>

#include "core/json/json.h"

namespace server::testing {
namespace {

// Together with the process id it makes folder names unique, both between test processes running
// side by side and within one: process 4242 gets names ending in 4242-0, then 4242-1.
std::atomic<int> folders = 0;

/// Whether a TLS call that failed was only broken off by a stop and continue of the process, which a wait with a time
/// limit does not outlast, and may be made again.
bool interrupted(SSL* ssl, int result) {
    // Read before any other call, since the OpenSSL calls below may change it.
    const int error = errno;
    const int kind = SSL_get_error(ssl, result);
    // An entry left in OpenSSL's error queue would make `SSL_get_error` misjudge a later call.
    ERR_clear_error();
    // On a socket with a receive timeout, both a timeout and an interruption come back as "want
    // read". Only `errno` tells them apart: EINTR may be tried again, while EAGAIN means that the
    // time ran out.
    return (kind == SSL_ERROR_WANT_READ || kind == SSL_ERROR_WANT_WRITE) && error == EINTR;
}

} // namespace

DataDir::DataDir()
    : path_(std::filesystem::path(::testing::TempDir()) /
            format("stravelle-server-{0}-{1}", ::getpid(), folders.fetch_add(1))) {
    // An earlier process with the same id may have left a folder of this name. It is removed but
    // not created anew here.
    std::filesystem::remove_all(path_);
}

DataDir::~DataDir() {
    std::error_code ignored;
    // The overload with an error code is used because an exception leaving a destructor would end
    // the process.
    std::filesystem::remove_all(path_, ignored);
}

int openSilentConnection(int port, const char* from, const char* to) {
    const int socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in source{};
    // The source port stays 0, so the system picks a free one and just the address is fixed.
    source.sin_family = AF_INET;
    inet_pton(AF_INET, from, &source.sin_addr);
    sockaddr_in target{};
    target.sin_family = AF_INET;
    target.sin_port = htons(std::uint16_t(port));
    inet_pton(AF_INET, to, &target.sin_addr);
    if (socket < 0 || ::bind(socket, reinterpret_cast<sockaddr*>(&source), sizeof source) != 0 ||
        ::connect(socket, reinterpret_cast<sockaddr*>(&target), sizeof target) != 0) {
        if (socket >= 0) ::close(socket);
        return -1;
    }
    return socket;
}

// Silence for the whole wait gives false. So does a byte of data, which is consumed; an end (0) or
// a reset (-1) gives true.
bool closedByServer(int socket, int waitMs) {
    pollfd waiting{socket, POLLIN, 0};
    if (::poll(&waiting, 1, waitMs) <= 0) return false;
    char byte = 0;
    return ::recv(socket, &byte, 1, MSG_DONTWAIT) <= 0;
}

// A failure does not throw: `ssl_` stays null, which `connected` reports, and the other methods
// answer at once without a connection. What was opened until then is kept for the destructor.
RawTls::RawTls(int port, const std::filesystem::path& caFile, const TlsDial& dial)
    : socket_(openSilentConnection(port, dial.from, dial.to)) {
    if (socket_ < 0) return;
    context_ = SSL_CTX_new(TLS_client_method());
    if (*dial.groups) SSL_CTX_set1_groups_list(context_, dial.groups);
    SSL_CTX_load_verify_locations(context_, caFile.c_str(), nullptr);
    SSL_CTX_set_verify(context_, SSL_VERIFY_PEER, nullptr);
    SSL* ssl = SSL_new(context_);
    in6_addr numeric{};
    // A certificate holds addresses apart from host names, so a numeric name needs the address
    // check. The parse serves just to tell which it is; the buffer is large enough for either
    // family.
    if (::inet_pton(AF_INET, dial.name.c_str(), &numeric) == 1 ||
        ::inet_pton(AF_INET6, dial.name.c_str(), &numeric) == 1)
        X509_VERIFY_PARAM_set1_ip_asc(SSL_get0_param(ssl), dial.name.c_str());
    else
        SSL_set1_host(ssl, dial.name.c_str());
    SSL_set_fd(ssl, socket_);
    // Only a hang takes this long: a loaded machine's handshake can take seconds.
    const timeval timeout{60, 0};
    // The limit is the socket's, so it stays in force for the blocking reads after the handshake
    // too.
    setsockopt(socket_, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    int connected = SSL_connect(ssl);
    while (connected != 1 && interrupted(ssl, connected)) connected = SSL_connect(ssl);
    // `ssl_` is set after a completed handshake alone, so a non-null value means that the
    // certificate and its name were accepted.
    if (connected == 1)
        ssl_ = ssl;
    else
        SSL_free(ssl);
}

// Freeing a null `ssl_` or `context_` does nothing. `SSL_set_fd` leaves the descriptor to its
// caller, so it is closed here.
RawTls::~RawTls() {
    SSL_free(ssl_);
    SSL_CTX_free(context_);
    if (socket_ >= 0) ::close(socket_);
}

int RawTls::negotiatedGroup() const { return ssl_ ? SSL_get_negotiated_group(ssl_) : 0; }

bool RawTls::send(std::string_view bytes) {
    return ssl_ && SSL_write(ssl_, bytes.data(), int(bytes.size())) == int(bytes.size());
}

// Whatever has come is returned in each case, so a partial reply is possible and the caller has to
// check it. A reply without Content-Length is read until the server ends the connection or the
// time is up.
std::string RawTls::receiveReply(int waitMs) {
    std::string received;
    if (!ssl_) return received;
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    for (;;) {
        const auto head = received.find("\r\n\r\n");
        if (head != std::string::npos) {
            const std::string length = headerOf(received, "content-length");
            // With the blank line found at 40 and a Content-Length of 5, the reply is whole at 40
            // + 4 + 5 = 49 bytes.
            if (!length.empty() && received.size() >= head + 4 + std::stoul(length)) return received;
        }
        // Bytes that OpenSSL has already decrypted no longer show on the socket, so polling while
        // some are pending could wait in vain.
        if (SSL_pending(ssl_) == 0) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
            pollfd waiting{socket_, POLLIN, 0};
            if (left.count() <= 0 || ::poll(&waiting, 1, int(left.count())) <= 0) return received;
        }
        char buffer[16384];
        const int count = SSL_read(ssl_, buffer, sizeof buffer);
        if (count <= 0 && interrupted(ssl_, count)) continue;
        if (count <= 0) return received;
        received.append(buffer, std::size_t(count));
    }
}

std::string RawTls::receiveSome(int waitMs) {
    if (!ssl_) return {};
    pollfd waiting{socket_, POLLIN, 0};
    if (SSL_pending(ssl_) == 0 && ::poll(&waiting, 1, waitMs) <= 0) return {};
    // 16384 bytes is the most plain data that one TLS record carries, so a record fits whole.
    char buffer[16384];
    int count = SSL_read(ssl_, buffer, sizeof buffer);
    while (count <= 0 && interrupted(ssl_, count)) count = SSL_read(ssl_, buffer, sizeof buffer);
    return count > 0 ? std::string(buffer, std::size_t(count)) : std::string();
}

// Data that arrives is read and dropped, and the wait goes on with the time that is left. A client
// whose handshake failed counts as closed.
bool RawTls::closedWithin(int waitMs) {
    if (!ssl_) return true;
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    for (;;) {
        if (SSL_pending(ssl_) == 0) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
            pollfd waiting{socket_, POLLIN, 0};
            if (left.count() <= 0 || ::poll(&waiting, 1, int(left.count())) <= 0) return false;
        }
        // Without blocking: bytes that carry no data (the server's session tickets) must not read as an end.
        const int flags = ::fcntl(socket_, F_GETFL);
        ::fcntl(socket_, F_SETFL, flags | O_NONBLOCK);
        char buffer[4096];
        const int count = SSL_read(ssl_, buffer, sizeof buffer);
        // Has to be asked before the error queue is cleared, since it draws on that queue.
        const int error = count > 0 ? SSL_ERROR_NONE : SSL_get_error(ssl_, count);
        ::fcntl(socket_, F_SETFL, flags);
        ERR_clear_error();
        // "Want read" means that the connection is still open with no data for now, so the loop
        // polls again; any other failure is taken as the end.
        if (count <= 0 && error != SSL_ERROR_WANT_READ) return true;
    }
}

// In "HTTP/1.1 503 Service Unavailable" the status is the three characters from index 9, so at
// least 12 are needed. Characters that are no number give 0.
int statusOf(std::string_view reply) {
    if (!reply.starts_with("HTTP/1.") || reply.size() < 12) return 0;
    return std::atoi(std::string(reply.substr(9, 3)).c_str());
}

// The search starts at the first line break, which skips the status line, and stops at the blank
// line, so text in the body cannot match. Names are compared without regard to case, and the first
// match wins.
std::string headerOf(std::string_view reply, std::string_view name) {
    const std::string_view head = reply.substr(0, reply.find("\r\n\r\n"));
    for (std::size_t at = head.find("\r\n"); at != std::string_view::npos; at = head.find("\r\n", at + 2)) {
        const std::string_view line = head.substr(at + 2, head.find("\r\n", at + 2) - at - 2);
        const auto colon = line.find(':');
        // The colon must stand right after a name of the same length: for "content-length" at
        // index 14. This also keeps the comparison below within the line.
        if (colon == std::string_view::npos || colon != name.size()) continue;
        if (!std::equal(name.begin(), name.end(), line.begin(), [](char a, char b) {
                return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
            }))
            continue;
        const auto value = line.substr(colon + 1);
        // For an empty or all-blank value the search finds nothing, and the minimum turns that
        // into an empty text instead of a range error.
        return std::string(value.substr(std::min(value.find_first_not_of(' '), value.size())));
    }
    return {};
}

JsonNode Reply::json() const {
    try {
        return Json::Deserialize(body);
    } catch (const FormatException&) {
        return nullptr;
    }
}

struct GameClient::State {
    httplib::SSLClient client;
    State(const std::string& host, int port) : client(host, port) {}
};

GameClient::GameClient(std::string host, int port, std::filesystem::path caFile)
    : state_(std::make_unique<State>(host, port)) {
    state_->client.set_ca_cert_path(caFile.c_str());
    state_->client.enable_server_certificate_verification(true);
    // Only a hung server runs these out: a reply waits for the work that it answers, such as a reported match played
    // again, which a debug build on a loaded machine took more than 10 s for.
    state_->client.set_connection_timeout(60);
    state_->client.set_read_timeout(300);
    state_->client.set_write_timeout(60);
}

// Defaulted here, where `State` is complete, because destroying a `unique_ptr` needs the whole
// type.
GameClient::GameClient(GameClient&&) noexcept = default;
GameClient& GameClient::operator=(GameClient&&) noexcept = default;
GameClient::~GameClient() = default;

// `route` comes without its leading slash. A request that got no HTTP reply gives status 0 with
// the error as the body, so callers can tell it from a server's answer without catching anything.
Reply GameClient::post(std::string_view route, std::string_view body) {
    const auto result =
        state_->client.Post(("/" + std::string(route)).c_str(), body.data(), body.size(), "application/json");
    if (!result) return {0, "transport error: " + httplib::to_string(result.error())};
    return {result->status, result->body, result->get_header_value("Retry-After")};
}

// `body` is this method's own copy; session fields that the caller put in are overwritten by the
// stored ones.
Reply GameClient::action(std::string_view route, JsonObject body) {
    body.set("sessionToken", sessionToken);
    body.set("ver", version);
    body.set("cp", "devel");
    return post(route, Json::Serialize(body));
}

// Without a stored login token the field is sent as null. A status other than 200 fails the test
// but does not stop it.
JsonNode GameClient::login(std::string_view loginVersion) {
    const JsonObject request{{"gameVersion", loginVersion},
                             {"clientPlatform", "devel"},
                             {"steamSignInTicket", nullptr},
                             {"googleSignInIdToken", nullptr},
                             {"serverLoginToken", loginToken.empty() ? JsonNode() : JsonNode(loginToken)}};
    const Reply reply = post("login", Json::Serialize(request));
    EXPECT_EQ(reply.status, 200) << reply.body;
    const JsonNode json = reply.json();
    // The client's fields change only when the reply brings a session, so a refused login leaves
    // the former session and version in use.
    if (const JsonObject* object = json.asObject(); object && object->find("sessionToken")) {
        sessionToken = textAt(json, "sessionToken");
        loginToken = textAt(json, "loginToken");
        userId = textAt(json, "userId");
        version = std::string(loginVersion);
    }
    return json;
}

// `data` is declared before `server`, so it exists when its path is taken here, and at the end the
// server stops before its folder is removed.
ServerFixture::ServerFixture(LocalServerOptions options) : options_(std::move(options)) {
    options_.dataDir = data.path();
    server = std::make_unique<LocalServer>(options_);
}

void ServerFixture::restart(const std::function<void()>& whileStopped) {
    // The old server must be gone before the callback touches the data folder and before the next
    // server opens it. The new one gets the same options, and so the same folder.
    server.reset();
    if (whileStopped) whileStopped();
    server = std::make_unique<LocalServer>(options_);
}

std::string readFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Each edit works on the text that the edits before it left. The file is written once all of them
// were found, so a missing text throws with the file unchanged.
void editFile(const std::filesystem::path& file, TextEdits edits) {
    std::string text = readFile(file);
    for (const auto& [key, value] : edits) {
        const auto at = text.find(key);
        if (at == std::string::npos)
            throw std::runtime_error(format("{0} has no '{1}'", file.filename().string(), key));
        text.replace(at, std::string_view(key).size(), value);
    }
    std::ofstream(file) << text;
}

LocalServerOptions servedContent(LocalServerOptions options, const std::filesystem::path& folder, TextEdits playerEdits,
                                 TextEdits configEdits) {
    namespace fs = std::filesystem;
    fs::create_directories(folder);
    // Overwriting gives a folder that was used before the shipped texts again, so the edits find
    // what they look for and the promo code is added once.
    fs::copy(defaultContentDir(), folder, fs::copy_options::overwrite_existing | fs::copy_options::recursive);
    editFile(folder / "player.yaml", playerEdits);
    editFile(folder / "config.yaml", configEdits);
    // Appended with an indent of two spaces, the entry falls under the last top-level key of
    // shop.yaml, so the promo codes have to stay the last section there.
    std::ofstream(folder / "shop.yaml", std::ios::app)
        << "  DRESSUP:\n    type: character-with-skin\n    rewards: {character: $characters/floe, parts: [" << givenHat
        << "]}\n    weapon: $weapons/pistol\n";
    options.contentDir = folder;
    // Only the content folder was copied, so the assets are still taken from beside the shipped
    // one.
    options.assetsDir = defaultContentDir().parent_path();
    return options;
}

LocalServerOptions quiet() {
    LocalServerOptions options;
    options.logRequests = false;
    options.handshakeMs = some(unhurriedHandshakeMs);
    return options;
}

// Each call gives a new client that is not logged in. The name matters as well as the address,
// since the client checks the certificate against it.
GameClient ServerFixture::client() const { return GameClient("localhost", server->gamePort(), server->caFile()); }

// Takes one key per round: "state.user.dailyQuests" looks up "state", then "user", then
// "dailyQuests". An empty path gives `node` itself, and a step into anything but an object throws
// as a missing member does. The result refers into `node`, which has to outlive it.
const JsonNode& at(const JsonNode& node, std::string_view path) {
    const JsonNode* current = &node;
    while (!path.empty()) {
        const std::size_t dot = path.find('.');
        const std::string_view key = path.substr(0, dot);
        const JsonObject* object = current->asObject();
        const JsonNode* next = object ? object->find(key) : nullptr;
        if (!next) throw KeyNotFoundException("no member " + std::string(key));
        current = next;
        path = dot == std::string_view::npos ? std::string_view() : path.substr(dot + 1);
    }
    return *current;
}

// The signed reading is tried first and the unsigned one second; a member that gives neither
// throws, as a missing one does.
std::int64_t integerAt(const JsonNode& node, std::string_view path) {
    const JsonNode& found = at(node, path);
    if (const auto value = found.asSigned()) return value.get();
    if (const auto value = found.asUnsigned()) return std::int64_t(value.get());
    throw InvalidCastException("not an integer at " + std::string(path));
}

std::string textAt(const JsonNode& node, std::string_view path) {
    const std::string* text = at(node, path).asText();
    if (!text) throw InvalidCastException("not a text at " + std::string(path));
    return *text;
}

} // namespace server::testing
