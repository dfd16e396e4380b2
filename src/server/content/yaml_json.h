#pragma once

#include <filesystem>
#include <string_view>

#include "core/json/json_node.h"
#include "server/base.h"

namespace server {

/// A fault in a content file; the message names the file and line.
QEL_EXCEPTION(ContentException);

/// Reads one YAML document as JSON. A quoted scalar is always a text; a plain one is null (`~`, `null` or empty),
/// a bool (`true`, `false`), an integer, a real, or else a text. Anchors and tags are refused.
JsonNode yamlToJson(std::string_view yaml, std::string_view file = "<text>");
JsonNode readYamlFile(const std::filesystem::path& file);

} // namespace server
