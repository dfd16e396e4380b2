#pragma once

#include "core/collections/immutable_list.h"
#include "core/collections/non_empty.h"
#include "core/data/forward.h"
#include "core/json/config.h"
#include "online/base.h"
#include "progression/metagame/ids.h"
#include "sim/data/match/match_values.h"

// The casual and the ranked leaderboard.
namespace online {

namespace FetchLeaderboard {

/// The position counted from 0.
struct Rank {
    std::uint32_t rank = 0;
    QEL_RECORD(Rank, rank)

    static const ConfigParser<Rank>& parser();
    /// Counted from 1: rank 0 prints "1".
    std::string asString() const { return std::to_string(std::uint64_t{rank} + 1); }
};

} // namespace FetchLeaderboard

/// What the leaderboard screen draws for one row.
namespace LeaderboardsPlayerRow {

struct SetupData {
    FetchLeaderboard::Rank rank;
    /// Only on the ranked board, which shows the rating as its value.
    Option<Level> maybeLevel;
    UpgradableGuid character;
    Option<std::string> playerName;
    UserId userId;
    /// The level counted from 1 on the casual board, the rating on the ranked one.
    std::string value;
    MMR mmr;
    QEL_RECORD(SetupData, rank, maybeLevel, character, playerName, userId, value, mmr)
};

} // namespace LeaderboardsPlayerRow

namespace FetchLeaderboard {

struct BaseRow {
    UserId id;
    /// None for a player without a nickname.
    Option<std::string> name;
    UpgradableGuid character;
    Level level;
    Rank rank;
    MMR mmr;

    bool operator==(const BaseRow&) const = default;
    std::int32_t GetHashCode() const;

protected:
    std::string fieldsText(std::string_view type) const;
};

struct CasualRow : BaseRow {
    /// A row array: [rank, id, name or null, character, level, mmr]; later elements are ignored.
    static const ConfigParser<CasualRow>& parser();
    std::string ToString() const { return fieldsText("CasualRow"); }
};

struct RankedRow : BaseRow {
    static const ConfigParser<RankedRow>& parser();
    std::string ToString() const { return fieldsText("RankedRow"); }
};

namespace Row {

/// JSON null gives an absent entry, which keeps its place as a gap row.
template <class R>
ConfigParser<Option<R>> parser(const ConfigParser<R>& rowParser) {
    return Config::opt(rowParser);
}

} // namespace Row

struct CasualResponse {
    NonEmpty<ImmutableList<Option<CasualRow>>> rows;

    /// {"rows": at least one entry}.
    static const ConfigParser<CasualResponse>& parser();
    ImmutableList<Option<LeaderboardsPlayerRow::SetupData>> toSetupData() const;

    bool operator==(const CasualResponse& other) const { return std::ranges::equal(rows.a(), other.rows.a()); }
    std::string ToString() const;
};

struct RankedResponse {
    /// May be empty.
    ImmutableList<Option<RankedRow>> rows;

    /// {"type": "noRank"} or {"type": "ok", "rows": entries}.
    static const ConfigParser<RankedResponse>& parser();
    ImmutableList<Option<LeaderboardsPlayerRow::SetupData>> toSetupData() const;

    bool operator==(const RankedResponse& other) const { return std::ranges::equal(rows, other.rows); }
    std::string ToString() const;
};

} // namespace FetchLeaderboard
} // namespace online
