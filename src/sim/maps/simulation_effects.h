#pragma once

#include <memory>

#include "sim/data/map/effects.h"
#include "sim/maps/baked_map.h"

namespace detrix {

struct MapExtraData;

/// A map object that an effect works on, written in a source by its name or by its index among the objects of its
/// kind. Compared by identity.
struct MapObjectTarget {
    const MapObject* object = nullptr;

    bool isMissing() const { return object == nullptr; }
    /// Throws `InvalidOperationException` when the target is missing.
    const MapObject& get() const;

    bool operator==(const MapObjectTarget& other) const { return object == other.object; }
    std::int32_t GetHashCode() const { return hashOf(object); }
    std::string ToString() const;
};

/// The objects of the map being baked, which the targets of effects are looked up in. A reference from a mirrored
/// twin's entry finds the twin of that name.
struct MapObjectsInBaking {
    const BakedMap& map;
    bool fromTwin = false;
};

/// What a map trigger, a tutorial step or a delayed effect does to the simulated world, as a map's author writes it:
/// entries that name the map's objects. Baking turns each entry into the simulation's `Effect`, which names the
/// objects by their indices.
class SimulationEffects {
public:
    /// The target may be of that kind only; none takes any static collider.
    template <Option<MapObjectKind> (*kindOf)()>
    struct Target : MapObjectTarget {
        void readField(const AssetNode& node, const FieldContext& context);
    };
    static Option<MapObjectKind> platformKind() { return some(MapObjectKind::Platform); }
    static Option<MapObjectKind> bodyKind() { return some(MapObjectKind::Body); }
    static Option<MapObjectKind> anyCollider() { return None; }
    static Option<MapObjectKind> triggerKind() { return some(MapObjectKind::Trigger); }
    static Option<MapObjectKind> spawnPointKind() { return some(MapObjectKind::SpawnPoint); }
    static Option<MapObjectKind> itemSpawnerKind() { return some(MapObjectKind::ItemSpawner); }
    static Option<MapObjectKind> delayedKind() { return some(MapObjectKind::DelayedEffects); }

    struct MovingPlatformEffect {
        Target<platformKind> targetPlatform;
        MovingPlatformTriggerType triggerType{};

        /// `MovingPlatform`, with the platform's index.
        Effect bake() const;

        QEL_RECORD(MovingPlatformEffect, targetPlatform, triggerType)
        QEL_FIELDS(storedAs(targetPlatform, "movingPlatformIndex"), triggerType)
    };

    struct AnchorableBodyEffect {
        Target<bodyKind> targetBody;
        FPOption setMass;
        UShortOption doDamage;
        BoolOption anchorEnabled;
        BoolOption overrideBodyEnabling;
        bool destroy = false;

        /// `AnchorableBody`, with the body's index.
        Effect bake() const;

        QEL_RECORD(AnchorableBodyEffect, targetBody, setMass, doDamage, anchorEnabled, overrideBodyEnabling, destroy)
        QEL_FIELDS(storedAs(targetBody, "bodyIndex"), storedAs(setMass, "mass"), doDamage, anchorEnabled,
                   overrideBodyEnabling, destroy)
    };

    struct StaticColliderEffect {
        Target<anyCollider> targetCollider;
        ToggleStateOption setEnabled;

        /// `StaticCollider`, with the collider's index among the map's static colliders.
        Effect bake() const;
        /// Whether an author should be told of the entry: its collider is missing, or has no view to show its state.
        bool helpVisible() const;

        QEL_RECORD(StaticColliderEffect, targetCollider, setEnabled)
        QEL_FIELDS(storedAs(targetCollider, "colliderIndex"), setEnabled)
    };

    struct TriggerEffect {
        Target<triggerKind> targetTrigger;
        ToggleStateOption setEnabled;

        /// `Trigger`, with the trigger's index.
        Effect bake() const;

        QEL_RECORD(TriggerEffect, targetTrigger, setEnabled)
        QEL_FIELDS(storedAs(targetTrigger, "triggerIndex"), setEnabled)
    };

    struct SpawnPointEffect {
        Target<spawnPointKind> targetSpawnPoint;
        ToggleStateOption setEnabled;

        Effect bake() const;

        QEL_RECORD(SpawnPointEffect, targetSpawnPoint, setEnabled)
        QEL_FIELDS(storedAs(targetSpawnPoint, "spawnPointIndex"), setEnabled)
    };

    struct InstantiateGameBodyEffect {
        GameBodyReferenceLink body;
        FPVector2 position;
        /// The simulation's record has the opposite flag, `outOfBodiesIsError`.
        bool outOfBodiesIsNotError = true;
        std::uint32_t onlySpawnIfXFreeBodiesLeft = 0;

        Effect bake() const;
        /// Files write the simulation's flag.
        void readField(const AssetNode& node, const FieldContext& context);

        QEL_RECORD(InstantiateGameBodyEffect, body, position, outOfBodiesIsNotError, onlySpawnIfXFreeBodiesLeft)
        QEL_FIELDS(body, position, outOfBodiesIsNotError, onlySpawnIfXFreeBodiesLeft)
    };

    struct ItemSpawnerEffect {
        Target<itemSpawnerKind> targetItemSpawner;
        ItemTypeDataLinkOption setItemOverride;

        Effect bake() const;

        QEL_RECORD(ItemSpawnerEffect, targetItemSpawner, setItemOverride)
        QEL_FIELDS(storedAs(targetItemSpawner, "itemSpawnerIndex"), storedAs(setItemOverride, "setItem"))
    };

    /// An entry of the map's delayed effects, which the effect sets off.
    struct DelayedEffectsEntry {
        Target<delayedKind> target;

        Effect bake() const;

        QEL_RECORD(DelayedEffectsEntry, target)
    };

    /// A delay in simulation frames and what happens after it.
    struct DelayedEffects {
        Duration delay;
        std::shared_ptr<const SimulationEffects> effects;

        bool operator==(const DelayedEffects& other) const;
        std::int32_t GetHashCode() const;
        std::string ToString() const;
    };

    /// Gathers the delayed effects of one map, and writes them into its data once.
    class EffectsBaker {
    public:
        /// Throws `IllegalStateException` after `bake`; else the index of the effect among those added.
        std::int32_t add(detrix::DelayedEffects effect);
        /// Writes what was added, in order, as the map's `delayedEffects`.
        void bake(MapExtraData& data);

        const std::vector<detrix::DelayedEffects>& delayedEffects() const { return delayedEffects_; }
        bool baked() const { return baked_; }

    private:
        std::vector<detrix::DelayedEffects> delayedEffects_;
        bool baked_ = false;
    };

    template <class Entry>
    using Array = std::shared_ptr<std::vector<Entry>>;

    explicit SimulationEffects(std::vector<MovingPlatformEffect> movingPlatforms = {});

    Array<MovingPlatformEffect> movingPlatforms;
    Array<AnchorableBodyEffect> anchorableBodies;
    Array<StaticColliderEffect> staticColliders;
    Array<TriggerEffect> triggers;
    Array<SpawnPointEffect> spawnPoints;
    Array<InstantiateGameBodyEffect> instantiateGameBody;
    Array<ItemSpawnerEffect> itemSpawners;
    Array<DelayedEffectsEntry> delayedEffects;

    /// Reads a source's list of effects, each a map of one key that names its kind, in the order of the arrays above.
    /// `context` must hold the `MapObjectsInBaking`. Throws `AssetException`, naming the entry.
    static SimulationEffects read(const AssetNode* list, const FieldContext& context);
    /// Every entry baked, in the order of the arrays.
    Effects bake() const;

    /// Each array by its identity, as the arrays of two copies are the same.
    bool operator==(const SimulationEffects& other) const;
    std::int32_t GetHashCode() const;
    /// "SimulationEffects(_movingPlatforms: [...], ..., _delayedEffects: [...])".
    std::string ToString() const;
};

} // namespace detrix
