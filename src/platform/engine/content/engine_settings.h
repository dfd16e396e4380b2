#pragma once

#include <string>
#include <vector>

#include "core/fields/asset_node.h"
#include "platform/engine/base.h"

namespace kestrum {

/// Applies the contents of engine.yaml and answers the scenes that it lists first, by their paths below scenes/.
std::vector<std::string> applyEngineSettings(const AssetNode& file);

} // namespace kestrum
