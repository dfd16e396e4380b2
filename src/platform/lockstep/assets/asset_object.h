#pragma once

#include <cstdint>
#include <string>

#include "core/fields/fields.h"

namespace lockstep {

/// The base of all data that a match reads and never changes.
class AssetObject {
public:
    virtual ~AssetObject() = default;

    /// Computes derived fields. Runs once, when every asset has its id and links resolve; the hooks of other assets
    /// may not have run yet.
    virtual void loaded() {}

    std::string guid;
    /// For messages and tools.
    std::string name;
    /// Given by the database: the rank of `guid`, from 1.
    int32_t id = 0;

    // The three above come from whoever loads the asset, not from its settings.
    QEL_FIELDS()
};

} // namespace lockstep
