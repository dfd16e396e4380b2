/*
 * Creates turrets on bodies and gives new turrets their first sweep; a turret's type and type data
 * must be set before `initTurretState` asks for its data.
 */
#include "sim/systems/turrets/turret_creation.h"

#include "platform/lockstep/session/log.h"
#include "sim/data/map/body_data.h"
#include "sim/state/frame.h"

namespace detrix {

void createTurret(Frame& f, AnchorableBody& body, EntityRefCharacter maybeOwner, int32_t maxHP) {
    Turret* turret = f.CreateTurret();
    if (!turret) {
        gameLog().error("Out of turrets!");
        return;
    }
    turret->type = TurretType::Dynamic;
    turret->typeData = TurretTypeDynamicData{.ab = body.entityRef(), .owner = maybeOwner};
    body.health.hp = turret->calculateMaxHP(f, maxHP);
    initTurretState(f, *turret);
}

void initTurretState(Frame& f, Turret& turret) {
    const TurretData* data = turret.data(f);
    if (!data) return;
    // Both draws advance the frame's random state, so changing their order changes the results.
    const FP angle = data->kestrum.angleRange.random(f.RNG());
    const bool increasingAngle = f.RNG().next(0, 2) == 0;
    turret.state = TurretState(angle, increasingAngle);
}

} // namespace detrix
