#pragma once

#include <string>
#include <vector>

#include "sim/state/records/damage.h"

namespace detrix {

/// The largest damage that each source has dealt each target in this step. It is no part of the frame, so it must be
/// emptied at the start of every step.
class DamageDoneThisFrame {
public:
    struct Key {
        DamageSourceWithType source;
        EntityRef target;

        bool operator==(const Key&) const = default;
        int32_t GetHashCode() const;
        std::string ToString() const;
    };

    DamageDoneThisFrame();

    /// Records `damage`, and gives the part of it that exceeds the largest so far.
    FP accountForDamageDoneThisFrame(const Key& key, FP damage);
    void clearDamageDoneThisFrame() { damageDoneThisFrame_.clear(); }

private:
    struct Entry {
        Key key;
        FP damage;
    };

    std::vector<Entry> damageDoneThisFrame_;
};

} // namespace detrix
