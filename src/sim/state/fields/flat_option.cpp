/*
 * Raises the error for reading an unset `FlatOption` and builds its text, `Some(name: value)` or
 * `None(name)`.
 */
#include "sim/state/fields/flat_option.h"

namespace detrix::detail {

void failUnsetOption() { fail<InvalidOperationException>("The optional value is not set."); }

std::string flatOptionText(std::string_view name, bool isSome, const std::string& valueText) {
    return isSome ? format("Some({0}: {1})", name, valueText) : format("None({0})", name);
}

} // namespace detrix::detail
