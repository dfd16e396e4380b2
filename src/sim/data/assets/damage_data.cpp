/*
 * Finds a damage type's multiplier for a material by walking the overrides in order and comparing
 * guids, not addresses.
 */
#include "sim/data/assets/damage_data.h"

namespace detrix {

FP DamageTypeData::multiplierFor(const BodyMaterialTypeData* maybeBodyMaterial) const {
    const std::string_view guid = maybeBodyMaterial ? std::string_view(maybeBodyMaterial->guid) : std::string_view();
    for (const Override& entry : overrides) {
        if (entry.bodyMaterialType.guid == guid) return entry.multiplier;
    }
    return 1;
}

} // namespace detrix
