/*
 * Registers the game's data object types with the engine and makes the database answer for
 * resource paths in its folders.
 */
#include "game/data/data_types.h"

#include "game/data/baked_particles.h"
#include "game/data/database/kestrum_db.h"
#include "game/data/editor_gizmo_colors.h"
#include "game/data/game_tips.h"
#include "game/data/match_assets.h"
#include "game/data/names.h"
#include "game/data/server_url_so.h"
#include "game/metagame/technologies/technology_icons.h"
#include "game/utils/playable_director_exposer.h"
#include "platform/engine/content/registration.h"
#include "platform/engine/content/resources.h"
#include "platform/engine/render/assets/sprite.h"

namespace game {

void registerDataTypes() {
    registerObjectTypes<AssetDataSO, BakedParticlesSO, DetrixSessionDependenciesSO, EditorGizmoColorsSO, GameTipsSO,
                        ServerUrlSO, TechnologyIcons, GameTagSO, NamesSO, SkinItemUnlockCostSO>();
    registerObjectTypes<PlayableDirectorExposer>();
    // One lookup serves both folders, so assets under db and maps are found through KestrumDB and
    // not by separate loaders.
    for (const char* folder : {"db", "maps"}) Resources::addProvider(folder, KestrumDB::findByPath);
}

} // namespace game
