#pragma once

#include "sim/systems/game_system_base.h"

namespace detrix {

struct EffectsData;

/// Lets shock wear off, ice melt and fire burn, on characters and mobs.
class EffectsSystem final : public GameSystemBase {
public:
    /// Null unless the entity is a character or a mob.
    static const EffectsData* getEffectsData(const Entity& entity);

    void FirstOnEnable(Frame& f) override;
    void GameUpdate(Frame& f) override;
};

} // namespace detrix
