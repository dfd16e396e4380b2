#pragma once

#include <functional>
#include <map>

#include "game/match/mobs/mob_views.h"
#include "game/match/world/baked_entities.h"
#include "reactive/trackers/disposable_tracker.h"
#include "toolkit/nodes/scene_node_pool.h"

namespace game {

class CharacterAbilityGhostAsset;
class PooledParticlesController;

/// Keeps one pooled view for each mob of the simulation and turns the mobs' events into what is seen and heard.
class MobController {
public:
    using CharactersData = components::Mob::CharactersData;

    /// The attacking character of a player, with the transform of its view: what the player controller knows.
    struct Attacker {
        const Character* character = nullptr;
        Handle<Transform> view;
    };

    /// What the other controllers of the match do for it.
    struct Collaborators {
        /// Null when no player's character has that reference.
        std::function<Option<Attacker>(EntityRefCharacter)> findAttacker;
        /// Souls that fly from `from` to `target` until `stop` answers true.
        std::function<void(const CharacterAbilityGhostAsset& ability, Vector3 from, Handle<Transform> target,
                           std::int32_t count, std::function<bool()> stop)>
            playSoulParticles;
        /// A damage number, shown only while the viewport shows `forCharacter`.
        std::function<void(std::int32_t damage, Vector2 position, IndicatorType type, EntityRefCharacter forCharacter,
                           EntityRefMob attachedTo)>
            spawnDamageNumber;
        AreaEffectHook areaEffect;
    };

    struct PoolAndMob {
        SceneNodePool<Handle<components::Mob>>* pool = nullptr;
        Handle<components::Mob> mob;
        bool operator==(const PoolAndMob&) const = default;
    };

    MobController(PooledParticlesController& pooledParticles, const CharactersData& charactersData,
                  Collaborators collaborators, IDisposableTracker& tracker);
    MobController(const MobController&) = delete;
    /// Every free view goes with the pools.
    ~MobController();

    /// At every view update; `maybeLocalPlayerAssassinTarget` is `None` while the local teleport ability aims at no
    /// mob.
    void update(const DetrixGame& game, EntityRefMob maybeLocalPlayerAssassinTarget);
    void onMobDied(const EventMobDied& event, const DetrixGame& game);
    void onMobEffect(const EventMobEffect& event, const DetrixGame& game);
    void onMobDamaged(const EventMobDamaged& event, const DetrixGame& game);
    /// For a weapon shot whose shooter is a mob.
    void shot(EntityRefMob mob) const;

    /// Null for a mob without a view.
    Handle<components::Mob> viewOf(EntityRefMob mob) const;
    std::size_t activeCount() const { return active_.size(); }
    RxVal<EntityRefMob> assassinTarget() const { return isBeingTargetedByLocalAssassinRx_; }

private:
    SceneNodePool<Handle<components::Mob>>& poolFor(Handle<components::Mob> prototype);
    void updateMobs(const Frame& current, EntityRefMob target);

    PooledParticlesController& pooledParticles_;
    const CharactersData& charactersData_;
    Collaborators collaborators_;
    DictionarySceneNodePool<Handle<components::Mob>, Handle<components::Mob>> pools_;
    /// In the order in which the views were made.
    std::vector<std::pair<EntityRefMob, PoolAndMob>> active_;
    std::vector<EntityRefMob> toRemove_;
    RxRef<EntityRefMob> isBeingTargetedByLocalAssassinRx_{EntityRefMob::None};
    EntityRefMob shownTarget_ = EntityRefMob::None;
};

} // namespace game
