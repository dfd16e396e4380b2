#pragma once

#include <string>

namespace qel::lib {

/// $STRAVELLE_ASSETS, or the nearest assets folder above the program's own file. Throws `AssetException`.
std::string locateAssetsFolder();

} // namespace qel::lib
