/*
 * Parses the casual and the ranked leaderboard and converts their rows into what the screen draws.
 * Both boards share one positional row format, read by a single template, and differ in the reply
 * around it and in the value shown. Absent rows stay in the list from parsing through conversion,
 * so positions never shift.
 */
#include "online/records/leaderboards.h"

#include "core/json/collection_parsers.h"
#include "online/wire/parsers_u.h"
#include "progression/metagame/parsing.h"
#include "records/matched/parsers.h"

namespace online::FetchLeaderboard {
namespace {

using LeaderboardsPlayerRow::SetupData;

/// Reads index 1, 2, 3, 4, 0 and 5 of the row array, in that order.
template <class R>
ConfigParser<R> rowParser() {
    // One template serves both row types because they add no fields to `BaseRow`. The rank comes
    // first on the wire although it is read fifth: a row starting [0, id, null, ...] gives rank 0,
    // shown as "1", and no name.
    return Config::tpl([](const Config::ParseFromList& at) {
        R row;
        row.id = UserId::parser().a(at(1));
        row.name = ParsersU::strOpt().a(at(2));
        row.character = qel::replays::Parsers::upgradableGuid().a(at(3));
        row.level = Level::parser().a(at(4));
        row.rank = Rank::parser().a(at(0));
        row.mmr = MMR::parser().a(at(5));
        return row;
    });
}

SetupData setupOf(const BaseRow& row, Option<Level> maybeLevel, std::string value) {
    // Filled by position, so this order must follow the member order of `SetupData`.
    return {row.rank, maybeLevel, row.character, row.name, row.id, std::move(value), row.mmr};
}

template <class R>
std::string rowsText(const ImmutableList<Option<R>>& rows) {
    std::string text;
    // The separator depends on the text gathered so far: two rows give "[a, b]", no rows give
    // "[]".
    for (const auto& row : rows) text += (text.empty() ? "" : ", ") + toText(row);
    return '[' + text + ']';
}

} // namespace

const ConfigParser<Rank>& Rank::parser() {
    static const auto& parser = immortal(Config::uintParser().map([](std::uint32_t rank) { return Rank{rank}; }));
    return parser;
}

std::int32_t BaseRow::GetHashCode() const {
    std::int32_t hash = id.GetHashCode();
    // Together with the id this covers the six fields that equality compares, so equal rows hash
    // alike.
    for (const std::int32_t field :
         {hashOf(name), character.GetHashCode(), level.GetHashCode(), rank.GetHashCode(), mmr.GetHashCode()})
        hash = combineHash(hash, field);
    return hash;
}

std::string BaseRow::fieldsText(std::string_view type) const {
    // The type name is passed in because this method is not virtual and the base cannot tell which
    // row it belongs to.
    return format("{0}(id: {1}, name: {2}, character: {3}, level: {4}, rank: {5}, mmr: {6})", type, id, name, character,
                  level, rank, mmr);
}

const ConfigParser<CasualRow>& CasualRow::parser() {
    static const auto& parser = immortal(rowParser<CasualRow>());
    return parser;
}

const ConfigParser<RankedRow>& RankedRow::parser() {
    static const auto& parser = immortal(rowParser<RankedRow>());
    return parser;
}

const ConfigParser<CasualResponse>& CasualResponse::parser() {
    // Static, so the lambda below can use it without a capture when it runs after this function
    // has returned.
    static const auto& rows = immortal(Config::immutableListParser(Row::parser(CasualRow::parser())));
    return objectParser([](const Config& c) {
        auto list = c.get("rows", rows);
        // Must come before `unsafeNew`, which wraps the list as non-empty. Absent rows count as
        // entries: [null] passes, [] fails.
        if (list.empty()) fail<FormatException>("The casual leaderboard has no rows");
        return CasualResponse{NonEmpty<ImmutableList<Option<CasualRow>>>::unsafeNew(std::move(list))};
    });
}

const ConfigParser<RankedResponse>& RankedResponse::parser() {
    static const auto& rows = immortal(Config::immutableListParser(Row::parser(RankedRow::parser())));
    return objectParser([](const Config& c) {
        const std::string type = c.getString("type");
        // No "rows" key is read here. The result equals that of an "ok" reply with an empty list,
        // so later code cannot tell the two apart.
        if (type == "noRank") return RankedResponse{};
        if (type == "ok") return RankedResponse{c.get("rows", rows)};
        fail<FormatException>("Unknown type '{0}'", type);
    });
}

ImmutableList<Option<SetupData>> CasualResponse::toSetupData() const {
    std::vector<Option<SetupData>> setups;
    for (const Option<CasualRow>& row : rows.a())
        setups.push_back(row.map([](const CasualRow& r) { return setupOf(r, None, toText(r.level.oneBased())); }));
    return ImmutableList<Option<SetupData>>(std::move(setups));
}

ImmutableList<Option<SetupData>> RankedResponse::toSetupData() const {
    std::vector<Option<SetupData>> setups;
    for (const Option<RankedRow>& row : rows)
        setups.push_back(row.map([](const RankedRow& r) { return setupOf(r, some(r.level), r.mmr.asString()); }));
    return ImmutableList<Option<SetupData>>(std::move(setups));
}

std::string CasualResponse::ToString() const { return format("CasualResponse(rows: {0})", rowsText(rows.a())); }

std::string RankedResponse::ToString() const { return format("RankedResponse(rows: {0})", rowsText(rows)); }

} // namespace online::FetchLeaderboard
