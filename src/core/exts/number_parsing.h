#pragma once

#include <string_view>

#include "core/values/option.h"

// Numbers from text, never through the locale. `Real` is float or double; `Integer` has 16, 32 or 64 bits.
namespace qel::lib {

/// Exactly an optional minus, digits with an optional point, and an optional exponent. What is too large for `Real`
/// is refused; what is too small gives 0.
template <class Real>
Option<Real> parsePlainReal(std::string_view text);

/// Also allows white space around the number, a plus, commas among the whole digits, "Infinity" and "NaN".
template <class Real>
Option<Real> parseReal(std::string_view text);

/// Decimal digits, with an optional sign and white space around them.
template <class Integer>
Option<Integer> parseInteger(std::string_view text);

/// Exactly the digits of a whole number in `base`, after a minus only for a signed type: no sign, no space around.
/// `Integer` may also have 8 bits.
template <class Integer>
Option<Integer> parseWhole(std::string_view text, int base = 10);

} // namespace qel::lib
