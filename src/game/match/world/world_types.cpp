/*
 * Passes the world classes, grouped by kind, to registerObjectTypes as template arguments. A class
 * absent from these lists is not registered by this function, so a new one has to be added to a
 * group here, and its header included above. The grouping only keeps the lists readable: each call
 * does the same for its own types.
 */
#include "game/match/world/world_types.h"

#include "game/match/hud/match_windows.h"
#include "game/match/mobs/mob_views.h"
#include "game/match/world/baked_entities.h"
#include "game/match/world/channel_mark.h"
#include "game/match/world/mode_objects.h"
#include "game/match/world/team_components.h"
#include "game/match/world/tutorial.h"
#include "platform/engine/content/registration.h"
#include "sim/data/assets.h"
#include "sim/data/loading/asset_codecs.h"

namespace game {

void registerWorldTypes() {
    registerObjectTypes<CTFGate, BRGate, ConquestCaptureIndicator, ConquestOutpost, PayloadPathElement,
                        PayloadPathVisuals, Payload, HarvestKestrumData>();
    registerObjectTypes<GameModeCodeEvent, TeamCodeEvent, TeamSprite>();
    registerObjectTypes<components::AnchorableBody, components::MovingPlatform, MovingPlatformEffects, StaticTrigger,
                        GameStaticBoxCollider2D, StaticColliderEffects, Rope>();
    registerObjectTypes<components::Mob, components::Turret>();
    registerObjectTypes<TutorialEffects, components::TutorialStep, TutorialControl, TutorialDialogHideEvent,
                        TutorialGameModeEffects, ChannelMark>();
}

} // namespace game
