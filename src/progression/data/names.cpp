/*
 * Draws random names from the asset's list and trims that list to the configured nickname length.
 */
#include "progression/data/names.h"

#include "core/data/global_random.h"
#include "core/text/utf8.h"
#include "progression/data/assets/game_config_asset.h"

namespace game {

const std::string& NamesSO::random() const {
    // An empty list would ask for an index between 0 and -1.
    if (names.empty()) fail("Names on {0} must not be empty!", *this);
    return names[GlobalRandom::between(0, std::ssize(names) - 1)];
}

void NamesSO::filterMaxNicknameLength(int offset) {
    const int limit = GameConfigAsset::instance()->maxNicknameLength - offset;
    // Erases from the asset's own list, so a later call with a smaller offset brings nothing back.
    std::erase_if(names, [&](const std::string& name) { return std::ssize(utf8::toUtf16(name)) > limit; });
}

} // namespace game
