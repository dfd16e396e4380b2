/*
 * Holds two bytes, both zero by default, as a record with its own serializer.
 */
#pragma once

#include <cstdint>

#include "core/data/forward.h"
#include "core/record.h"

namespace qel::lib {

struct BytePair {
    std::uint8_t b1 = 0;
    std::uint8_t b2 = 0;

    static const ISerializedRW<BytePair>& rw();
    QEL_RECORD(BytePair, b1, b2)
};

} // namespace qel::lib
