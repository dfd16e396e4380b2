#pragma once

#include "core/data/url.h"
#include "online/records/config/server_game_config.h"
#include "online/records/server_stored_data.h"
#include "online/records/state/game_state.h"
#include "progression/metagame/ids.h"

// What the game server answers to a login: the player's session, or the version it requires.

namespace online {

/// The client is too old; the player is shown the required version and where to get it.
struct VersionMismatch {
    std::string requiredVersion;
    /// As the server sent it; the link opener decides whether it may be opened.
    Url updateLink;
    QEL_RECORD(VersionMismatch, requiredVersion, updateLink)

    /// Two texts; other keys are ignored.
    static const ConfigParser<VersionMismatch>& parser();
};

/// The login reply. Its text form leaves both tokens out.
struct LoginResult {
    UserId userId;
    Guid loginToken;
    Guid sessionToken;
    /// One object, changed in place for the whole session.
    std::shared_ptr<GameState> newState;
    ServerGameConfig serverGameConfig;
    ServerStoredData serverStoredData;
    ImmutableList<InboxMessage> inboxMessages;
    /// The ids of the match reports whose credit `newState` holds already; an older server sends none.
    std::vector<Guid> creditedMatchReports;

    /// Reads "mmr", "userId", "loginToken", "sessionToken", "state", "serverStoredData", "inbox", then the game
    /// configuration's keys at the same level; the first bad key fails all.
    static const ConfigParser<LoginResult>& parser();
    /// JSON null, or a special offer.
    static const ConfigParser<Option<SpecialOffer>>& optParserSpecialOffer();

    bool operator==(const LoginResult& other) const;
    std::int32_t GetHashCode() const;
    std::string ToString() const;
};

} // namespace online
