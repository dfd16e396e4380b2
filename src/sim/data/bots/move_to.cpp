/*
 * Treats a tree of weights as a flat list, so that flattening, loading, streaming and comparing
 * share one walk over the field descriptions. The walk gathers pointers into the visited object,
 * which must outlive them. Its order is the layout of both the flat list and the stream, so
 * reordering or adding fields changes what stored numbers mean. Weapon scores are collected apart
 * and are left out of the flat list.
 */
#include "sim/data/bots/move_to.h"

#include "platform/lockstep/stream/bit_stream.h"
#include "sim/data/assets/weapon_data.h"

namespace detrix {
namespace {

/// Walks a field list and notes where its weights and its weapon scores are.
struct WeightFinder {
    std::vector<FP*> weights;
    std::vector<MoveTo::WeaponScores*> scores;

    template <class... Fields>
    void addAll(const char*, Fields&... fields) {
        (add(fields), ...);
    }

    void add(FP& weight) { weights.push_back(&weight); }
    void add(MoveTo::WeaponScores& list) { scores.push_back(&list); }
    // Any other record is entered recursively, which makes the order depth first; the two
    // overloads above end the descent.
    void add(auto& record) { record.describeFields(*this); }
};

WeightFinder partsOf(MoveTo& moveTo) {
    WeightFinder finder;
    finder.add(moveTo);
    return finder;
}

std::vector<FP*> weightsOf(MoveTo& moveTo) { return partsOf(moveTo).weights; }

/// A guid's presence bit and a score: the least that an entry takes.
constexpr std::size_t leastEntryBits = 1 + 64;

} // namespace

FP MoveTo::WeaponScores::get(const RangedWeaponData& weapon) const {
    for (const Entry& entry : entries) {
        if (entry.weapon.guid == weapon.guid) return entry.score;
    }
    return 1;
}

std::vector<FP> MoveTo::flatten() const {
    // The walk hands out mutable pointers, so a const object is copied first.
    MoveTo copy = *this;
    std::vector<FP> weights;
    for (const FP* weight : weightsOf(copy)) weights.push_back(*weight);
    return weights;
}

void MoveTo::unflatten(std::span<const FP> weights) {
    const std::vector<FP*> targets = weightsOf(*this);
    // Asks for the last index needed: 50 targets require index 49, so 49 numbers fail before the
    // first write.
    checkIndex(std::ssize(targets) - 1, weights.size());
    for (std::size_t i = 0; i < targets.size(); ++i) *targets[i] = weights[i];
}

void MoveTo::Serialize(BitStream& stream) {
    const WeightFinder parts = partsOf(*this);
    for (FP* weight : parts.weights) stream.Serialize(weight->raw);
    for (WeaponScores* list : parts.scores) {
        // Checked before the cast, which would turn 65536 entries into a count of 0.
        if (stream.writing() && list->entries.size() > BitStream::maxArrayLength)
            fail<OverflowException>("Can't write {0} weapon scores with a 16-bit count.", list->entries.size());
        auto count = static_cast<std::uint16_t>(list->entries.size());
        stream.Serialize(count);
        if (stream.reading()) {
            // Bounds the allocation by what the stream can still hold: 10 entries need at least
            // 650 bits.
            if (count * leastEntryBits > stream.bitsLeft())
                fail<FormatException>("{0} weapon scores announced, but only {1} bits left.", count, stream.bitsLeft());
            list->entries.assign(count, {});
        }
        for (WeaponScores::Entry& entry : list->entries) {
            stream.Serialize(entry.weapon.guid);
            stream.Serialize(entry.score.raw);
        }
    }
}

bool MoveTo::operator==(const MoveTo& other) const {
    MoveTo ours = *this, theirs = other;
    const WeightFinder a = partsOf(ours), b = partsOf(theirs);
    for (std::size_t i = 0; i < a.weights.size(); ++i) {
        if (*a.weights[i] != *b.weights[i]) return false;
    }
    for (std::size_t i = 0; i < a.scores.size(); ++i) {
        // Lists of different lengths are unequal too.
        if (!std::ranges::equal(a.scores[i]->entries, b.scores[i]->entries, [](const auto& x, const auto& y) {
                return x.weapon.guid == y.weapon.guid && x.score == y.score;
            }))
            return false;
    }
    return true;
}

} // namespace detrix
