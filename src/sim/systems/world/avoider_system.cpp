/*
 * Casts rays from certain bodies and pushes each body back along every ray that hits something,
 * harder the nearer the hit is. Avoiders come from two places: the map's list, which names its
 * body by index, and game bodies that carry their own. Both end in `updateAvoider`, where the
 * forces of all rays add up.
 */
#include "sim/systems/world/avoider_system.h"

#include "sim/data/assets/game_config.h"
#include "sim/data/map/map_extra_data.h"
#include "sim/state/frame_exts.h"
#include "sim/systems/physics_queries.h"
#include "sim/values/fp_exts.h"

namespace detrix {
namespace {

// The force range runs against the distance range: the nearest hit gets `force.to`. With distances
// 1 to 3 and forces 10 to 50, a hit at 2 gives 30. Squares are compared first, so that the root is
// taken only between the two ends.
FP pushStrength(const AvoiderData::RayData& ray, FPVector2 toHit) {
    const FP sqrDistance = toHit.sqrMagnitude();
    if (sqrDistance <= ray.minDistanceSqr()) return ray.force.to;
    if (sqrDistance >= ray.maxDistanceSqr()) return ray.force.from;
    return FPExts::remap(toHit.magnitude(), ray.distance.from, ray.distance.to, ray.force.to, ray.force.from);
}

void updateAvoider(const Frame& f, const AvoiderData::Kestrum& avoider, FPVector2 rayBaseOffset, AnchorableBody& body) {
    const auto turned = [&](FPVector2 local) {
        // Without this flag the rays keep their world directions while the body tilts.
        return avoider.acknowledgeRotation ? rotate(local, body.transform2D.rotation) : local;
    };
    const DebuggingSettings::Avoiders& debug = f.gameConfig().debugDraw.avoiders;
    const FPVector2 origin = body.transform2D.position + turned(rayBaseOffset);
    for (const AvoiderData::RayData& ray : avoider.rays) {
        const FPVector2 direction = turned(ray.direction).normalized();
        const FPVector2 reach = direction * ray.distance.to;
        debug.raycast.arrow(origin, reach);
        const Option<DynamicHit> hit = DynamicSceneExts::raycast(f.Scene(), Layers::MASK_ALL_FRONT, origin, reach);
        if (hit.isNone()) continue;

        const FPVector2 force = -direction * pushStrength(ray, hit.get().point - origin);
        body.dynamicBody.addForce(force);
        debug.force.arrow(origin, force / debug.forceDivisor);
    }
}

} // namespace

void AvoiderSystem::GameUpdate(Frame& f) {
    for (const AvoiderData& avoider : f.mapExtras().avoiders) {
        // A body that cannot be found is skipped, and its avoider rests.
        if (AnchorableBody* body = FrameExts::getAnchorableBody(f, avoider.anchorableBodyIndex, true))
            updateAvoider(f, avoider.kestrum, avoider.rayBaseOffset, *body);
    }
    for (AnchorableBody& body : f.GetAllAnchorableBodies()) {
        const GameBodyReference* gameBody = body.gameBodyOut();
        if (gameBody && gameBody->maybeAvoider.isSome())
            updateAvoider(f, gameBody->maybeAvoider.get(), FPVector2::zero, body);
    }
}

} // namespace detrix
