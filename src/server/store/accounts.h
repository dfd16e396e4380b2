#pragma once

#include <string>
#include <vector>

#include "server/base.h"
#include "server/store/database.h"
#include "server/store/player_state.h"

namespace server {

/// The server-stored preferences of one player.
struct StoredPreferences {
    std::vector<std::pair<std::string, std::string>> strings;
    std::vector<std::pair<std::string, std::int32_t>> integers;
    std::vector<std::pair<std::string, float>> floats;
};

/// How many preferences a player holds and their names' and values' bytes.
struct PreferenceUsage {
    std::size_t count = 0;
    std::size_t bytes = 0;
};

/// A replay stored by the sink, without its bytes.
struct ReplayEntry {
    std::string id;
    std::string userId;
    std::string username;
    std::uint32_t level = 0;
    std::string map;
    std::string mode;
    std::string character;
    std::uint32_t createdOn = 0;
};

/// Accounts, their credentials, states, preferences and replays in the one database. Credentials are kept only as
/// SHA-256 hashes. The caller holds the database's mutex and, for a change, a transaction.
class Accounts {
public:
    /// Creates the tables that are missing.
    explicit Accounts(Database& database);
    /// Its tables' part of the database, for migrating every part at once.
    static SchemaPart schema();

    /// Stores a new account and returns its id.
    std::string create(const PlayerState& state, std::int64_t now);
    void addLoginToken(const std::string& userId, std::string_view token);
    Option<std::string> userOfLoginToken(std::string_view token);
    /// Replaces the account's session: an older token of the same account stops working.
    void startSession(const std::string& userId, std::string_view token, std::string_view clientVersion,
                      std::int64_t now);
    struct Session {
        std::string userId;
        std::string clientVersion;
    };
    Option<Session> session(std::string_view token);

    PlayerState load(const std::string& userId);
    void save(const std::string& userId, const PlayerState& state);
    /// Every account's id, the oldest first.
    std::vector<std::string> all();

    /// The reply that the account's match report `reportId` got when it was credited; none for one never credited.
    Option<JsonNode> creditedReport(const std::string& userId, std::string_view reportId);
    /// Remembers for good that the report was credited, with its reply; one credited already keeps its first.
    void recordCreditedReport(const std::string& userId, std::string_view reportId, const JsonNode& reply,
                              std::int64_t now);
    /// The account's last `limit` credited report ids, the oldest first.
    std::vector<std::string> recentCreditedReports(const std::string& userId, std::size_t limit);

    StoredPreferences preferences(const std::string& userId);
    void deletePreference(const std::string& userId, std::string_view name);
    void setPreference(const std::string& userId, std::string_view name, const JsonNode& value, char kind);
    PreferenceUsage preferenceUsage(const std::string& userId);

    /// Records that the player holds this push token, by its hash.
    void registerPushToken(const std::string& userId, std::string_view token);
    void storeFeedback(const std::string& userId, std::string_view rating, std::string_view text, std::int64_t now);

    void storeReplay(const ReplayEntry& entry, std::string_view clientMeta, std::span<const std::uint8_t> data);
    /// Newest first, at most `limit`.
    std::vector<ReplayEntry> featuredReplays(std::size_t limit);
    Option<std::vector<std::uint8_t>> replayData(std::string_view id);

private:
    Database& database_;
};

/// SHA-256 of a token's text, as stored.
std::vector<std::uint8_t> tokenHash(std::string_view token);

} // namespace server
