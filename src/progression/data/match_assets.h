#pragma once

#include "platform/engine/content/asset.h"
#include "progression/data/deferred.h"
#include "progression/data/view_fwd.h"
#include "progression/metagame/economy/unlock_costs.h"

namespace game {

/// The templates that every match view is built from.
class AssetDataSO final : public Asset {
public:
    Deferred<CharacterCamera> characterCamera;
    Deferred<VisionBinding> vision;
    Deferred<ItemOnScene> itemOnSceneTemplate;
    QEL_FIELDS(characterCamera, vision, itemOnSceneTemplate)
};

/// What a session needs to be shown and played.
class DetrixSessionDependenciesSO final : public Asset {
public:
    Deferred<LocalInputSO> localInput;
    Deferred<GameController> gameController;
    QEL_FIELDS(localInput, gameController)
};

class SkinItemUnlockCostSO final : public Asset {
public:
    /// Not for sale, and never given to bots.
    bool isExclusive = false;
    UnlockCostSkinTokens cost;
    QEL_FIELDS(isExclusive, cost)
};

class GameTagSO final : public Asset {
public:
    std::uint16_t tagId = 0;
    QEL_FIELDS(storedAs(tagId, "id"))
};

} // namespace game
