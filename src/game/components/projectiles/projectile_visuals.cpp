#include "game/components/projectiles/projectile_visuals.h"

#include "core/math/vector_exts.h"
#include "game/metagame/game_settings.h"

namespace game {

bool ProjectileVisuals::useOptimizedVisuals() { return !GameSettings::instance().useHdParticles.value(); }

void ProjectileVisuals::positionLaser(Vector3 from, Vector3 to, Transform& transform) {
    transform.setPosition(from + (to - from) / 2);
    transform.setEulerAngles({0, 0, VectorExts::segmentAngle(from, to) * math::rad2Deg});
    transform.setLocalScale({(to - from).magnitude(), 1, 1});
}

} // namespace game
