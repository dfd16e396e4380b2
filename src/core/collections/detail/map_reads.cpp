/*
 * Formats the offending key into the message of a missing-key or a duplicate-key error, then
 * throws.
 */
#include "core/collections/detail/map_reads.h"

namespace qel::lib::detail {

void failMissingKey(FormatArg key) { fail<KeyNotFoundException>("The key '{0}' is not in the map.", key.text({})); }

void failDuplicateKey(FormatArg key) { fail<ArgumentException>("The key '{0}' is already in the map.", key.text({})); }

} // namespace qel::lib::detail
