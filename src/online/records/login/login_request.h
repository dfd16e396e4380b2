#pragma once

#include <memory>

#include "core/json/json_node.h"
#include "core/values/guid.h"
#include "online/base.h"
#include "platform/lockstep/stream/bytes.h"
#include "progression/metagame/client_identity.h"

// The first request to the game server. Its text forms show only whether each credential is there.

namespace online {

/// The identifier token of the phone platform's account sign-in.
struct GoogleIdToken {
    std::string token;

    bool operator==(const GoogleIdToken&) const = default;
    std::int32_t GetHashCode() const { return hashOf(token); }
    /// The type's name alone.
    std::string ToString() const { return "GoogleIdToken"; }
};

/// The desktop game store's sign-in ticket. Equal only to a value of the same buffer.
struct SteamSignInTicket {
    std::shared_ptr<const Bytes> ticket;

    bool operator==(const SteamSignInTicket& other) const { return ticket == other.ticket; }
    std::int32_t GetHashCode() const { return hashOf(ticket); }
    std::string ToString() const;
};

struct LoginRequest {
    using GoogleIdToken = online::GoogleIdToken;

    ClientVersion gameVersion;
    ClientPlatform clientPlatform;
    /// What this server handed out at an earlier login.
    Option<Guid> serverLoginToken;
    Option<SteamSignInTicket> steamSignIn;
    Option<GoogleIdToken> googleSignIn;

    bool operator==(const LoginRequest&) const = default;
    std::int32_t GetHashCode() const;
    std::string ToString() const;

    /// Every key is written, an absent credential as null: "gameVersion", "clientPlatform", "steamSignInTicket"
    /// (Base64), "googleSignInIdToken", "serverLoginToken" (lower-case GUID text).
    JsonObject toJsonObj() const;
    std::string toJson() const;
};

} // namespace online
