#pragma once

#include <regex>
#include <string>
#include <string_view>

#include "core/record.h"

namespace game {

/// A technology's description as its icon's designer wrote it: "%1" for the number and %{singular|plural} for a
/// choice of wording.
struct DescriptionTemplate {
    std::string template_;
    QEL_RECORD(DescriptionTemplate, template_)

    /// %{singular|plural}: the two alternatives are the shortest texts that complete the match.
    static const std::regex& PLURAL_RE();

    /// Puts `value` in place of each "%1", then picks the singular or plural of each choice.
    std::string apply(std::string_view value, bool plural) const;
};

} // namespace game
