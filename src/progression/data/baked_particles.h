#pragma once

#include "core/collections/dictionary.h"
#include "platform/engine/content/asset.h"
#include "progression/data/deferred.h"
#include "progression/data/view_fwd.h"

namespace game {

/// Sprite sequences that stand in for particle templates while the optimised visuals are on.
class BakedParticlesSO final : public Asset {
public:
    struct Entry {
        /// The particle template.
        Handle<SceneNode> object;
        std::vector<Handle<Sprite>> sprites;
        QEL_FIELDS(object, sprites)
    };

    struct Data {
        std::vector<Handle<Sprite>> sprites;
        /// Seconds between two sprites.
        float interval = 0;
    };

    /// The lookups of one match.
    struct Init {
        /// Throws when a template is listed twice.
        explicit Init(const BakedParticlesSO& backing);

        Dictionary<Handle<SceneNode>, Data> impacts, projectiles;
        Deferred<OptimizedProjectileVisuals> optimizedVisualsTemplate, explosionsTemplate;
    };

    std::vector<Entry> projectiles, muzzles, impacts;
    Deferred<OptimizedProjectileVisuals> optimizedVisualsTemplate, explosionsTemplate;
    QEL_FIELDS(projectiles, muzzles, impacts, optimizedVisualsTemplate, explosionsTemplate)
};

} // namespace game
