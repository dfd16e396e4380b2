#pragma once

#include <functional>
#include <map>
#include <vector>

#include "game/components/effects/effects.h"
#include "game/components/effects/scale_shaker.h"
#include "game/match/world/enabled_set.h"
#include "sim/data/assets/damage_data.h"
#include "sim/state/entities/entity_ref.h"
#include "sim/state/entities/map_bodies.h"

namespace detrix {
class DetrixGame;
class Frame;
struct EventDestroyAnchorableBody;
struct EventDestroyBakedEntity;
} // namespace detrix

// The map's objects that the simulation also simulates. Each knows the index of its entry in the map's simulation data
// (its baked instance id), which with its kind names the entity that it shows.

namespace game {

/// The explosion of a destroyed body or a dying mob: its data, where, on which layer and how far.
using AreaEffectHook = std::function<void(const AOEData& aoe, Vector2 position, int layer, FP radius)>;

/// A map object with the index of its entry among those of its kind in the map's simulation data.
class BakedDetrixObject : public SceneComponent {
public:
    std::int32_t bakedInstanceId = 0;
    QEL_FIELDS(bakedInstanceId)
};

/// A map object that moves with its simulated entity.
class BakedDetrixEntity : public BakedDetrixObject {
public:
    using Key = std::pair<EntityTypes, std::int32_t>;

    /// Set for objects placed in the scene, clear for views made during the match.
    bool isBakedEntity = true;
    QEL_DERIVED_FIELDS(BakedDetrixObject, isBakedEntity)

    /// The enabled scene-placed objects by (kind, index).
    static std::map<Key, Handle<BakedDetrixEntity>>& activeEntities();

    virtual EntityTypes type() const = 0;
    Key dictKey() const { return {type(), bakedInstanceId}; }
    EntityRef entityRef() const { return entityRef_; }

    void onSpawn(EntityRef entityRef) { entityRef_ = entityRef; }
    /// Follows the entity in the game's current frame: at once after a re-creation, smoothly otherwise.
    virtual void update(const DetrixGame& game);
    /// Unbinds it and calls `destroyed`.
    void onDestroy();

protected:
    void onEnable() override;
    void onDisable() override;
    /// Destroys the node.
    virtual void destroyed();

private:
    EntityRef entityRef_ = EntityRef::None;
    std::uint16_t incarnationNumber_ = 0;
    bool hasIncarnation_ = false;
};

/// The effects of one level of damage.
struct ObjectConditionChangedEffects {
    components::Effects effects;
    /// The share of health, from 0 to 1, at or below which they play.
    float atHp = 0;
    QEL_FIELDS(effects, atHp)
};

namespace components {

/// A body of the map, or one made during the match: a crate, a door, the payload, a turret's mount.
class AnchorableBody final : public BakedDetrixEntity {
public:
    struct Damageable {
        std::int32_t maxHP = 500;
        /// The first entry whose `atHp` the health has reached is the one that plays.
        std::vector<ObjectConditionChangedEffects> conditionChanged;
        Effects destroyed;
        Option<AOEData> aoeOnDestroy;
        Handle<ScaleShaker> shakeOnDamage;
        QEL_FIELDS(maxHP, conditionChanged, destroyed, aoeOnDestroy, shakeOnDamage)

        void playConditionChanged(const Transform& transform, float hpNow, float hpBefore, FP angle) const;
        void onDestroy(const AnchorableBody& body, const EventDestroyAnchorableBody& event,
                       const AreaEffectHook& areaEffect) const;
        bool anyParticlesAlive() const;
    };

    struct Door {
        std::vector<Handle<SceneNode>> onOpenEnable, onOpenDisable;
        Handle<GameplaySoundSimple> openSound;
        QEL_FIELDS(onOpenEnable, onOpenDisable, openSound)
    };

    Option<Door> door;
    Option<Damageable> damageable;
    QEL_DERIVED_FIELDS(BakedDetrixEntity, door, damageable)

    EntityTypes type() const override { return EntityTypes::AnchorableBody; }
    void update(const DetrixGame& game) override;
    /// Unbinds it and plays its destruction; the node goes once those particles are done.
    void onDestroyAnchorableBody(const EventDestroyAnchorableBody& event, const AreaEffectHook& areaEffect);
    void setDoorState(bool opened, const Door& door) const;

    bool wasDestroyed() const { return wasDestroyed_; }
    bool doorOpen() const { return doorOpen_; }

protected:
    /// A body stays where it is, even unbound: only its destruction removes it.
    void destroyed() override {}

private:
    void start() override;
    void update() override;

    bool wasDestroyed_ = false;
    bool doorOpen_ = false;
};

class MovingPlatform final : public BakedDetrixEntity {
public:
    EntityTypes type() const override { return EntityTypes::MovingPlatform; }
};

} // namespace components

/// Binds the scene's bodies and platforms to their entities, makes views of bodies built during the match, and follows
/// both. One for each match.
class BakedDetrixEntityController {
public:
    explicit BakedDetrixEntityController(AreaEffectHook areaEffect = {});

    /// Once, on the first verified frame of the pre-game. What no entity carries is unbound: a platform goes, a body
    /// stays where it was placed.
    void initMap(const Frame& verifiedFrame);
    void spawnBakedEntity(std::int32_t idx, EntityRef entityRef);
    /// At every view update.
    void updateAll(const DetrixGame& game);
    void onDestroyBakedEntity(const EventDestroyBakedEntity& event);
    void onDestroyAnchorableBody(const EventDestroyAnchorableBody& event);
    void destroyEntity(EntityRef entityRef);

    using Spawned = std::vector<std::pair<EntityRef, Handle<BakedDetrixEntity>>>;

    /// The views bound to live entities, in the order in which they were bound.
    const Spawned& spawnedEntities() const { return spawned_; }
    /// Null when none shows it.
    Handle<BakedDetrixEntity> viewOf(EntityRef entityRef) const;

private:
    /// Throws `ArgumentException` for a reference that has a view already.
    void add(EntityRef entityRef, Handle<BakedDetrixEntity> view);
    void remove(EntityRef entityRef);

    AreaEffectHook areaEffect_;
    Spawned spawned_;
};

/// The looks and sounds of a moving platform.
class MovingPlatformEffects final : public SceneComponent {
public:
    Handle<components::MovingPlatform> targetPlatform;
    Handle<GameplaySoundContinuous> waitingSound, movingForwardsSound, movingBackwardsSound;
    components::Effects startedMovingForwards, startedMovingBackwards, startedWaiting, onEnd;
    QEL_FIELDS(required(targetPlatform), waitingSound, movingForwardsSound, movingBackwardsSound, startedMovingForwards,
               startedMovingBackwards, startedWaiting, onEnd)

    /// Throws `ArgumentOutOfRangeException` for a value outside the three.
    void setState(MovingPlatformState state);
    MovingPlatformState currentState() const { return currentState_; }
    /// What every frame does while a game runs; `current` is its current frame.
    void step(const Frame& current);
    /// The same with the platform's state in it, none while the platform is gone.
    void follow(Option<MovingPlatformState> platformState);

private:
    void start() override;
    void update() override;

    bool inited_ = false;
    MovingPlatformState currentState_ = MovingPlatformState::Waiting;
    Handle<Transform> tr_;
};

class StaticTriggerBase : public BakedDetrixObject {
public:
    FPVector2 extents{1, 1};
    QEL_DERIVED_FIELDS(BakedDetrixObject, extents)
};

/// A zone that characters set off; it plays `onEnter` while the simulation holds it active and `onExit` after.
class StaticTrigger final : public StaticTriggerBase {
public:
    components::Effects onEnter, onExit;
    QEL_DERIVED_FIELDS(StaticTriggerBase, onEnter, onExit)

    static EnabledSet<StaticTrigger>& active();
    static void updateAll(const Frame& frame);
    void update(const Frame& frame);
    bool triggeredState() const { return triggeredState_; }

private:
    void onEnable() override { active().add(this); }
    void onDisable() override { active().remove(this); }

    bool triggeredState_ = false;
};

/// The index of a static collider in the simulation.
class GameStaticBoxCollider2D final : public SceneComponent {
public:
    std::int32_t colliderId = 0;
    QEL_FIELDS(colliderId)
};

/// Plays when the simulation switches its node's static collider on or off.
class StaticColliderEffects final : public SceneComponent {
public:
    /// The file's `onEnable` and `onDisable`, renamed beside the callbacks of those names.
    components::Effects whenEnabled, whenDisabled;
    QEL_FIELDS(storedAs(whenEnabled, "onEnable"), storedAs(whenDisabled, "onDisable"))

    static EnabledSet<StaticColliderEffects>& active();
    static void updateAll(const Frame& frame);
    void update(const Frame& frame);
    std::int32_t colliderId() const { return colliderId_; }
    bool currentState() const { return currentState_; }

private:
    void awake() override;
    void onEnable() override { active().add(this); }
    void onDisable() override { active().remove(this); }

    std::int32_t colliderId_ = 0;
    /// So a collider that starts disabled plays `onDisable` once, and one that starts enabled plays nothing.
    bool currentState_ = true;
};

/// Stretches its node, one unit long along y, between two points.
class Rope final : public SceneComponent {
public:
    Handle<Transform> start, end;
    QEL_FIELDS(required(start), required(end))

    /// Places `tr` between the two points.
    static void updateTransform(Transform& tr, Vector2 start, Vector2 end);

private:
    void lateUpdate() override;
};

} // namespace game
