#pragma once

#include <utility>
#include <vector>

#include "sim/data/match/technologies.h"
#include "sim/state/fwd.h"
#include "sim/values/links.h"
#include "sim/values/qguid.h"

namespace detrix {

struct ServerCharacterData;

/// The resolved technologies of every participant of a match, for each weapon it may hold.
class TechnologiesCache {
public:
    TechnologiesCache() = default;
    TechnologiesCache(const IServerGameData& gameData, const MapExtraData& mapExtras) {
        recalculate(gameData, mapExtras);
    }

    /// Ends the life of all that `get` has returned. Throws when two participants share an id.
    void recalculate(const IServerGameData& gameData, const MapExtraData& mapExtras);

    /// The character's own where the weapon has no technologies. Throws for an unknown id.
    const Technologies& get(QGuid id, AssetRefRangedWeaponData weapon = {}) const;

private:
    // Side by side and searched in turn: a match has a few participants, and each a few weapons with technologies,
    // which a search reads faster than it hashes a key.
    struct CacheElement {
        QGuid id;
        Technologies characterOnly;
        std::vector<std::pair<AssetRefRangedWeaponData, Technologies>> withWeapon;
    };

    static CacheElement calculate(QGuid id, const IServerGameData& gameData, const MapExtraData& mapExtras,
                                  const ServerCharacterData& entry);

    std::vector<CacheElement> users_;
};

} // namespace detrix
