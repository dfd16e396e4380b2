/*
 * Takes the folder that the environment names, unchecked, or climbs from the running program's
 * file until a folder holds assets/engine.yaml.
 */
#include "core/fields/assets_folder.h"

#include <cstdlib>
#include <filesystem>

#include "core/fields/asset_node.h"
#include "core/text/format.h"

namespace qel::lib {

std::string locateAssetsFolder() {
    if (const char* given = std::getenv("STRAVELLE_ASSETS")) return given;
    const auto program = std::filesystem::read_symlink("/proc/self/exe");
    // The bare root has no relative part, which ends the climb after the root itself was tried.
    for (auto folder = program; folder.has_relative_path();) {
        folder = folder.parent_path();
        if (std::filesystem::exists(folder / "assets" / "engine.yaml")) return folder / "assets";
    }
    fail<AssetException>("There is no assets folder above {0}; name it in STRAVELLE_ASSETS.", program.string());
}

} // namespace qel::lib
