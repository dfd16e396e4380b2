#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "core/fields/asset_node.h"

namespace qel::lib {

/// The YAML files below one folder, each parsed once. For one thread at a time; the nodes may be shared freely.
///
/// Any map, at any depth, may say `extends: path` (or a list of paths). It is then laid over those files' contents
/// with `AssetNode::overriddenBy`. A path starts at the root folder, or at the file's own when it begins with `./`
/// or `../`; `.yaml` may be left out.
class AssetFiles {
public:
    /// With no folder, only what `add` gives.
    explicit AssetFiles(std::string rootFolder = {});

    /// Supplies the text of `path` from memory, ahead of the folder.
    void add(std::string_view path, std::string yaml);

    bool exists(std::string_view path) const;
    /// The paths of all YAML files below `folder`, with their extension, sorted by bytes.
    std::vector<std::string> list(std::string_view folder) const;

    /// The contents of `path` with every `extends` resolved; throws `AssetException`.
    const AssetNode& load(std::string_view path);
    /// The same for the file that the scalar `link` names; a missing file or a cycle is reported at `link`.
    const AssetNode& follow(const AssetNode& link);
    /// Resolves every `extends` in a node that was parsed elsewhere.
    AssetNode resolveExtends(const AssetNode& node);
    /// Lets go of the files loaded so far, which are read again when next asked for: what was made of them keeps its
    /// own copy. References that `load` gave no longer hold. Nothing while a file is being loaded.
    void forgetLoaded();

    const std::string& rootFolder() const { return rootFolder_; }

private:
    std::string readText(const std::string& path) const;
    AssetNode resolveMap(const AssetNode& map);

    std::string rootFolder_;
    std::map<std::string, std::string> texts_;
    std::map<std::string, AssetNode> loaded_;
    std::vector<std::string> loading_;
};

} // namespace qel::lib
