/*
 * Keeps the throw for unordered types, and the formatting it needs, out of the header.
 */
#include "core/comparers/ordering.h"

#include "core/text/format.h"

namespace qel::lib::detail {

void failUnordered(const std::type_info& type) {
    fail<ArgumentException>("Values of {0} have no ordering.", typeName(type));
}

} // namespace qel::lib::detail
