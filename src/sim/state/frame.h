#pragma once

#include <array>
#include <memory>
#include <span>
#include <typeinfo>
#include <vector>

#include "platform/lockstep/session/frame_base.h"
#include "sim/state/entities/entity_slots.h"
#include "sim/state/globals.h"

namespace lockstep {
class DynamicScene;
struct Contact;
struct DeterministicSessionConfig;
struct SimulationConfig;
} // namespace lockstep

/// The operations on one kind of entity. `Create` takes the lowest free slot and raises the creation signals, or gives
/// null when there is none. `Get` gives null unless the entity is live. `Destroy` ignores null and stale entities; it
/// hides the entity at once and frees its slot at the end of the step.
#define DETRIX_ENTITY_OPERATIONS(Kind, slots, Create, Get, Exists, Destroy, GetAll)                      \
    Kind* Create() { return static_cast<Kind*>(create(Kind::kind)); }                                    \
    Kind* Get(Kind::Ref ref) { return ifCurrent(Entities().slots[ref.index], ref.version); }             \
    const Kind* Get(Kind::Ref ref) const { return ifCurrent(Entities().slots[ref.index], ref.version); } \
    bool Exists(Kind::Ref ref) const { return Get(ref) != nullptr; }                                     \
    void Destroy(Kind* entity) { queueDestruction(entity); }                                             \
    void Destroy(Kind::Ref ref) { queueDestruction(Get(ref)); }                                          \
    EntityRange<Kind> GetAll(bool excludeCulled = false) {                                               \
        return {Entities().slots.begin(), &slotBound(Kind::kind), excludeCulled};                        \
    }                                                                                                    \
    EntityRange<const Kind> GetAll(bool excludeCulled = false) const {                                   \
        return {Entities().slots.begin(), &slotBound(Kind::kind), excludeCulled};                        \
    }

namespace detrix {

class FrameEvents;
class FrameSignals;
class IEntityManifoldFilter;
class SystemBase;
struct EditorTestingArgs;
struct FrameContext;
struct MatchResults;
struct MatchResultsForKestrum;
struct PlayerDataMap;
enum class StandardQuestType : uint8_t;

/// What snapshots carry and checksums cover. Zero bytes are its initial value.
struct FrameState {
    Globals globals;
    EntitySlots entities;
};

/// A character's blackboard values. They are copied with the frame, but neither sent nor hashed.
struct BlackboardMemory {
    std::byte data[256] = {};
    std::byte bytes[256] = {};
};

/// The whole state of a match at one step. Only systems change it; views get it as `const`.
/// A `player` is a player slot, 0 to 7. More queries are in frame_exts.h.
class Frame final : public FrameBase {
public:
    /// All zero, and of no game.
    Frame();
    /// The state before `InitSystems`.
    explicit Frame(std::shared_ptr<FrameContext> context);
    ~Frame() override;

    /// Enables the systems that start enabled, and runs every system's first hooks.
    void InitSystems();
    /// Starts the match again, keeping the main generator and each character's wins and weapon experience.
    AssetRef<Map> resetGameState(AssetRef<Map> nextMap = {});

    /// A step is: `SetPlayerInput` for every player, these two, every enabled system, then `PostSimulateCleanup`.
    void PreSimulatePrepare();
    /// Stores the join data that arrived with this tick, then raises `OnPlayerDataSet` for each sender.
    void UpdatePlayerData();
    /// Carries out the destructions of this step, and those that their signals cause.
    void PostSimulateCleanup();

    /// Drops the events.
    void Reset() override;
    /// Events, pending destructions and the context are not copied.
    void CopyFrom(const FrameBase& other) override;

    /// The join data, the globals and the entities, each as a block with its length.
    Bytes Serialize() const override;
    Bytes SerializeRuntimePlayers() const;
    Bytes SerializeGlobals() const;
    Bytes SerializeEntities() const;
    /// Throws `FormatException`, and changes nothing, unless `bytes` are a sound state of this game.
    void Deserialize(ByteView bytes) override;
    /// Of the state's memory, or of its serialized form if the session asks for that.
    uint64_t CalculateChecksum() const override;
    uint64_t entityChecksums() const;
    /// Every field as indented text, for desync reports.
    std::string DumpFrame() const;

    const FrameState& state() const { return *state_; }
    Globals& Global() { return state_->globals; }
    const Globals& Global() const { return state_->globals; }
    EntitySlots& Entities() { return state_->entities; }
    const EntitySlots& Entities() const { return state_->entities; }
    BlackboardMemory& blackboardMemory(const Character& character) { return blackboards_[character.EntityIndex()]; }

    /// The game clock: 60ths of a second, so 2 more in each step once the game has started.
    int32_t NumberGame() const { return Global().runningGameFrameNumber; }
    bool preGameStarted() const { return Global().preGameStarted; }
    bool gameStarted() const { return Global().gameStarted; }
    RNGSession& RNG() { return Global().rngSession; }
    FP DeltaTime() const { return Global().deltaTime; }
    void setDeltaTime(FP seconds) { Global().deltaTime = seconds; }
    /// Steps a second.
    int32_t SimulationRate() const;

    /// See events.h and signals.h.
    FrameEvents& Events() { return *events_; }
    const FrameEvents& Events() const { return *events_; }
    FrameSignals& Signals() { return *signals_; }
    /// The `entity` of its hits and contacts is an `Entity`.
    DynamicScene& Scene() { return *scene_; }
    const DynamicScene& Scene() const { return *scene_; }
    /// Null where no system filters contacts.
    IEntityManifoldFilter* EntityManifoldFilter() const { return contactFilter_; }

    /// These throw `NullReferenceException` where the game has no such thing.
    const Map& map() const { return required(map_, "map"); }
    const MapExtraData& mapExtras() const { return required(mapExtras_, "map data"); }
    const GameConfig& gameConfig() const { return required(gameConfig_, "game configuration"); }
    const SimulationConfig& simulationConfig() const;
    const IServerGameData& serverGameData() const;
    const TechnologiesCache& technologiesCache() const;

    void setMap(AssetRef<Map> map);
    /// For developer tools: replaces the description for all frames of the game.
    void setEditorServerGameData(std::shared_ptr<const IServerGameData> data);
    const RuntimeConfig& runtimeConfig() const;
    const DeterministicSessionConfig& sessionConfig() const;
    EditorTestingArgs* maybeEditorTestingArgs() const;

    int32_t PlayerCount() const;
    bool playerConnected(int32_t player) const { return !hasFlag(inputFlags(player), InputFlags::PlayerNotPresent); }
    int32_t connectedPlayers() const;
    /// Null until the player's join data has arrived.
    const RuntimePlayer* GetUnvalidatedPlayerData(int32_t player) const;
    /// Null until it has also been validated.
    const RuntimePlayer* GetPlayerData(int32_t player) const;
    bool playerDataValidated(int32_t player) const { return Global().runtimePlayerDataValidated.IsSet(player); }
    bool performanceStabilized(int32_t player) const { return Global().performanceStabilized.IsSet(player); }
    void setPerformanceStabilized(int32_t player) { Global().performanceStabilized.Set(player); }
    Option<int32_t> PlayerToActorId(int32_t player) const;
    Option<int32_t> ActorIdToFirstPlayer(int32_t actorId) const;
    std::vector<int32_t> ActorIdToAllPlayers(int32_t actorId) const;
    /// Among the validated players.
    Option<int32_t> findPlayerRefByUserId(QGuid userId) const;

    const Input& GetPlayerInput(int32_t player) const;
    Input& GetPlayerInput(int32_t player) { return const_cast<Input&>(std::as_const(*this).GetPlayerInput(player)); }
    void SetPlayerInput(int32_t player, const Input& input) { GetPlayerInput(player).advance(Number(), input); }
    /// The input that drives `character`: a bot's own, its player's, or without a player one that is blank at the start
    /// of each step.
    const Input& input(const Character& character) const;
    Input& input(Character& character) { return const_cast<Input&>(std::as_const(*this).input(character)); }

    std::span<const std::shared_ptr<SystemBase>> Systems() const;
    bool SystemIsEnabled(int32_t index) const { return Global().systems.IsSet(index); }
    /// False if it was enabled already. Whatever a system's hook throws is only logged.
    bool SystemEnable(int32_t index);
    void SystemDisable(int32_t index);
    /// The first system of exactly that class; null, with an error in the log, where there is none.
    template <class System>
    System* FindSystem() const {
        return static_cast<System*>(findSystem(typeid(System)));
    }
    template <class System>
    bool SystemIsEnabled() const {
        const System* system = FindSystem<System>();
        return system && SystemIsEnabled(system->RuntimeIndex());
    }
    template <class System>
    bool SystemEnable() {
        const System* system = FindSystem<System>();
        return system && SystemEnable(system->RuntimeIndex());
    }
    template <class System>
    void SystemDisable() {
        if (const System* system = FindSystem<System>()) SystemDisable(system->RuntimeIndex());
    }

    DETRIX_ENTITY_OPERATIONS(Item, items, CreateItem, GetItem, ItemExists, DestroyItem, GetAllItems)
    DETRIX_ENTITY_OPERATIONS(Projectile, projectiles, CreateProjectile, GetProjectile, ProjectileExists,
                             DestroyProjectile, GetAllProjectiles)
    DETRIX_ENTITY_OPERATIONS(AnchorableBody, anchorableBodies, CreateAnchorableBody, GetAnchorableBody,
                             AnchorableBodyExists, DestroyAnchorableBody, GetAllAnchorableBodies)
    DETRIX_ENTITY_OPERATIONS(FireParticle, fireParticles, CreateFireParticle, GetFireParticle, FireParticleExists,
                             DestroyFireParticle, GetAllFireParticles)
    DETRIX_ENTITY_OPERATIONS(BulletTrigger, bulletTriggers, CreateBulletTrigger, GetBulletTrigger, BulletTriggerExists,
                             DestroyBulletTrigger, GetAllBulletTriggers)
    DETRIX_ENTITY_OPERATIONS(MovingPlatform, movingPlatforms, CreateMovingPlatform, GetMovingPlatform,
                             MovingPlatformExists, DestroyMovingPlatform, GetAllMovingPlatforms)
    DETRIX_ENTITY_OPERATIONS(Character, characters, CreateCharacter, GetCharacter, CharacterExists, DestroyCharacter,
                             GetAllCharacters)
    DETRIX_ENTITY_OPERATIONS(Turret, turrets, CreateTurret, GetTurret, TurretExists, DestroyTurret, GetAllTurrets)
    DETRIX_ENTITY_OPERATIONS(Mob, mobs, CreateMob, GetMob, MobExists, DestroyMob, GetAllMobs)

    /// See components.h for the way from a header to its record and components.
    const Entity* GetEntity(EntityRef ref) const;
    Entity* GetEntity(EntityRef ref) { return const_cast<Entity*>(std::as_const(*this).GetEntity(ref)); }
    bool EntityExists(EntityRef ref) const { return GetEntity(ref) != nullptr; }
    /// Null, and so a stale reference, is logged as an error.
    void DestroyEntity(Entity* entity);
    void DestroyEntity(EntityRef ref) { DestroyEntity(GetEntity(ref)); }
    /// Raises the destruction signals and frees the slot now, whether or not the entity was waiting for that.
    void DestroyEntityInternal(EntityRef ref);
    uint16_t anchorableBodyCount() const { return static_cast<uint16_t>(GetAllAnchorableBodies().count()); }

    void SetCullable(Entity* entity, bool cullable);
    void SetCullable(EntityRef ref, bool cullable) { SetCullable(GetEntity(ref), cullable); }
    void SetPredictionArea(FPVector2 position, FP radius);
    /// Always true in a verified frame, and while no area is set.
    bool InPredictionArea(FPVector2 position) const;

    /// In game-clock units; the description's limit goes before the map's.
    Option<int32_t> timeLimit() const;
    bool inOvertime() const;
    Option<int32_t> framesLeftInGame() const;
    bool timeLimitHit() const;
    Option<uint16_t> pointsLimit() const;
    /// Whether the lead is shared: by the teams, or without teams by the characters with the most kills.
    bool hasEqualScores(int32_t& topScore) const;
    int32_t playerSpawnInvincibilityDuration() const;
    std::pair<MatchResults, MatchResultsForKestrum> createMatchResults() const;

    /// Null where there is none.
    const Character* findCharacterById(QGuid id) const;
    Character* findCharacterById(QGuid id) { return mutableOf(std::as_const(*this).findCharacterById(id)); }
    const Character* findCharacterByPlayerRef(int32_t player) const;
    Character* findCharacterByPlayerRef(int32_t player) {
        return mutableOf(std::as_const(*this).findCharacterByPlayerRef(player));
    }
    const PlayerStats* stats(QGuid id) const;
    PlayerStats* stats(QGuid id) { return mutableOf(std::as_const(*this).stats(id)); }
    int32_t playersInTeam(Team team) const;
    bool isFriendlyCharacter(const Entity* entity, const Character& you) const;
    /// Whether `entity` is a body that `you` or a team mate has built.
    bool isFriendlyTurret(const Entity* entity, const Character& you) const;
    /// Reports a player's progress on a daily quest; bots have none.
    void checkStandardQuest(const Character& character, StandardQuestType type, FP amount = 1);

    /// Only enemies that can be targeted count.
    bool anyEnemyCharactersInRange(const Character& character, FP maxSqrRange, Option<FP> minSqrRange = None) const;
    bool anyEnemyCharactersInRange(const ShooterRef& shooter, FPVector2 position, FP maxSqrRange,
                                   Option<FP> minSqrRange = None) const;
    bool anyEnemyTurretsInRange(const Character& character, FP sqrRange) const;
    bool anyEnemyTurretsInRange(const ShooterRef& shooter, FPVector2 position, FP sqrRange) const;
    /// This range is not squared.
    bool anyMobsInRange(FPVector2 position, FP range) const;

    const BotData& getBotData(int32_t difficulty, Team team) const;
    const BotData& getBotData(QGuid botId, Team team) const;

    const Item* searchForItem(const ItemTypeData* type) const;
    Item* searchForItem(const ItemTypeData* type) { return mutableOf(std::as_const(*this).searchForItem(type)); }
    /// Takes an item out of play, with its event and its signal.
    void destroyItem(Item& item, const Character* maybeCollector);
    /// The spawner hands out the new type at once.
    void setItemSpawnerItemOverrideAndDestroyPreviousItems(ItemSpawnerState& spawner, const ItemTypeDataLink& type,
                                                           int32_t spawnerId);

    void setCharacterDestroyed(int32_t player);
    void clearCharacterDestroyed() { Global().characterDestroyedFrame = neverFrame; }
    bool needToCheckForCharacterDestroyed() const;
    bool characterDead(int32_t index) const { return Global().characterDead.IsSet(index); }
    void clearCharacterDead(int32_t index) { Global().characterDead.Clear(index); }

    std::string debugPlayerCounts() const;
    std::string dumpManifold(const Contact& contact, std::string_view name) const;

    /// Filled and cleared by the system that records step checksums.
    std::vector<std::string> manifoldDumpsBeforeImpulseResolution;

private:
    template <class Slot>
    static Slot* ifCurrent(Slot& slot, int32_t version) {
        return slot.isLive() && slot.ref.version == version ? &slot : nullptr;
    }
    template <class T>
    static T* mutableOf(const T* part) {
        return const_cast<T*>(part);
    }
    template <class T>
    static const T& required(const T* part, const char* what) {
        if (!part) failMissing(what);
        return *part;
    }
    [[noreturn]] static void failMissing(const char* what);

    void giveSlotsTheirIdentity();
    /// Sets each kind's slot bound from the slots, after they have been overwritten.
    void findSlotBounds();
    const int32_t& slotBound(EntityTypes kind) const { return slotBounds_[static_cast<size_t>(kind)]; }
    int32_t& slotBound(EntityTypes kind) { return slotBounds_[static_cast<size_t>(kind)]; }
    void markStartEnabledSystems();
    SystemBase* findSystem(const std::type_info& type) const;
    Entity* create(EntityTypes kind);
    void queueDestruction(Entity* entity);
    void carryOutDestruction(Entity& entity);
    /// Lowers the bound of `freed`'s kind past the free slots at its top.
    template <class Kind>
    void shrinkSlotBound(const Kind& freed);
    void CullAllTransform2Ds();

    std::shared_ptr<FrameContext> context_;
    std::unique_ptr<FrameState> state_;
    std::shared_ptr<const PlayerDataMap> players_;
    /// By character slot.
    FixedArray<BlackboardMemory, maxPlayers> blackboards_;
    FixedArray<Input, maxPlayers> playerlessInputs_;

    /// The assets behind `Globals::map`.
    const Map* map_ = nullptr;
    const MapExtraData* mapExtras_ = nullptr;
    const GameConfig* gameConfig_ = nullptr;

    /// For each kind, by `EntityTypes`: one past the last slot that may hold a live entity, so that walks pass over
    /// the free slots above it. Not part of the state: the slots give it, and it is found again when they are
    /// overwritten.
    std::array<int32_t, static_cast<size_t>(EntityTypes::Mob) + 1> slotBounds_{};
    std::vector<Entity*> destroyQueue_;
    std::unique_ptr<FrameEvents> events_;
    std::unique_ptr<FrameSignals> signals_;
    std::unique_ptr<DynamicScene> scene_;
    IEntityManifoldFilter* contactFilter_ = nullptr;
};

} // namespace detrix

#undef DETRIX_ENTITY_OPERATIONS
