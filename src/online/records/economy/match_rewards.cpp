/*
 * Turns the server's table of score thresholds into chest keys and into the steps of the score
 * bar. The parsers build the table, and the constructor sorts a copy of it and derives the default
 * levels, the boxes and the highest threshold. getDirectMapping walks just those derived views,
 * while keysFor works from the table itself. The views are not recomputed later, so they hold only
 * as long as the table stays as constructed.
 */
#include "online/records/economy/match_rewards.h"

#include <algorithm>

#include "core/json/collection_parsers.h"
#include "progression/metagame/parsing.h"
#include "sim/values/match_credit.h"

namespace online {
namespace {

using Entry = KeyValuePair<MatchScore, MatchReward>;

/// The minor thresholds after `s`: skip those at most `s`, then take minors up to the first major.
ImmutableArray<MatchScore> minorLevelsAfter(const std::vector<Entry>& working, MatchScore s) {
    std::vector<MatchScore> levels;
    // Needs the entries in ascending order. With 10 minor, 20 major and 30 minor, a start of 0
    // gives [10] and a start of 20 gives [30]; a major entry right after the start gives an empty
    // list.
    auto entry = std::find_if(working.begin(), working.end(), [&](const Entry& e) { return e.Key > s; });
    for (; entry != working.end() && entry->Value.isMinor(); ++entry) levels.push_back(entry->Key);
    return ImmutableArray<MatchScore>(std::move(levels));
}

} // namespace

MatchScore operator*(MatchScore s, float f) { return {detrix::credit::timesMultiplier(s.score, f)}; }

const ConfigParser<MatchScore>& MatchScore::parser() { return countParser<MatchScore>(); }

const ConfigParser<MatchReward>& MatchReward::parser() {
    return objectParser([](const Config& c) {
        const auto keys = c.get("keysGiven", ChestKeys::parser());
        return MatchReward{keys, c.getBool("isMajor")};
    });
}

// Example: 10 minor, 20 major, 30 minor, 40 major gives a highest score of 40, default levels [10]
// and one box that opens at 20 with levels [30].
MatchRewards::MatchRewards(Table table, ChestKeys defaultKeys) : table_(std::move(table)), defaultKeys_(defaultKeys) {
    std::vector<Entry> working(table_.begin(), table_.end());
    // The views need ascending keys, so the dictionary's own iteration order is not relied on.
    std::stable_sort(working.begin(), working.end(), [](const Entry& a, const Entry& b) { return a.Key < b.Key; });
    maxScore_ = working.empty() ? MatchScore{} : working.back().Key;
    // The top threshold is dropped, even a major one, because maxScore_ stands for it. The check
    // matters: pop_back on an empty vector is undefined.
    if (!working.empty()) working.pop_back();
    defaultLootBoxLevels_ = minorLevelsAfter(working, MatchScore{0});
    std::vector<LootBoxWithLevelsClientInfo> boxes;
    for (const auto& entry : working) {
        if (entry.Value.isMajor) boxes.push_back({entry.Key, minorLevelsAfter(working, entry.Key)});
    }
    others_ = ImmutableArray<LootBoxWithLevelsClientInfo>(std::move(boxes));
}

const ConfigParser<MatchRewards::Table>& MatchRewards::tableParser() {
    // A score that comes again with another reward throws in the building, which must end as a lookup error.
    static const auto& parser =
        immortal(Config::listParser(MatchScore::parser().tpl(MatchReward::parser(), [](MatchScore s, MatchReward r) {
                     return KV::a(s, r);
                 })).flatMapTry([](const std::vector<KeyValuePair<MatchScore, MatchReward>>& pairs) {
            return toImmutableDictionary(pairs);
        }));
    return parser;
}

const ConfigParser<MatchRewards>& MatchRewards::parser() {
    return objectParser([](const Config& c) {
        // Read in its own statement because the order of arguments in a parenthesised call is
        // unspecified; this way the table comes before defaultKeys.
        auto table = c.get("table", tableParser());
        return MatchRewards(std::move(table), c.get("defaultKeys", ChestKeys::parser()));
    });
}

// Hands over the whole table rather than the views, which lack the highest threshold and a minor
// one at 0.
ChestKeys MatchRewards::keysFor(MatchScore score, std::uint32_t keysLeftInPool) const {
    return {detrix::credit::keysForScore(
        defaultKeys_.keys, table_, [](const Entry& entry) { return entry.Key.score; },
        [](const Entry& entry) { return entry.Value.keysGiven.keys; }, score.score, keysLeftInPool)};
}

bool MatchRewards::getDirectMapping(MatchScore score, MatchScore& output, MatchScore& nextAtScore) const {
    // Also covers an empty table: its highest score is 0, which no unsigned score is below.
    if (maxScore_ <= score) {
        output = nextAtScore = MatchScore{};
        return false;
    }
    // The top threshold is in neither view, so it is the next one until a lower unreached
    // threshold replaces it.
    nextAtScore = maxScore_;
    const auto reached = [&](MatchScore threshold) {
        if (score >= threshold) {
            output = threshold;
            return true;
        }
        nextAtScore = threshold;
        return false;
    };
    // Boxes from last to first, and in each the levels before its opening score, visit the
    // thresholds in descending order, so the first one reached is the highest. With thresholds 10,
    // 20, 30, 40 and score 25, 30 is missed and becomes the next, then 20 is reached: output 20,
    // next 30.
    for (auto box = others_.size(); box-- > 0;) {
        const auto& levels = others_[box].levels;
        for (auto level = levels.size(); level-- > 0;) {
            if (reached(levels[level])) return true;
        }
        if (reached(others_[box].minScore)) return true;
    }
    for (auto level = defaultLootBoxLevels_.size(); level-- > 0;) {
        if (reached(defaultLootBoxLevels_[level])) return true;
    }
    // Nothing was reached, and nextAtScore now holds the lowest threshold visited: with the same
    // table, score 5 gives output 0, next 10.
    output = MatchScore{};
    return true;
}

bool MatchRewards::operator==(const MatchRewards& other) const {
    return table_ == other.table_ && defaultKeys_ == other.defaultKeys_ &&
           defaultLootBoxLevels_ == other.defaultLootBoxLevels_ && others_ == other.others_ &&
           maxScore_ == other.maxScore_;
}

// Folds in the same five fields that operator== compares. A field hashed here but not compared
// there could give equal values different hashes.
std::int32_t MatchRewards::GetHashCode() const {
    std::int32_t hash = hashOf(table_);
    for (const std::int32_t field :
         {hashOf(defaultKeys_), hashOf(defaultLootBoxLevels_), hashOf(others_), hashOf(maxScore_)}) {
        hash = combineHash(hash, field);
    }
    return hash;
}

std::string MatchRewards::ToString() const {
    const auto joined = [](const auto& items) {
        std::string text;
        for (const auto& item : items) text.append(text.empty() ? "" : ", ").append(toText(item));
        return text;
    };
    std::string table;
    for (const auto& [score, reward] : table_) {
        table.append(table.empty() ? "" : ", ").append(format("[{0}, {1}]", score, reward));
    }
    return "MatchRewards(table: [" + table + "], defaultKeys: " + toText(defaultKeys_) + ", defaultLootBoxLevels: [" +
           joined(defaultLootBoxLevels_) + "], others: [" + joined(others_) + "], maxScore: " + toText(maxScore_) + ")";
}

} // namespace online
