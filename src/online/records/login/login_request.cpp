/*
 * Writes the login request as JSON for the server and, separately, as text that reveals no
 * credential. `toJson` serializes the object that `toJsonObj` builds, while `ToString` reports
 * mere presence flags.
 */
#include "online/records/login/login_request.h"

#include "core/exts/encodings.h"
#include "core/json/json.h"
#include "online/wire/credentials.h"

namespace online {

// Prints a fixed mask and never touches the buffer, so a null ticket prints as well.
std::string SteamSignInTicket::ToString() const { return format("SteamSignInTicket({0})", wire::tokenMask); }

std::int32_t LoginRequest::GetHashCode() const {
    // Folds in the same five fields that equality compares; the ticket counts by its pointer, not
    // by its bytes.
    std::int32_t hash = hashOf(gameVersion);
    for (const std::int32_t field :
         {hashOf(clientPlatform), hashOf(serverLoginToken), hashOf(steamSignIn), hashOf(googleSignIn)}) {
        hash = combineHash(hash, field);
    }
    return hash;
}

std::string LoginRequest::ToString() const {
    return format(
        "LoginRequest(gameVersion: {0}, clientPlatform: {1}, hasServerLoginToken: {2}, "
        "hasSteamSignIn: {3}, hasGoogleSignIn: {4})",
        gameVersion.asString(), clientPlatform.asString(), serverLoginToken.isSome(), steamSignIn.isSome(),
        googleSignIn.isSome());
}

JsonObject LoginRequest::toJsonObj() const {
    JsonObject object;
    object.set("gameVersion", gameVersion.asString());
    object.set("clientPlatform", clientPlatform.asString());
    // Two things can be missing, the option's value or the buffer inside it. Both are tested
    // before the dereference, and either one writes null.
    object.set("steamSignInTicket", steamSignIn && steamSignIn.get().ticket
                                        ? JsonNode(Base64::encode(*steamSignIn.get().ticket))
                                        : JsonNode());
    object.set("googleSignInIdToken", googleSignIn ? JsonNode(googleSignIn.get().token) : JsonNode());
    object.set("serverLoginToken", serverLoginToken ? JsonNode(serverLoginToken.get().ToString()) : JsonNode());
    return object;
}

// Unlike `ToString`, this text contains the credentials themselves.
std::string LoginRequest::toJson() const { return Json::Serialize(toJsonObj()); }

} // namespace online
