#pragma once

#include "platform/engine/content/asset.h"
#include "progression/base.h"

namespace game {

class NamesSO final : public Asset {
public:
    std::vector<std::string> names;
    QEL_FIELDS(names)

    /// Throws when there are none.
    const std::string& random() const;

    /// Drops the names that leave fewer than `offset` characters of a nickname free.
    void filterMaxNicknameLength(int offset = 0);
    /// Leaves room for two digits.
    void filterMaxNicknameLengthPlayer() { filterMaxNicknameLength(2); }
};

} // namespace game
