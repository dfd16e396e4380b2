#pragma once

#include "game/match/world/baked_entities.h"
#include "game/match/world/enabled_set.h"

namespace detrix {
class Frame;
}

namespace game::components {

/// The view of a map's item spawner: its active particles show while it holds an item, and a weapon spawner shows
/// its dim ones instead, unless the local player stands at it to take the weapon.
class ItemSpawner final : public BakedDetrixObject {
public:
    Handle<SceneNode> activeParticles, dimParticles;
    QEL_DERIVED_FIELDS(BakedDetrixObject, activeParticles, dimParticles)

    /// The enabled views.
    static EnabledSet<ItemSpawner>& active();
    /// `activeItemSpawnerId` is the spawner of the item that the local player is touching to pick up, or -1.
    static void updateAll(const Frame& f, std::int32_t activeItemSpawnerId);
    void update(const Frame& f, std::int32_t activeItemSpawnerId);

    bool activeEnabled() const { return activeEnabled_; }
    bool dimEnabled() const { return dimEnabled_; }

private:
    void onEnable() override;
    void onDisable() override { active().remove(this); }
    static void show(const Handle<SceneNode>& node, bool& shown, bool show);

    bool activeEnabled_ = false, dimEnabled_ = false;
};

} // namespace game::components
