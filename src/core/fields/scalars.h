#pragma once

#include <cstdint>

#include "core/fields/asset_node.h"
#include "core/text/enum_names.h"

/// Reads the built-in kinds of scalar; each fails at the node when the text is something else.
namespace qel::lib::asset_scalars {

/// `true` or `false`.
bool readBool(const AssetNode& node);
/// Decimal, or hexadecimal after `0x`.
std::int64_t readSigned(const AssetNode& node, std::int64_t min, std::int64_t max);
std::uint64_t readUnsigned(const AssetNode& node, std::uint64_t max);
/// Also `inf` and `-inf`.
float readFloat(const AssetNode& node);
double readDouble(const AssetNode& node);
/// One name, or a list of names whose bits are joined.
std::int64_t readEnum(const AssetNode& node, EnumEntries entries);

} // namespace qel::lib::asset_scalars
