/*
 * Shows match effects with objects borrowed from pools: single bursts, particles that fly to a
 * target, and flames that follow the simulation's fires. Each borrowed object has its own way
 * back: `update` returns bursts whose time is over, a flight is returned on landing or by its
 * tracker, and flames go when their fire is gone. The controllers therefore depend on being
 * updated regularly.
 */
#include "game/components/effects/in_game_effects.h"

#include "core/data/global_random.h"
#include "game/binding/detrix_bind.h"
#include "game/sounds/sound_system.h"
#include "platform/engine/loop/time.h"
#include "platform/engine/render/components/line_renderer.h"
#include "sim/state/frame.h"
#include "sim/systems/detrix_game.h"
#include "toolkit/async/async.h"

namespace game {
namespace {

void playSound(const Deferred<GameplaySoundSimple>& sound, Vector2 at) {
    if (sound) SoundSystem::instance().play(sound.get(), at);
}

// Both axes are drawn independently, so points spread evenly over the rectangle; z stays 0.
Vector3 randomPoint(Rect rect) {
    return {GlobalRandom::betweenReals(rect.xMin(), rect.xMax()), GlobalRandom::betweenReals(rect.yMin(), rect.yMax()),
            0};
}

} // namespace

InGameEffectsController::InGameEffectsController(const GameConfigSections::InGameEffects& effects)
    : effects_(effects), particlePools_([](const Handle<ParticleSystem>& prototype) {
          using Pool = SceneNodePool<Handle<ParticleSystem>>;
          // Each prototype has a pool of its own, named after it. The factory keeps the handle by
          // value because it is called long after this function has returned.
          return Pool::a(Pool::Init::noReparenting(
              format("Particle: {0}", prototype->node().name()), [prototype] { return instantiate(prototype); }, {}, {},
              false));
      }) {}

void InGameEffectsController::update() {
    // Without this call finished bursts would stay borrowed and each new one would need another
    // instance.
    PooledObjectsExts::removeExpiredPooledObjects(activeParticles_, Time::time());
}

void InGameEffectsController::playParticles(const Handle<ParticleSystem>& prototype, Vector2 position) {
    if (!prototype) return;
    auto& pool = particlePools_.get(prototype);
    const auto particles = pool.borrow();
    particles->transform().setPosition({position.x, position.y, 0});
    particles->play();
    // The entry keeps the pool's address, so the pool must stay where it is until the burst is
    // returned. A burst begun at 12 that lasts 1.5 is due back at 13.5.
    activeParticles_.Add({&pool, particles, Time::time() + particles->duration});
}

void InGameEffectsController::launchPadUsed(Vector2 position) const { playSound(effects_.soundLaunchPad, position); }

void InGameEffectsController::itemTeleported(Vector2 from, Vector2 to, bool isAssassin) {
    const auto& e = effects_;
    playParticles(isAssassin ? e.particlesTeleportFromTemplateAssassin : e.particlesTeleportFromTemplate, from);
    playParticles(isAssassin ? e.particlesTeleportToTemplateAssassin : e.particlesTeleportToTemplate, to);
    playSound(isAssassin ? e.soundTeleportFromAssassin : e.soundTeleportFrom, from);
    playSound(isAssassin ? e.soundTeleportToAssassin : e.soundTeleportTo, to);
}

void InGameEffectsController::fireExtinguished(Vector2 at) {
    playParticles(effects_.particlesFireExtinguishTemplate, at);
    playSound(effects_.soundExtinguish, at);
}

void InGameEffectsController::playSoulParticles(IDisposableTracker& tracker, const MovingParticles& data,
                                                Vector3 startPosition, Handle<Transform> target, int count,
                                                ShouldDispose shouldDispose) {
    // The two callbacks run in later frames and refer to the effects without copying them, so the
    // effects have to outlive the flights.
    const auto& e = effects_;
    playMovingParticles(
        tracker, data, startPosition, target, count, std::move(shouldDispose),
        [&e](Vector2 at) { playSound(e.soundGhostSoulParticleAppeared, at); },
        [&e](Vector2 at) { playSound(e.soundGhostSoulParticleLanded, at); });
}

/// One flying object, shared by its routine and by the tracker's action that returns it.
struct InGameEffectsController::Flight {
    std::shared_ptr<NodePool> pool;
    Handle<SceneNode> node;
    bool returned = false;

    void giveBack() {
        // Landing, cancelling and the tracker may each call this. The first call alone releases
        // the node; a second release could hand one node to two flights.
        if (std::exchange(returned, true)) return;
        // One that went with its scene is only forgotten.
        if (node) pool->release(node);
    }
};

void InGameEffectsController::playMovingParticles(IDisposableTracker& tracker, const MovingParticles& data,
                                                  Vector3 startPosition, Handle<Transform> target, int count,
                                                  ShouldDispose shouldDispose, OnPosition onParticleAppear,
                                                  OnPosition onParticleLand) {
    const Handle<SceneNode> prototype = data.template_.get();
    // The pool is made on a prototype's first use and kept, so later calls reuse its nodes.
    if (!movingParticlesPools_.find(prototype)) {
        movingParticlesPools_.add(prototype, NodePool::a(NodePool::Init::noReparenting(
                                                 format("Moving particle: {0}", prototype->name()),
                                                 [prototype] { return instantiate(prototype); }, {}, {}, false)));
    }
    const auto pool = movingParticlesPools_.at(prototype);
    const Handle<ParticleSystem> startParticles = data.startParticles.get(), endParticles = data.endParticles.get();
    for (int i = 0; i < count; ++i) {
        auto flight = std::make_shared<Flight>(Flight{pool, pool->borrow()});
        // Tracked before the flight starts, so that disposing of the tracker returns the node even
        // if its routine does not run again.
        tracker.track([flight] { flight->giveBack(); });

        // A random part of a full turn in radians gives each particle its own first heading; 0
        // points straight up, a quarter turn to the right.
        const float angle = GlobalRandom::betweenReals(0, 1) * 6.2831855f;
        Vector2 direction{std::sin(angle), std::cos(angle)};
        // Drawn once for each particle, so it heads for one fixed spot beside the target even as
        // the target moves.
        const Vector3 endOffset = randomPoint(data.endRect);
        const Vector3 start = startPosition + randomPoint(data.startRect);
        const float startedAt = Time::time();
        flight->node->transform().setPosition(start);
        // Has to follow the move: a reused trail would otherwise draw a streak from where its last
        // flight ended to the new start.
        for (const auto& trail : flight->node->getComponentsInChildren<TrailRenderer>()) trail->clear();
        playParticles(startParticles, start.xy());
        if (onParticleAppear) onParticleAppear(start.xy());

        // The data asset outlives the match; its curves are read in place.
        const AnimationCurve* speed = &data.speed;
        const AnimationCurve* turnLerp = &data.turnLerp;
        // The routine owns copies of what it needs and is mutable because the heading carries over
        // from frame to frame. The controller is held weakly, so a flight does not keep it alive.
        tracker.track(ASync::EveryFrame([=, self = std::weak_ptr(self_)]() mutable {
            // Checked before the node is touched, as a returned one may already belong to another
            // flight.
            if (flight->returned) return false;
            // When the node or target is gone, or the caller wants it over, the flight ends
            // without landing effects.
            if (!flight->node || !target || (shouldDispose && shouldDispose())) {
                flight->giveBack();
                return false;
            }
            Transform& t = flight->node->transform();
            const Vector3 goal = target->position() + endOffset;
            const float elapsed = Time::time() - startedAt;
            const float distance = (goal - t.position()).magnitude();
            const float stride = speed->evaluate(elapsed) * Time::deltaTime();
            // A particle farther off than one step moves on; a nearer one is put on the goal, so
            // it cannot overshoot and circle it. At speed 10 and 0.1 s a step is 1: from 3 away it
            // flies on, from 0.8 it lands.
            if (distance > stride) {
                const Vector3 towards = (goal - t.position()).normalized();
                // The heading turns part of the way to the goal by a share that the curve sets
                // over time, which bends the path.
                direction = Vector3::slerp({direction.x, direction.y, 0}, towards, turnLerp->evaluate(elapsed)).xy();
                t.setPosition(t.position() + Vector3{direction.x, direction.y, 0} * stride);
                return true;
            }
            t.setPosition(goal);
            if (const auto controller = self.lock()) (*controller)->playParticles(endParticles, goal.xy());
            if (onParticleLand) onParticleLand(goal.xy());
            flight->giveBack();
            return false;
        }));
    }
}

FireParticlesController::FireParticlesController(Handle<ParticleSystem> fireParticleTemplate) {
    using Pool = SceneNodePool<Handle<ParticleSystem>>;
    pool_ = Pool::a(
        Pool::Init::noReparenting(
            "Fire Particles", [fireParticleTemplate] { return instantiate(fireParticleTemplate); }, {}, {}, false),
        fireParticleTemplate ? poolSize : 0);
}

// Matches the shown flames to the fires of the current frame in two passes: the first drops the
// flames whose fire is gone, the second adds the missing ones and moves them all.
void FireParticlesController::updateParticles(const DetrixGame& game) {
    const Frame& current = *game.Frames().Current;
    projectilesToRemove_.clear();
    for (const auto& [key, shown] : active_) {
        // An entry whose particles were destroyed is dropped as well; if its fire still burns, the
        // second pass gives it new ones.
        if (shown.particles && current.FireParticleExists(shown.fire)) continue;
        projectilesToRemove_.push_back(key);
        if (shown.particles) pool_->release(shown.particles);
    }
    // Removal waits until the loop is over, since taking entries out of `active_` during it would
    // disturb the iteration.
    for (const auto key : projectilesToRemove_) active_.remove(key);

    for (const FireParticle& fire : current.GetAllFireParticles()) {
        const auto ref = fire.entityRef();
        const auto key = keyOf(ref);
        if (!active_.find(key)) {
            const auto particles = pool_->borrow();
            particles->play();
            // A borrowed flame still stands where it was last used, so it is put on its fire
            // before the smoothed movement below takes over.
            particles->transform().setPosition(
                {fire.transform2D.position.x.asFloat(), fire.transform2D.position.y.asFloat(), 0});
            active_.add(key, {ref, particles});
        }
        DetrixBind::applyTransform2DInterpolatedWithLerp(game, ref, active_.at(key).particles->transform(), false);
    }
}

} // namespace game
