#pragma once

#include "core/collections/dictionary.h"
#include "game/character/character_binding.h"
#include "game/components/items/weapon_item.h"
#include "progression/data/database/wrappers.h"
#include "reactive/trackers/disposable_tracker.h"
#include "reactive/values/rx_ref.h"
#include "sim/state/entities/character.h"
#include "sim/state/events/event_enums.h"

namespace detrix {
class DetrixGame;
struct SkinData;
} // namespace detrix

namespace kestrum {
class Collider2D;
class CullingGroup;
} // namespace kestrum

namespace game {

class CameraShakeController;
class CharacterAnimator;
class PooledParticlesController;

/// Shows one simulated character: `update` follows its state, and the reactions answer its events. Its component keeps
/// it alive; once the node has been destroyed, only `position` may still be asked.
class CharacterView {
public:
    /// What the views of a match share; all of it outlives their updates.
    struct Dependencies {
        const DetrixGame& game;
        PooledParticlesController& pooledParticlesController;
        CameraShakeController& cameraShakeController;
        Handle<GameConfigAsset> gameConfig;
        Handle<Camera> mainCamera;
        bool isReplay = false;
    };

    struct UpdateArgs {
        bool respawnedOrTeleported = false;
        bool isLocalPlayer = false;
        /// A direction.
        Option<Vector2> aimVisualFeedbackPos;
        bool playRespawnEffects = false;
        bool hasPotentialHostsInRange = false;
        bool canUseGhostAbility = false;
        bool isBeingTargetedByNonLocalAssassins = false;
    };

    struct CurrentRangedWeapon {
        /// Null for a weapon without a template.
        Handle<RangedWeaponItem> item;
        Handle<RangedWeaponDataAsset> asset;
        QEL_RECORD(CurrentRangedWeapon, item, asset)
    };

    /// `backing` is a fresh clone of the character's template.
    static std::shared_ptr<CharacterView> create(CharacterBinding& backing, const Frame& f, const Character& c,
                                                 const SkinData& skinData, const Dependencies& dependencies);
    CharacterView(const CharacterView&) = delete;
    ~CharacterView();

    /// The last known aim of a human player, from -1 to 1.
    float lastAimFromCorvex = 0;

    /// `you` is the character whose side decides who is friend and enemy.
    void update(const Frame& f, const Character& c, const Character& you, const UpdateArgs& args);
    void showUI(bool showPersonalUI, bool showTeamUI, bool showEveryone);
    void setNearestHost(bool active) const { backing_->ghostsNearestTargetIndicator->setActive(active); }
    void setTargetedByAssassin(bool active) const { backing_->assassinNearestTargetIndicator->setActive(active); }
    void destroy() const;

    /// Of the feet.
    Vector3 position() const;
    Vector3 centerPosition() const { return centerPosition_; }
    Vector2 gunRotationBase() const { return gunRotationBase_; }
    Vector2 indicatorTarget() const { return backing_->indicatorTarget->position().xy(); }
    Transform& transform() const { return backing_->transform(); }
    /// Where the body and the plate over it show, in world units (y up); none while neither does.
    Option<Rect> shownRect() const { return backing_->shownRect(); }
    /// The view's component, while the node lasts.
    const CharacterBinding* binding() const { return backing_.operator->(); }
    Vector3 transformPoint(Vector3 local) const { return transform().transformPoint(local); }
    Handle<Transform> crosshairLine() const { return backing_->crosshairLine; }

    const std::string& name() const { return name_; }
    /// Shown as it is written, tags included.
    void setName(std::string name);
    const std::string& sceneNodeName() const { return backing_->name(); }
    void setSceneNodeName(std::string name) const { backing_->setName(std::move(name)); }

    RxVal<Layer> layer() const { return layer_; }
    RxVal<WeaponAmmoStatus> weaponAmmoStatus() const { return weaponAmmoStatus_; }
    RxVal<CurrentRangedWeapon> lastWeapon() const { return lastWeapon_; }
    CurrentRangedWeapon lastRangedWeapon() const { return lastWeapon_.value(); }
    /// What is shown, in radians: a human's latest aim is fresher than the simulation's.
    FP weaponRotation(const Character& c, const Frame& f) const;

    /// Writes the scene's colliders within a unit of the character, and answers how many.
    static int overlapColliders(const Character& c, std::span<Handle<Collider2D>> cache);

    void simpleCharacterAction(const Character& c, CharacterAction action) const;
    void landed(float force) const;
    /// False once the timeout for damage over time has passed, which then starts anew: only that hit gets feedback.
    bool isDamageDOTTimeOuted();
    void damage(bool audioAndVisuals);
    void hitWhileInvincible(bool audioAndVisuals) const;
    void damagedByOtherPlayer(bool audioAndVisuals) const;
    void anotherCharacterHit(bool headshot, bool audioAndVisuals) const;
    void died(bool isCurrentPlayerVictim, bool diedHoldingHarvestTokens, bool isCurrentPlayerKiller) const;
    void anotherCharacterKilled() const;
    void anotherCharacterKilledTeammate() const;
    void killedYourself() const;
    void healed() const { play(backing_->heal); }
    void gainedArmor() const { play(backing_->gainArmor); }
    void itemTaken(const ItemTypeData& itemTypeData) const;
    void onEffect(CharacterEffectType type) const;
    void onAbility(const Character& c, bool started) const;
    void abilityFireWeapon(const RangedWeaponData& weaponData);
    void weaponWait(WaitType waitType, const WeaponData& cfg, const Character& c, const Technologies& techs) const;
    void meleeAttackHit() const { play(backing_->meleeHit); }
    void rangedWeaponAction(const Character& c, RangedWeaponItem::WeaponAction action);

private:
    friend class CharacterBinding;

    CharacterView(CharacterBinding& backing, const Frame& f, const Character& c, const Dependencies& dependencies);
    void createWeaponViews(const Character& c);
    void prepareParticlePools() const;
    void bindVisibility();
    void bindWeapon();
    void bindEffects();
    void applySkin(const SkinData& skinData) const;
    void startCulling();

    CurrentRangedWeapon weaponOf(const RangedWeaponData& data);
    Handle<RangedWeaponItem> weaponView(Handle<RangedWeaponItem> prototype);
    void checkForWeaponChange(const Character& c);
    void showWeapon();

    void updatePlacement(const Character& c, const UpdateArgs& args);
    void updateStatusParticles(const Frame& f, const Character& c, bool respawnedOrTeleported) const;
    void updateMovement(const Frame& f, const Character& c, FP rotation, bool isLocalPlayer);
    void updateAbility(const Frame& f, const Character& c, const Character& you, const UpdateArgs& args);
    void updateColors(const Frame& f, const Character& c, const Character& you) const;
    void updateWeapon(const Character& c);
    void updateScore(const Frame& f, const Character& c);
    void clearFireParticles() const;

    void play(Handle<GameplaySoundSimple> sound) const;
    void play(const components::Effects& effects) const { effects.play(0, position().xy()); }

    Handle<CharacterBinding> backing_;
    Dependencies shared_;
    Handle<CharacterDataAsset> characterDataAsset_;
    std::int32_t simulationRate_;
    /// Null outside Harvest.
    const GameConfig* harvestConfig_;
    Handle<CharacterAnimationsBinding> body_;
    std::unique_ptr<CharacterAnimator> animations_;
    Handle<CullingGroup> cullingGroup_;
    std::string name_;

    /// From template to clone.
    Dictionary<Handle<RangedWeaponItem>, Handle<RangedWeaponItem>> rangedWeapons_;
    const RangedWeaponData* heldData_ = nullptr;
    CurrentRangedWeapon held_;
    Handle<RangedWeaponItem> shownWeapon_;
    bool weaponWarmUpEffectsPlaying_ = false;

    RxRef<CurrentRangedWeapon> lastWeapon_;
    RxRef<WeaponAmmoStatus> weaponAmmoStatus_;
    RxRef<Layer> layer_;
    RxRef<bool> isAlive_, isInvincible_, hasGhostsInside_, isVisibleSimulation_, isVisibleCamera_, isDashing_;
    /// Null while none is active.
    RxRef<const CharacterAbility*> abilityActive_;

    Vector3 centerPosition_;
    Vector2 gunRotationBase_;
    float legOffset_ = 0;
    MovementType lastMovementType_ = MovementType::Still;
    /// Times of the scaled clock.
    float hitCooldown_ = 0, lastTimeDOTHappened_ = -math::infinity;
    Option<std::int32_t> lastScore_;
    bool uiOnlyForYou_ = false, uiForYourTeam_ = false, uiForEveryone_ = false;

    DisposableTracker tracker_;
};

} // namespace game
