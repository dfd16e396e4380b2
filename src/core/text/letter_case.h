#pragma once

#include <string>
#include <string_view>

namespace qel::lib::utf8 {

// Letter case by fixed rules, the same on every device: the one-to-one mappings of ASCII, Latin-1 Supplement,
// Latin Extended-A, Greek and Cyrillic. A letter without a single counterpart (ß, ŉ, ΐ) and every other
// character stay as they are; nothing depends on the neighbours, so Σ always lowers to σ.

char32_t lowerCase(char32_t codePoint);
char32_t upperCase(char32_t codePoint);

/// Malformed bytes are copied as they stand.
std::string toLowerCase(std::string_view text);
/// Malformed bytes are copied as they stand.
std::string toUpperCase(std::string_view text);

} // namespace qel::lib::utf8
