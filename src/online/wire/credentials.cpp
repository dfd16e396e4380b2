#include "online/wire/credentials.h"

namespace online::wire {

// Core's lookup and parse errors mask the same names, so a failure text is masked whichever layer made it.
std::string maskCredentials(std::string_view text) { return qel::lib::maskTokens(text); }

} // namespace online::wire
