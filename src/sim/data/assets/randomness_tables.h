#pragma once

#include <vector>

#include "sim/values/links.h"
#include "sim/values/ranges.h"

namespace detrix {

/// What a spawner or a destroyed body drops. Tables nest, but never in a circle.
struct RandomnessTable : AssetObject {
    /// Links inside the tables, which outlive every match: rolling copies no text.
    using Picks = std::vector<const ItemTypeDataLink*>;

    struct ItemOrEntry {
        bool isItem = false;
        RandomnessTableLink table;
        ItemTypeDataLink item;

        void roll(RNGSession& rng, Picks& output) const;

        /// In files: the name of an item or of a table.
        void readField(const AssetNode& node, const FieldContext& context);
        QEL_FIELDS(isItem, table, item)
    };

    /// Appends the picks to `output`.
    virtual void roll(RNGSession& rng, Picks& output) const = 0;

    /// Throws when a table contains itself.
    void loaded() override;

private:
    virtual std::vector<const ItemOrEntry*> cells() const = 0;
    void checkNesting(std::vector<const RandomnessTable*>& outer) const;
};

/// Rolls every entry on its own.
struct ChanceTable final : RandomnessTable {
    struct Entry {
        FP chance;
        ItemOrEntry itemOrEntry;

        QEL_FIELDS(chance, itemOrEntry)
    };

    std::vector<Entry> entries;

    void roll(RNGSession& rng, Picks& output) const override;

    QEL_FIELDS(entries)

private:
    std::vector<const ItemOrEntry*> cells() const override;
};

/// So that a roll can mark what it has taken without allocating.
inline constexpr std::size_t maxWeightedEntries = 256;

/// Picks `count` distinct entries by weight.
struct WeightsTable final : RandomnessTable {
    struct Entry {
        FP weight;
        ItemOrEntry itemOrEntry;

        QEL_FIELDS(weight, itemOrEntry)
    };

    IntRange count;
    std::vector<Entry> entries;

    void roll(RNGSession& rng, Picks& output) const override;

    QEL_FIELDS(count, entries)

private:
    std::vector<const ItemOrEntry*> cells() const override;
};

struct MobSpawnerMobWeightsTable final : AssetObject {
    struct Entry {
        FP weight;
        MobDataLink mobLink;

        QEL_FIELDS(weight, mobLink)
    };

    std::vector<Entry> entries;

    /// Appends one mob, picked by weight (null when its link names none), or nothing when the table is empty.
    void roll(RNGSession& rng, std::vector<const MobData*>& output) const;

    QEL_FIELDS(entries)
};

} // namespace detrix
