/*
 * Rolls drop tables and mob tables with the caller's generator and appends pointers to what was
 * picked. A cell either yields its item or hands the roll to a nested table, so rolling is
 * recursive and relies on the nesting check having passed first. The order of draws is part of the
 * result: reordering entries or calls changes what a given seed produces.
 */
#include "sim/data/assets/randomness_tables.h"

#include <algorithm>
#include <bitset>

#include "sim/data/assets/mob_data.h"

namespace detrix {
namespace {

/// Hands up to `count` distinct entries to `take`. Of two entries whose shares meet at the draw, the earlier wins.
template <class Entry, class Take>
void pickByWeight(RNGSession& rng, std::int32_t count, const std::vector<Entry>& entries, Take take) {
    // `taken` has a fixed size, so an index past it would be out of bounds. Exactly
    // `maxWeightedEntries` entries still fit.
    if (entries.size() > maxWeightedEntries)
        fail<OverflowException>("A weights table has at most {0} entries", maxWeightedEntries);
    std::bitset<maxWeightedEntries> taken;
    FP total;
    for (const Entry& entry : entries) total += entry.weight;

    // Asking for more than there are entries takes each one once; a count of 0 or less, or an
    // empty table, draws nothing.
    for (auto picks = std::min(count, static_cast<std::int32_t>(entries.size())); picks > 0; --picks) {
        // Weights 1, 3 and 6 total 10. A draw of 2.5 passes the sum 1 and stops at 4, the second
        // entry; the next draw then runs to 7, over weights 1 and 6.
        const FP draw = rng.next(FP(0), total);
        FP runningSum;
        for (std::size_t i = 0; i < entries.size(); ++i) {
            if (taken[i]) continue;
            runningSum += entries[i].weight;
            if (runningSum < draw) continue;
            // A nested table rolls inside this call, so its draws come before those of the next
            // pick.
            take(entries[i]);
            total -= entries[i].weight;
            taken.set(i);
            break;
        }
    }
}

template <class Entry>
std::vector<const RandomnessTable::ItemOrEntry*> cellsOf(const std::vector<Entry>& entries) {
    std::vector<const RandomnessTable::ItemOrEntry*> cells;
    for (const Entry& entry : entries) cells.push_back(&entry.itemOrEntry);
    return cells;
}

} // namespace

void RandomnessTable::loaded() {
    std::vector<const RandomnessTable*> outer;
    checkNesting(outer);
}

void RandomnessTable::checkNesting(std::vector<const RandomnessTable*>& outer) const {
    // `outer` is the path from the first table down to this one, not every table seen. Two
    // neighbours may therefore share a nested table, while A inside B inside A fails.
    if (std::count(outer.begin(), outer.end(), this) != 0) fail("the table '{0}' contains itself", name);
    outer.push_back(this);
    for (const ItemOrEntry* cell : cells()) {
        if (!cell->isItem) cell->table->checkNesting(outer);
    }
    outer.pop_back();
}

std::vector<const RandomnessTable::ItemOrEntry*> ChanceTable::cells() const { return cellsOf(entries); }
std::vector<const RandomnessTable::ItemOrEntry*> WeightsTable::cells() const { return cellsOf(entries); }

void RandomnessTable::ItemOrEntry::roll(RNGSession& rng, Picks& output) const {
    if (isItem) {
        output.push_back(&item);
    } else {
        table->roll(rng, output);
    }
}

void ChanceTable::roll(RNGSession& rng, Picks& output) const {
    for (const Entry& entry : entries) {
        const FP draw = rng.next();
        // Rejecting 0 keeps an entry of chance 0 from ever dropping, since 0 <= 0 would pass.
        if (draw != 0 && draw <= entry.chance) entry.itemOrEntry.roll(rng, output);
    }
}

void WeightsTable::roll(RNGSession& rng, Picks& output) const {
    pickByWeight(rng, count.random(rng), entries, [&](const Entry& entry) { entry.itemOrEntry.roll(rng, output); });
}

void MobSpawnerMobWeightsTable::roll(RNGSession& rng, std::vector<const MobData*>& output) const {
    pickByWeight(rng, 1, entries, [&](const Entry& entry) { output.push_back(entry.mobLink.instance()); });
}

} // namespace detrix
