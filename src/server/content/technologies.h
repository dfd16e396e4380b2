#pragma once

#include <array>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "core/fields/asset_node.h"
#include "core/json/json_node.h"
#include "server/base.h"

namespace server {

/// The technology value keys of the match records with their kinds, and the key that each kind of skill-tree
/// technology sets.
struct TechnologyValueTable {
    /// Key and kind ("percentage", "ushort", "threeA", "bool"), sorted by key.
    std::vector<std::pair<std::string, std::string>> keys;
    /// A technology kind as the skill trees name it (`MaxHealth`) to its entry of `keys`.
    std::map<std::string, std::size_t, std::less<>> kinds;

    /// Every key with its zero.
    JsonNode emptyJson() const;
};

/// What one skill-tree slot changes: the entry of `TechnologyValueTable::keys` and the amount, a percentage in
/// billionths of the whole, a count, 1 for a switch that is on, or a variant from 0 (A) to 2 (C).
struct TechnologyEffect {
    std::size_t value = 0;
    std::int64_t amount = 0;
};

/// One row of a skill tree: the default technology, then the two that research unlocks.
struct TechnologyRow {
    std::array<std::string, 3> slots;
    std::array<TechnologyEffect, 3> effects;
    /// Its unlocked technologies may act together.
    bool canBeAdditive = true;
};

/// A sum of technologies: percentages and counts add up (counts stop at 65535), switches join, and a later variant
/// other than A replaces an earlier one.
class TechnologySum {
public:
    explicit TechnologySum(const TechnologyValueTable& table);

    void add(const TechnologyEffect& effect);
    /// Every key: a percentage as a decimal text, a count or a variant as a number, a switch as a bool.
    JsonNode toJson() const;

private:
    const TechnologyValueTable* table_;
    std::vector<std::int64_t> amounts_;
};

/// The rows of an asset's `technologies`: rows of three technologies such as `MaxHealth 5` or `MoveSpeed 3%`, each
/// also a map with the text under `effect` and perhaps a stored `guid`; a fourth item `false` lets only one of the
/// row act at a time. A slot without a guid has the one that follows from its place in the tree of `ownerGuid`.
std::vector<TechnologyRow> readTechnologyRows(const AssetNode& asset, const std::string& ownerGuid,
                                              const TechnologyValueTable& table);

} // namespace server
