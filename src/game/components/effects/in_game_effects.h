#pragma once

#include "core/collections/random_list.h"
#include "core/math/curve.h"
#include "core/math/rect.h"
#include "game/components/projectiles/pooled_particles_controller.h"
#include "platform/engine/content/asset.h"
#include "progression/data/assets/game_config_sections.h"
#include "reactive/trackers/disposable_tracker.h"

namespace detrix {
class DetrixGame;
}

namespace game {

/// Objects that fly from a point to a moving target, such as the souls that a ghost draws out of its victims.
class MovingParticles final : public Asset {
public:
    /// The flying object; it may carry trails.
    Deferred<SceneNode> template_;
    /// Played where a flight starts, and where it lands. Either may be empty.
    Deferred<ParticleSystem> startParticles, endParticles;
    /// Random offsets from the start and from the target.
    Rect startRect, endRect;
    /// Units a second, by the seconds since the flight started.
    AnimationCurve speed = AnimationCurve::constant(5);
    /// The share by which the flying direction turns toward the target in each frame, by the seconds since the start.
    AnimationCurve turnLerp = AnimationCurve::constant(0.1f);
    QEL_FIELDS(required(template_), startParticles, endParticles, startRect, endRect, speed, turnLerp)
};

/// The one-shot effects of simulation events that have no view of their own, and the flights of moving particles.
class InGameEffectsController {
public:
    using ShouldDispose = std::function<bool()>;
    using OnPosition = std::function<void(Vector2)>;

    explicit InGameEffectsController(const GameConfigSections::InGameEffects& effects);
    InGameEffectsController(const InGameEffectsController&) = delete;

    /// Releases the one-shot particles whose time is up.
    void update();
    void launchPadUsed(Vector2 position) const;
    /// The assassin's teleport has looks of its own.
    void itemTeleported(Vector2 from, Vector2 to, bool isAssassin);
    void fireExtinguished(Vector2 at);
    /// Ghost souls, with a sound where each appears and where it lands.
    void playSoulParticles(IDisposableTracker& tracker, const MovingParticles& data, Vector3 startPosition,
                           Handle<Transform> target, int count, ShouldDispose shouldDispose);
    /// Starts `count` flights at once. Disposing `tracker` stops them; so does `shouldDispose`, polled in each frame,
    /// and so does the loss of `target`. Both callbacks may be empty.
    void playMovingParticles(IDisposableTracker& tracker, const MovingParticles& data, Vector3 startPosition,
                             Handle<Transform> target, int count, ShouldDispose shouldDispose,
                             OnPosition onParticleAppear, OnPosition onParticleLand);
    /// Plays a one-shot copy of the template at `position`; an empty template plays nothing.
    void playParticles(const Handle<ParticleSystem>& prototype, Vector2 position);

    /// For tests and tools.
    int activeCount() const { return activeParticles_.Count(); }

private:
    using NodePool = SceneNodePool<Handle<SceneNode>>;
    struct Flight;

    const GameConfigSections::InGameEffects& effects_;
    DictionarySceneNodePool<Handle<ParticleSystem>, Handle<ParticleSystem>> particlePools_;
    /// Shared with the flights, which may end after the controller.
    Dictionary<Handle<SceneNode>, std::shared_ptr<NodePool>> movingParticlesPools_;
    RandomList<PooledObject<ParticleSystem>> activeParticles_;
    /// What flights that outlive the controller see of it.
    std::shared_ptr<InGameEffectsController*> self_ = std::make_shared<InGameEffectsController*>(this);
};

/// A pooled particle system on every fire particle of the simulation.
class FireParticlesController {
public:
    static constexpr int poolSize = 40;

    explicit FireParticlesController(Handle<ParticleSystem> fireParticleTemplate);
    FireParticlesController(const FireParticlesController&) = delete;

    void update(const DetrixGame& game) { updateParticles(game); }
    /// Drops the systems of fires that went out, adds one for each new fire and moves them all.
    void updateParticles(const DetrixGame& game);

    int activeCount() const { return static_cast<int>(active_.size()); }

private:
    struct Shown {
        EntityRefFireParticle fire;
        Handle<ParticleSystem> particles;
    };
    /// By slot and version, as references have no hash.
    static std::uint64_t keyOf(EntityRefFireParticle fire) {
        return std::uint64_t{static_cast<std::uint32_t>(fire.index)} << 32 | static_cast<std::uint32_t>(fire.version);
    }

    SceneNodePoolPtr<Handle<ParticleSystem>> pool_;
    Dictionary<std::uint64_t, Shown> active_;
    std::vector<std::uint64_t> projectilesToRemove_;
};

} // namespace game
