#pragma once

#include <string_view>

#include "core/json/json_node.h"
#include "server/base.h"

namespace server {

/// Whether `text` is exactly one JSON value as the standard writes it, with nothing around it but white space, and
/// nested at most `Json::maxDepth` deep. The client's reader is lenient; what the server takes from outside is not.
bool isOneJsonValue(std::string_view text);

/// A request's body read as JSON. Throws `FormatException` when it is not exactly one JSON value.
JsonNode readJsonBody(std::string_view body);

} // namespace server
