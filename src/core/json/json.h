#pragma once

#include "core/json/json_node.h"

namespace qel::lib::Json {

inline constexpr int maxDepth = 512;

/// Reads the first value of `text`, leniently: a byte-order mark at the start is skipped, commas are optional, an
/// unknown word or a broken object gives null in its place, and what follows the value is ignored. Throws
/// `FormatException` when the text ends inside a list or object (naming a closing bracket of the wrong kind met
/// inside it), for a bad `\u` escape, for a colon in a list and for nesting beyond `maxDepth`.
JsonNode Deserialize(std::string_view text);

/// Compact JSON in pure ASCII. Reals take 15 significant digits (floats 7), or 17 (9) where fewer would not read back.
std::string Serialize(const JsonNode& node);

} // namespace qel::lib::Json
