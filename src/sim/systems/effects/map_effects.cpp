/*
 * Turns map effects into changes of the frame. The list overload runs its effects in order, the
 * single-effect one picks by type, and the kinds it knows apply themselves through their own
 * activate, except anchorable bodies. Those are handled here, because they alone take the random
 * cache and the damage record, which the other overloads just pass down.
 */
#include "sim/systems/effects/map_effects.h"

#include "platform/lockstep/session/log.h"
#include "sim/data/map/body_data.h"
#include "sim/state/frame_exts.h"
#include "sim/state/signals/signals.h"
#include "sim/systems/damage/damage.h"

namespace detrix::EffectsExts {

void activate(const Effects& effects, Frame& f, RngCache& rngCache, DamageDoneThisFrame& damageDone) {
    for (const Effect& effect : effects.effects) activate(effect, f, rngCache, damageDone);
}

void activate(const Effect& effect, Frame& f, RngCache& rngCache, DamageDoneThisFrame& damageDone) {
    switch (effect.type) {
        case Effect::Type::MovingPlatform: return effect.movingPlatform.activate(f);
        case Effect::Type::AnchorableBody: return activate(effect.anchorableBody, f, rngCache, damageDone);
        case Effect::Type::StaticCollider: return effect.staticCollider.activate(f);
        case Effect::Type::Delayed: return effect.delayed.activate(f);
        case Effect::Type::Trigger: return effect.trigger.activate(f);
        case Effect::Type::SpawnPoint: return effect.spawnPoint.activate(f);
        case Effect::Type::InstantiateGameBody: return effect.instantiateGameBody.activate(f);
        case Effect::Type::ItemSpawner: return effect.itemSpawner.activate(f);
    }
    // Reached only when no case matched, since each case returns; the effect is then logged and
    // skipped.
    gameLog().error(format("Unknown effect type: {0}", effect.type));
}

void activate(const AnchorableBodyEffect& effect, Frame& f, RngCache& rngCache, DamageDoneThisFrame& damageDone) {
    AnchorableBody* body = FrameExts::getAnchorableBody(f, effect.bodyIndex, true);
    // A missing body drops the whole effect, its destroy part included.
    if (!body) return;

    DynamicBody& physics = body->dynamicBody;
    if (effect.mass) physics.initDynamic(DynamicShape(physics.shape), effect.mass.get(), physics.material);
    // An invulnerable body is spared only the damage; the steps below still run.
    if (effect.doDamage && body->staticData(f).invulnerable) {
        gameLog().error(format("Wanted to do {0} damage to anchorable body {1}, but it was invulnerable!",
                               effect.doDamage.get(), effect.bodyIndex));
    } else if (effect.doDamage) {
        const Hit hit{.damageInflictedBy = DamageSourceWithType::environment(),
                      .damage = effect.doDamage.get(),
                      .hitPoint = body->transform2D.position};
        Functions::damageEntityRaw(f, rngCache, *body, hit, damageDone);
    }
    // Presence is tested here, not the value: a present false turns the anchor off, an absent
    // option leaves it alone.
    if (effect.anchorEnabled) body->useAnchor = effect.anchorEnabled.get();
    if (effect.overrideBodyEnabling) physics.enabled = effect.overrideBodyEnabling.get();
    // Comes last, since the steps above still use the body.
    if (effect.destroy) f.Signals().DestroyAnchorableBody(*body, DamageSourceWithType::environment());
}

} // namespace detrix::EffectsExts
