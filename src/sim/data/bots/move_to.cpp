#include "sim/data/bots/move_to.h"

#include "sim/data/assets/weapon_data.h"

namespace detrix {
namespace {

/// Walks a field list and notes where its weights are.
struct WeightFinder {
    std::vector<FP*> weights;

    template <class... Fields>
    void addAll(const char*, Fields&... fields) {
        (add(fields), ...);
    }

    void add(FP& weight) { weights.push_back(&weight); }
    void add(MoveTo::WeaponScores&) {}
    void add(auto& record) { record.describeFields(*this); }
};

std::vector<FP*> weightsOf(MoveTo& moveTo) {
    WeightFinder finder;
    finder.add(moveTo);
    return finder.weights;
}

} // namespace

FP MoveTo::WeaponScores::get(const RangedWeaponData& weapon) const {
    for (const Entry& entry : entries) {
        if (entry.weapon.guid == weapon.guid) return entry.score;
    }
    return 1;
}

std::vector<FP> MoveTo::flatten() const {
    MoveTo copy = *this;
    std::vector<FP> weights;
    for (const FP* weight : weightsOf(copy)) weights.push_back(*weight);
    return weights;
}

void MoveTo::unflatten(std::span<const FP> weights) {
    const std::vector<FP*> targets = weightsOf(*this);
    checkIndex(std::ssize(targets) - 1, weights.size());
    for (std::size_t i = 0; i < targets.size(); ++i) *targets[i] = weights[i];
}

} // namespace detrix
