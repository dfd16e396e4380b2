#pragma once

#include <string>
#include <string_view>

#include "core/json/token_masking.h"

namespace online::wire {

/// Stands for a credential in text forms, log lines and failure texts.
using qel::lib::tokenMask;

/// `text`, a request or reply body or a failure text that quotes one, with the value of every credential member
/// ("sessionToken", "loginToken", "serverLoginToken", "steamSignInTicket", "googleSignInIdToken",
/// "alreadyConnectedToken", "token", "nonce") replaced by the mask. Broken or cut-short JSON is masked as far as it
/// goes; what is sent and what is parsed never pass through here.
std::string maskCredentials(std::string_view text);

} // namespace online::wire
