/*
 * Decides which game server the process talks to, creates the process's one session and logs in
 * through it. `Initializer::initSession` combines the developer overrides with the build type into
 * a server address, and `GlobalSession::init` turns that into an API client, a login-token store
 * and a kept `Session`. The overrides, the server settings and the session live in function
 * statics, so changes to the first two reach sessions made afterwards. `connect` then signs in, or
 * returns the login that the session already has. Server addresses given as text pass through a
 * strict parser before they can become the production server.
 */
#include "online/session/initializer.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <chrono>

#include <arpa/inet.h>

#include "game/entry/main_entry_point.h"
#include "online/session/push_messaging.h"
#include "platform/engine/content/resources.h"
#include "platform/engine/system/application.h"
#include "platform/engine/window/screen.h"
#include "toolkit/android/android_activity.h"
#include "toolkit/android/system/context.h"
#include "toolkit/console/dconsole.h"
#include "toolkit/console/dconsole_registrar.h"
#include "toolkit/diagnostics/test_channel.h"
#include "toolkit/prefs/pref_val_storage.h"

namespace online {
namespace {

// Guards `initDConsole`, which is reached twice when both privacy steps run.
bool& devConsoleRegistered() {
    static bool registered = false;
    return registered;
}

/// The developers' server page: writing the override makes a new session for that server.
void initDConsole() {
    if (std::exchange(devConsoleRegistered(), true)) return;
    (void)DConsole::instance().registrarOnShow(
        NeverDisposeDisposableTracker::instance(), "Server", [](DConsole&, DConsoleRegistrar& registrar) {
            // The override is stored first because `initSession` reads it when `chosen` is none.
            // The old session is signed out while it still exists; both branches then force a new
            // one.
            const auto use = [](Option<ServerOverride> chosen) {
                Initializer::serverOverride().setValue(chosen);
                if (auto& session = GlobalSession::maybeSession()) session->signOut();
                if (chosen) {
                    (void)GlobalSession::init(chosen.get().url(), GameInit::instance(true, false), true);
                } else {
                    (void)Initializer::initSession(true);
                }
            };
            registrar.register_("Use localhost:8080", [use] {
                use(some(ServerOverride{"localhost", Initializer::LOCAL_URL.hostAndPort}));
            });
            registrar.register_("Clear server override", [use] { use(None); });
        });
}

} // namespace

const ISerializedRW<ServerOverride>& ServerOverride::rw() {
    // Name, host and port are read and written in this one order. The three getters at the end
    // must match the parameters of the constructor function.
    static const auto rw = SerializedRW::and_(
        SerializedRW::str(), SerializedRW::str(), SerializedRW::uShort(),
        [](std::string name, std::string host, std::uint16_t port) {
            return ServerOverride{std::move(name), {ServerHost{std::move(host)}, ServerPort{port}}};
        },
        [](const ServerOverride& o) { return o.name; }, [](const ServerOverride& o) { return o.hostAndPort.host.host; },
        [](const ServerOverride& o) { return o.hostAndPort.port.port; });
    return rw;
}

Handle<InitializerData> InitializerData::load() {
    Log::d().info("InitializerData.load");
    const auto data = Resources::load<InitializerData>(NAME);
    // Stops here with the resource name, so callers get a handle that need not be tested.
    if (!data) fail<InvalidOperationException>("Can't find {0} in resources with path '{1}'!", NAME, NAME);
    Log::d().info("InitializerData.load done");
    return data;
}

// The pointer is returned by reference so that `init` can replace it. Replacing or resetting it
// destroys the session, and with it the validity of every `Session&` handed out before.
std::unique_ptr<Session>& GlobalSession::maybeSession() {
    static std::unique_ptr<Session> session;
    return session;
}

ServerSettings& GlobalSession::settings() {
    // The command line is read once, at the first call. Later edits through the returned reference
    // stay for the rest of the process.
    static ServerSettings settings = [] {
        ServerSettings fromCommandLine;
        if (const auto caFile = getCommandLineArgument(ARGUMENT_CA_FILE)) fromCommandLine.caFile = caFile.get();
        return fromCommandLine;
    }();
    return settings;
}

Session& GlobalSession::init(const ServerUrl& serverUrl, GameInit& gameInit, bool forceUpdate) {
    auto& kept = maybeSession();
    // The kept session wins even when `serverUrl` names another server; only `forceUpdate` changes
    // servers.
    if (!forceUpdate && kept) return *kept;
    const ServerSettings& server = settings();
    // Timeout and certificate file are copied into the client's options, so changing the settings
    // later affects the next session and not this one.
    auto api =
        std::make_shared<ServerAPI>(serverUrl, ServerAPI::Options{.timeout = server.timeout, .caFile = server.caFile});
    std::shared_ptr<ILoginTokenStore> store;
    // A forced token takes the place of the normal store, and "-sessionId" is then not looked at.
    if (const auto forced = Initializer::loginTokenOverride()) {
        store = std::make_shared<ForcedLoginTokenStore>(forced.get());
    } else {
        store = std::make_shared<LoginTokenStore>(getCommandLineArgument(ARGUMENT_SESSION_ID));
    }
    // The new session is fully built before the assignment destroys the old one, so if its
    // construction throws, the old one is kept.
    kept = std::make_unique<Session>(std::move(api), gameInit, std::move(store));
    return *kept;
}

Option<std::string> GlobalSession::getCommandLineArgument(std::string_view argumentName) {
    const auto& arguments = Application::flags().commandLine;
    // Stops one short of the end because a name needs a value after it. In {"game", "-sessionId",
    // "abc"} the match at index 1 returns "abc"; with the name last, the loop ends without
    // reaching it.
    for (std::size_t index = 0; index + 1 < arguments.size(); ++index)
        if (arguments[index] == argumentName) return some(arguments[index + 1]);
    return None;
}

namespace {

/// The longest host name, and the longest of its dot-separated labels.
constexpr std::size_t longestHostName = 253;
// In bytes, as is the limit above; both are the usual DNS limits.
constexpr std::size_t longestLabel = 63;

bool isIpv6Address(std::string_view text) {
    in6_addr address{};
    // `inet_pton` needs a terminated string, which a `string_view` does not promise, hence the
    // copy.
    return ::inet_pton(AF_INET6, std::string(text).c_str(), &address) == 1;
}

/// A host name or an IPv4 address: labels of letters, digits, '-' and '_', between dots, the last dot optional.
bool isHostName(std::string_view text) {
    // Only one dot is dropped: "host." passes as "host", while "." becomes empty and is refused.
    if (text.ends_with('.')) text.remove_suffix(1);
    if (text.empty() || text.size() > longestHostName) return false;
    // Runs while `start` equals the size too, so that the empty label after a remaining final dot
    // is seen: "a.." is cut to "a.", and the second round starts at 2 with an empty label. For
    // "ab" the next start is 3, past the size, and the loop ends.
    for (std::size_t start = 0; start <= text.size();) {
        const std::size_t dot = std::min(text.find('.', start), text.size());
        const std::string_view label = text.substr(start, dot - start);
        if (label.empty() || label.size() > longestLabel) return false;
        // The cast matters: `isalnum` is undefined for the negative values that a plain `char` may
        // hold.
        for (const char c : label)
            if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_') return false;
        start = dot + 1;
    }
    return true;
}

} // namespace

Either<std::string, ServerHostAndPort> ServerSettings::parseServer(std::string_view text) {
    using Parsed = Either<std::string, ServerHostAndPort>;
    // `host` starts as the whole text, which is right for a bare name or a bare IPv6 address. The
    // other forms narrow it and fill `digits`: "game:9000" splits into "game" and "9000".
    std::string_view host = text, digits;
    bool portGiven = false;
    if (text.starts_with('[')) {
        // For "[::1]:9000" the bracket closes at 4, so the host is "::1", the rest ":9000" and the
        // digits "9000".
        const std::size_t closing = text.find(']');
        if (closing == std::string_view::npos) return Parsed::Left("its '[' is never closed by ']'");
        host = text.substr(1, closing - 1);
        const std::string_view rest = text.substr(closing + 1);
        if (!rest.empty() && !rest.starts_with(':'))
            return Parsed::Left("only ':PORT' may follow the ']' of an IPv6 address");
        if (host.empty()) return Parsed::Left("its host is empty");
        if (!isIpv6Address(host)) return Parsed::Left("what stands between '[' and ']' is not an IPv6 address");
        // Kept apart from `digits` so that "[::1]:" is refused for its empty port instead of
        // falling back to the default.
        portGiven = !rest.empty();
        if (portGiven) digits = rest.substr(1);
    } else if (std::ranges::count(text, ':') > 1) {
        // Only an IPv6 address holds more than one colon; a port beside it needs its brackets.
        if (!isIpv6Address(text))
            return Parsed::Left("it is not an IPv6 address, and one with a port is written [IPV6]:PORT");
    } else if (const std::size_t colon = text.find(':'); colon != std::string_view::npos) {
        host = text.substr(0, colon);
        digits = text.substr(colon + 1);
        portGiven = true;
    }
    if (host.empty()) return Parsed::Left("its host is empty");
    // A host that still holds a colon was already checked as IPv6 in one of the branches above;
    // everything else must pass as a name.
    if (host.find(':') == std::string_view::npos && !isHostName(host))
        return Parsed::Left("its host has characters that no host name or address has");
    std::uint16_t port = Initializer::SERVER_PORT.port;
    if (portGiven) {
        // `from_chars` reports 65536 as out of range for 16 bits and stops at the "x" of "80x",
        // which the pointer comparison catches. Zero parses well, so it is refused separately.
        const auto read = std::from_chars(digits.data(), digits.data() + digits.size(), port);
        if (digits.empty() || read.ec != std::errc() || read.ptr != digits.data() + digits.size() || port == 0)
            return Parsed::Left("its port is not a number from 1 to 65535");
    }
    return Parsed::Right({ServerHost{std::string(host)}, ServerPort{port}});
}

bool ServerSettings::setProductionServer(std::string_view text) {
    const auto server = parseServer(text);
    if (server.isLeft()) return false;
    setProductionServer(server.unsafeGetRight());
    return true;
}

void ServerSettings::setProductionServer(const ServerHostAndPort& server) {
    // Takes effect at the next `PROD_URL`; a session that already exists keeps the address it was
    // made with.
    productionHost = server.host.host;
    productionPort = server.port;
}

ServerUrl Initializer::PROD_URL() {
    // Read afresh at each call, so a production server set during start-up is honoured.
    const ServerSettings& server = GlobalSession::settings();
    return {{ServerHost{server.productionHost}, server.productionPort}, true};
}

const ServerUrl Initializer::LOCAL_URL{{ServerHost{"localhost"}, ServerPort{8080}}, false};

Initializer& Initializer::instance() {
    // Made again once its data is gone, as after an engine reset.
    static auto& kept = *new std::unique_ptr<Initializer>();
    // A rebuilt instance starts without the Steam and Google sign-in data, and references to the
    // former one become invalid.
    if (!kept || !kept->data_.exists()) kept = std::make_unique<Initializer>(InitializerData::load());
    return *kept;
}

Initializer::Initializer(Handle<InitializerData> data)
    : log_(ScopedLogExts::withScope(Log::d(), "Initializer")), data_(data) {}

void Initializer::prePrivacyPolicyAccepted() {
    game::Initializer::prePrivacyPolicyAccepted();
    initDConsole();
}

void Initializer::postPrivacyPolicyAccepted() {
    // Runs the earlier steps again, so they must bear repetition; the console page is protected by
    // its own flag.
    prePrivacyPolicyAccepted();
    game::Initializer::postPrivacyPolicyAccepted();
    (void)FirebaseInit::firebase();
}

PrefVal<Option<ServerOverride>>& Initializer::serverOverride() {
    // One object for the process, so it is fit for the long-lived references that the console
    // pages keep.
    static PrefVal<Option<ServerOverride>> pref =
        PrefValStorage::player().opt<ServerOverride>("DevServerOverride", None, ServerOverride::rw());
    return pref;
}

PrefVal<Option<bool>>& Initializer::devModeOverride() {
    static PrefVal<Option<bool>> pref =
        PrefValStorage::player().opt<bool>("DevModeOverride", None, SerializedRW::boolean());
    return pref;
}

Session& Initializer::session() {
    if (auto& kept = GlobalSession::maybeSession()) return *kept;
    return initSession(false);
}

Session& Initializer::initSession(bool forceUpdate) {
    const Option<bool> devMode = devModeOverride().value();
    // A stored choice, true or false, beats the build type; the build type counts only when
    // nothing is stored.
    const bool developmentBuild = devMode ? devMode.get() : Application::isDebugBuild();
    const Option<ServerOverride> override = serverOverride().value();
    GameInit& gameInit = GameInit::instance(override.isSome() || developmentBuild, true);
    // An override beats everything. Without one, a debug build uses LOCAL_URL, but the same build
    // with the developer mode stored as false uses PROD_URL.
    const ServerUrl server = override ? override.get().url() : developmentBuild ? LOCAL_URL : PROD_URL();
    return GlobalSession::init(server, gameInit, forceUpdate);
}

Option<Url> Initializer::replayUrlOf(std::string_view link) {
    static constexpr std::string_view prefix = "stravelle://replay#";
    if (!link.starts_with(prefix)) return None;
    std::string url(link);
    // Searches from the start after each removal, because joining the two sides may form the
    // prefix anew. Every pass shortens the text, so the loop ends.
    for (std::size_t at = url.find(prefix); at != std::string::npos; at = url.find(prefix))
        url.erase(at, prefix.size());
    return some(Url(std::move(url)));
}

Option<Url> Initializer::isReplay() {
    // Must stay ahead of the intent lookup, which goes through the Android activity.
    if (Application::platform() != RuntimePlatform::Android) return None;
    const Option<std::string> data = android::AndroidActivity::current().getIntent().getDataString();
    return data ? replayUrlOf(data.get()) : None;
}

void Initializer::setAupLoadingSettings() {
    // Milliseconds a frame and megabytes.
    Screen::quality().asyncUploadTimeSlice = 8;
    Screen::quality().asyncUploadBufferSize = 32;
}

void Initializer::setAupRunningSettings() {
    // Both values are shared engine settings, so the last call wins. At 60 frames a second 2 ms is
    // about an eighth of a frame, where loading takes about half.
    Screen::quality().asyncUploadTimeSlice = 2;
    Screen::quality().asyncUploadBufferSize = 16;
}

Future<LoginOutcome> Initializer::connect(bool forceReconnect) {
    Session& current = session();
    // Comes before the check below, which would otherwise return the login that the caller wants
    // replaced.
    if (forceReconnect) current.signOut();
    if (const auto& loggedIn = current.loggedIn()) {
        log_.info(format("Connect ({0}={1}) already has a session: {2}.", "forceReconnect",
                         forceReconnect ? "True" : "False", loggedIn->ToString()));
        return Future<LoginOutcome>::successful(LoginOutcome(loggedIn));
    }
    // A steady clock, so that a change of the device's time doesn't distort the duration.
    const auto started = std::chrono::steady_clock::now();
    log_.info(format("Connect Started ({0}={1}).", "forceReconnect", forceReconnect ? "True" : "False"));
    Future<LoginOutcome> login =
        current.signIn(data_->gameConfig(), maybeSteamData.map([](const SteamInitializerData& d) { return d.ticket; }),
                       maybeGoogleData.map([](const GoogleInitializerData& d) { return d.token; }));
    // Captures a copy of the log and not `this`, since `instance` may replace this object while
    // the sign-in is under way.
    login.onComplete([log = log_, started, forceReconnect](const LoginOutcome& outcome) mutable {
        const auto elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        log.info(format("Connect ({0}={1}) finished in {2}: {3}", "forceReconnect", forceReconnect ? "True" : "False",
                        format("{0}s", elapsed), outcome));
        TestChannel::event("login", JsonObject{{"ok", JsonNode(outcome.isC())}});
    });
    return login;
}

} // namespace online
