/*
 * Makes the data asset classes known to the engine, and plugs the asset database in as the
 * provider of two path folders.
 */
#include "progression/data/data_types.h"

#include "platform/engine/content/registration.h"
#include "platform/engine/content/resources.h"
#include "platform/engine/render/assets/sprite.h"
#include "progression/data/baked_particles.h"
#include "progression/data/database/kestrum_db.h"
#include "progression/data/editor_gizmo_colors.h"
#include "progression/data/game_tips.h"
#include "progression/data/match_assets.h"
#include "progression/data/names.h"
#include "progression/data/server_url_so.h"
#include "progression/metagame/technologies/technology_icons.h"

namespace game {

void registerDataTypes() {
    registerObjectTypes<AssetDataSO, BakedParticlesSO, DetrixSessionDependenciesSO, EditorGizmoColorsSO, GameTipsSO,
                        ServerUrlSO, TechnologyIcons, GameTagSO, NamesSO, SkinItemUnlockCostSO>();
    // A path such as `db/weapons/pistol` goes to `findByPath`, which loads the database on demand,
    // so registering loads nothing yet.
    for (const char* folder : {"db", "maps"}) Resources::addProvider(folder, KestrumDB::findByPath);
}

} // namespace game
