/*
 * Keeps a flat list with one entry per source and target, searched from the front, so that
 * repeated hits add up to their largest and not to their sum.
 */
#include "sim/systems/damage/damage_done_this_frame.h"

#include "core/numbers.h"
#include "core/text/format.h"
#include "sim/state/fields/field_hash.h"

namespace detrix {

int32_t DamageDoneThisFrame::Key::GetHashCode() const {
    return detrix::GetHashCode(target) ^ wrappingMul(detrix::GetHashCode(source), 397);
}

std::string DamageDoneThisFrame::Key::ToString() const {
    return format("{0}: {1}, {2}: {3}", "source", source, "target", target);
}

DamageDoneThisFrame::DamageDoneThisFrame() { damageDoneThisFrame_.reserve(128); }

FP DamageDoneThisFrame::accountForDamageDoneThisFrame(const Key& key, FP damage) {
    for (Entry& entry : damageDoneThisFrame_) {
        if (entry.key != key) continue;
        if (damage <= entry.damage) return 0;
        // Stores the new maximum and subtracts the old: after 30, a hit of 50 gives 20, and a
        // later 40 gives 0.
        return damage - std::exchange(entry.damage, damage);
    }
    damageDoneThisFrame_.push_back({key, damage});
    return damage;
}

} // namespace detrix
