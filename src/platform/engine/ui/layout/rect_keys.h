#pragma once

#include "platform/engine/scene/node.h"

/// The node properties that place a rectangle in an asset file; see assets/README.md.
namespace kestrum::RectKeys {

bool isKey(std::string_view key);
/// Makes the node a rectangle if it has such a property, a UI component or a rectangle for a parent.
void apply(SceneNode& node, const AssetNode& description);

} // namespace kestrum::RectKeys
