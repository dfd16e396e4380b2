#include "core/collections/range.h"

#include "core/errors.h"

namespace qel::lib::detail {

void failNegativeCount(const char* paramName) {
    throw ArgumentOutOfRangeException("A size cannot be negative.", paramName);
}

void failChangedDuringWalk() { throw InvalidOperationException("The collection was changed while it was walked."); }

} // namespace qel::lib::detail
