#pragma once

#include "online/session/platform_sign_in.h"
#include "online/session/session.h"
#include "progression/data/assets/map_asset.h"
#include "progression/data/server_url_so.h"

namespace online {

/// A developer's choice of another game server, kept in the device preference "DevServerOverride".
struct ServerOverride {
    std::string name;
    ServerHostAndPort hostAndPort;

    static ServerOverride from(const ServerUrlSO& asset) { return {asset.name(), asset.hostAndPort()}; }
    /// Never the production server.
    ServerUrl url() const { return {hostAndPort, false}; }
    /// The name, then the address.
    static const ISerializedRW<ServerOverride>& rw();

    bool operator==(const ServerOverride&) const = default;
    std::int32_t GetHashCode() const { return combineHash(hashOf(name), hashOf(hostAndPort)); }
    std::string ToString() const { return format("ServerOverride(name: {0}, hostAndPort: {1})", name, hostAndPort); }
};

/// What start-up loads from the resources under `NAME`.
class InitializerData final : public Asset {
public:
    static constexpr std::string_view NAME = "InitializerData";

    /// The guid text of the map of the automated test loop.
    std::string testModeMap_;
    Handle<GameConfigAsset> gameConfig_;
    QEL_FIELDS(storedAs(testModeMap_, "_testModeMap"), storedAs(gameConfig_, "_gameConfig"))

    const std::string& testModeMap() const { return testModeMap_; }
    const Handle<GameConfigAsset>& gameConfig() const { return gameConfig_; }

    /// Throws when the resources have none.
    static Handle<InitializerData> load();
};

/// How this build reaches the game server. The defaults name no real host: a deployment sets them.
struct ServerSettings {
    /// The production game server's host and port.
    std::string productionHost = "game-server.invalid";
    ServerPort productionPort{8080};
    /// The certificates to trust (PEM); empty for the system's. Checks are never turned off.
    std::string caFile;
    /// A server that never answers fails the request after this long, as "TaskCancelled".
    std::chrono::milliseconds timeout = std::chrono::seconds(100);

    /// The server that "HOST", "HOST:PORT", "[IPV6]" or "[IPV6]:PORT" names, on port 8080 when none is given; a bare
    /// IPv6 address is a host alone. The host is a name, an IPv4 address or an IPv6 one, kept without its brackets.
    /// Otherwise, for the player, why it names none: an empty host, one with characters that no host name or address
    /// has, or a port that is not a number from 1 to 65535.
    static Either<std::string, ServerHostAndPort> parseServer(std::string_view text);
    /// Takes what `parseServer` reads as the production server; false, with nothing changed, when it reads none.
    bool setProductionServer(std::string_view text);
    void setProductionServer(const ServerHostAndPort& server);
};

/// Makes the process's `Session` and keeps it.
namespace GlobalSession {

inline constexpr std::string_view ARGUMENT_SESSION_ID = "-sessionId";
/// Read by the transport of every new session.
inline constexpr std::string_view ARGUMENT_CA_FILE = "-serverCaFile";

/// None until `init`.
std::unique_ptr<Session>& maybeSession();
/// The kept session unless `forceUpdate`; else a new one for `serverUrl`, with the login-token store that the command
/// line chooses. A replaced session is not signed out here.
Session& init(const ServerUrl& serverUrl, GameInit& gameInit, bool forceUpdate);
/// The argument after the first one equal to `argumentName`; none when it is missing or last.
Option<std::string> getCommandLineArgument(std::string_view argumentName);
/// The settings with what the command line says.
ServerSettings& settings();

} // namespace GlobalSession

/// The process's start-up holder: the game server's address, the developer overrides, the one-time steps around the
/// privacy consent, the platform sign-in data, and `connect`, the one way to a login.
class Initializer {
public:
    static constexpr ServerPort SERVER_PORT{8080};
    /// The production server of `GlobalSession::settings`.
    static ServerUrl PROD_URL();
    static const ServerUrl LOCAL_URL;

    /// Made at first use; throws when the resources hold no `InitializerData`.
    static Initializer& instance();

    /// Error collector, developer console; the screen never sleeps.
    static void prePrivacyPolicyAccepted();
    /// The steps before, then the push-messaging set-up.
    static void postPrivacyPolicyAccepted();
    static PrefVal<Option<ServerOverride>>& serverOverride();
    static PrefVal<Option<bool>>& devModeOverride();

    /// The kept session, else a new one.
    static Session& session();
    static Session& initSession(bool forceUpdate);
    /// Always none: a token here would make every login use it.
    static Option<Guid> loginTokenOverride() { return None; }
    /// On Android, the replay that the launching link names ("stravelle://replay#" and the replay's URL).
    static Option<Url> isReplay();
    /// The URL of a replay link: the text without every occurrence of the prefix; none for another text.
    static Option<Url> replayUrlOf(std::string_view link);
    /// The engine's texture uploads while loading, and while the menus run.
    static void setAupLoadingSettings();
    static void setAupRunningSettings();

    /// The kept logged-in session at once; else a sign-in (joining one in flight). With `forceReconnect` the current
    /// one is signed out first.
    Future<LoginOutcome> connect(bool forceReconnect);

    Option<SteamInitializerData> maybeSteamData;
    Option<GoogleInitializerData> maybeGoogleData;
    const Handle<InitializerData>& data() const { return data_; }

    explicit Initializer(Handle<InitializerData> data);

private:
    ScopedLog log_;
    Handle<InitializerData> data_;
};

} // namespace online
