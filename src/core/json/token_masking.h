#pragma once

#include <string>
#include <string_view>

namespace qel::lib {

/// Stands for a secret in texts that are shown, logged or reported.
inline constexpr std::string_view tokenMask = "#####";

/// Whether the value of a member of this name is a secret.
bool isTokenName(std::string_view name);

/// `json` with the values of every member named as a credential (tokens, sign-in tickets, match nonces) masked.
/// The text may be broken or cut short, or hold JSON quoted inside JSON.
std::string maskTokens(std::string_view json);

} // namespace qel::lib
