#pragma once

#include "online/api/server_api.h"
#include "online/records/login/login_request.h"
#include "online/records/login/login_result.h"

namespace online {

/// A: the request failed; B: the client is too old; C: the player's session.
using LoginResponse = OneOf<ServerAPI::RequestError, VersionMismatch, LoginResult>;

/// Posts the login, with no session fields, to the route "login". A named server error comes first (so
/// "client-version-mismatch" is a request error), then a version mismatch, then the login reply.
Future<LoginResponse> login(ServerAPI& api, const LoginRequest& request);

/// How a parsed login reply is told apart; for replies that did not come over the wire.
LoginResponse readLoginReply(const Config& reply);

} // namespace online
