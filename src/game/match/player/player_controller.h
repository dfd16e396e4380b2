#pragma once

#include "core/values/either.h"
#include "game/character/character_view.h"
#include "game/components/items/weapon_item.h"
#include "game/match/player/cooldowns.h"
#include "game/match/player/local_player_data.h"
#include "game/match/player/viewport.h"
#include "progression/data/assets/game_config_sections.h"
#include "reactive/trackers/disposable_tracker.h"
#include "reactive/values/rx_ref.h"
#include "sim/data/match/match_values.h"
#include "sim/state/events/event_types.h"
#include "sim/values/game_mode.h"

namespace kestrum {
class Text;
}

namespace game {

class CameraShakeController;
class CharacterAbilityGhostAsset;
class CrosshairHitIndicator;
class GameConfigAsset;
class MobDataAsset;
class PooledParticlesController;
class RangedWeaponItem;
class WeaponCrosshair;
struct WeaponSounds;

/// What the player controller shows through the rest of the match view: floating numbers, the damage flash, the kill
/// feed, the killed-by screen, kill effects, soul particles, the heat display and the map's team objects. The game
/// controller implements it; each call does nothing by default.
class PlayerControllerHud {
public:
    virtual ~PlayerControllerHud() = default;

    /// A number that shows only while the local viewport shows `shownFor`.
    virtual void spawnForCharacter(std::uint32_t /*value*/, Vector2 /*position*/, IndicatorType /*type*/,
                                   const CharacterView& /*shownFor*/, EntityRefCharacter /*character*/) {}
    /// The damage flash of the local player.
    virtual void characterDamaged(const Character& /*character*/, float /*hp*/) {}
    /// Whether the local player's character is of `team`.
    virtual bool isMyTeam(Team /*team*/) const { return false; }

    struct KillMessage {
        std::string text;
        Handle<Sprite> leftImage, rightImage;
        /// Whether each border takes the colour of your team; none for no border.
        Option<bool> rightBorderOfYourTeam, leftBorderOfYourTeam;
    };
    virtual void addMessage(const KillMessage& /*message*/) {}

    enum class DeathSource { Suicide, Teammate, Enemy };
    struct KilledByUser {
        SkinData skinnedCharacter;
        Option<AssetRefRangedWeaponData> weapon;
        std::string userName;
        DeathSource deadFrom = DeathSource::Suicide;
        std::int32_t level = 0, score = 0;
        bool isBot = false;
    };
    /// For `seconds`, the respawn time.
    virtual void showKilledBy(const KilledByUser& /*killer*/, float /*seconds*/) {}
    virtual void showKilledByMob(Handle<MobDataAsset> /*mob*/, float /*seconds*/) {}

    virtual void onCurrentPlayerKill(const Frame& /*f*/, std::int32_t /*killsThisReincarnation*/,
                                     std::int32_t /*killsComboCounter*/, const DetrixCharacterInstance& /*killer*/,
                                     const DetrixCharacterInstance& /*victim*/, bool /*isCurrentPlayerVictim*/,
                                     bool /*victimIsTeammate*/) {}
    /// Souls that fly from `start` to `target` until `disposeWhen` holds.
    virtual void playSoulParticles(const CharacterAbilityGhostAsset& /*ghost*/, Vector3 /*start*/,
                                   Handle<Transform> /*target*/, std::int32_t /*count*/,
                                   std::function<bool()> /*disposeWhen*/) {}
    /// Of the HUD's inventory; none where the map hides the weapon UI.
    virtual Option<FillAndColor> heatFillAndColor(const Character& /*character*/) const { return None; }
    /// The map's objects that are coloured by the shown character's team, at every update that shows one.
    virtual void setYourTeam(Team /*team*/) {}
    virtual void gameModeUpdate(GameMode /*mode*/) {}
};

/// The players of one match and the views of their characters: it makes a view when a character spawns, follows the
/// local character with the camera, the vision cone and the crosshair, and turns the characters' events into what the
/// views and the HUD show.
class PlayerController {
public:
    struct VisionParameters {
        float groundY = 0, deploymentY = 0;
        /// A fraction of the view's height from the top.
        float cameraYPosition = 0.3f;
        QEL_RECORD(VisionParameters, groundY, deploymentY, cameraYPosition)
    };

    struct CrosshairData {
        std::shared_ptr<DetrixCharacterInstance> character;
        Handle<WeaponCrosshair> crosshair;
        CharacterView::CurrentRangedWeapon weapon;
        Handle<CrosshairHitIndicator> hitIndicator;
        QEL_RECORD(CrosshairData, character, crosshair, weapon, hitIndicator)
    };

    struct Dependencies {
        PooledParticlesController& pooledParticlesController;
        CameraShakeController& cameraShakeController;
        PlayerControllerHud& hud;
        Handle<GameConfigAsset> gameConfig;
        Handle<kestrum::Camera> mainCamera;
        bool isReplay = false;
    };

    /// Runs one view update at once; `viewport` is written only by it.
    PlayerController(const DetrixGame& game, LocalPlayerData& localPlayer, RxRef<Option<Viewport>> viewport,
                     VisionParameters visionParameters, Dependencies dependencies);
    PlayerController(const PlayerController&) = delete;
    ~PlayerController();
    /// Ends the subscriptions; destroys no view.
    void Dispose();

    RxVal<Option<Viewport>> viewport() const { return viewport_; }
    const std::vector<std::shared_ptr<RemotePlayerData>>& getRemotePlayers() const { return remotePlayers_; }
    const LocalPlayerData& localPlayer() const { return localPlayer_; }
    /// The crosshair of the shown character, whether or not it may show.
    RxVal<Option<CrosshairData>> crosshair() const { return crosshair_; }
    RxVal<bool> showCrosshair() const { return showCrosshair_; }

    /// Once a view update. `maybeLocalPlayerAssassinTarget` is what the local teleport would strike now.
    void update(const DetrixGame& game, EntityRefCharacter maybeLocalPlayerAssassinTarget);
    /// Whenever the remaining seconds change. Empty in the tutorial and below 0.
    static void updateTimeText(kestrum::Text& label, const Frame& f, std::int32_t secondsLeft, bool inOvertime,
                               std::string_view overtimeColorStr);
    static Option<Viewport> calculateVision(const LocalPlayerData& localPlayer, const Frame* f);
    static void updateVision(const LocalPlayerData& localPlayer, const Frame& f, const Option<Viewport>& viewport,
                             const VisionParameters& parameters);
    static Option<float> weaponCooldown(const Frame& f, const Character& c) {
        return PlayerCooldowns::weaponCooldown(f, c);
    }
    static Option<FillAndColor> reloadCooldown(const Frame& f, const Character& c) {
        return PlayerCooldowns::reloadCooldown(f, c);
    }

    // Lookups. Without a frame they use the running game's current one.
    PlayerData* findPlayerSpecific(QGuid id);
    PlayerData* findPlayerSpecific(EntityRefCharacter reference, const Frame* f = nullptr);
    /// True only when the player has a view, which goes to `instance`.
    bool findPlayer(EntityRefCharacter reference, PlayerData*& player, DetrixCharacterInstance*& instance,
                    const Frame* f = nullptr);
    /// True when the player has a view and its character lives in the current frame.
    bool findPlayerDtx(EntityRefCharacter reference, const Character*& character, DetrixCharacterInstance*& instance);
    bool isCurrentPlayer(QGuid id) const;
    static bool isCurrentPlayer(const Option<Viewport>& viewport, QGuid id);

    // The relay's aim of another player.
    void onEvent(std::uint8_t code, const Option<Bytes>& content, std::int32_t sender);

    // Simulation events.
    void onSpawn(const EventSpawnCharacter& event);
    void onDestroy(const EventDestroyCharacter& event);
    void onShot(EntityRefCharacter shooter) { rangedWeaponAction(shooter, RangedWeaponItem::WeaponAction::Shoot); }
    void onReloadWeapon(EntityRefCharacter shooter) {
        rangedWeaponAction(shooter, RangedWeaponItem::WeaponAction::Reload);
    }
    void onShootingEmptyClip(const EventShootingEmptyClip& event) {
        rangedWeaponAction(event.shooter, RangedWeaponItem::WeaponAction::EmptyClip);
    }
    void onSimpleCharacterEvent(const EventSimpleCharacterEvent& event);
    void onWeaponWait(const EventCharacterWeaponWait& event);
    void onCharacterDamage(const EventCharacterDamage& event);
    void onDamageIndicator(const EventDamageIndicator& event);
    void onCharacterHitInvincible(const EventCharacterHitInvincible& event);
    void onCharacterDeath(const EventCharacterDeath& event);
    void onAbilityFireWeapon(const EventCharacterAbilityFireWeapon& event);
    void onMeleeAttackHit(const EventCharacterMeleeAttackHit& event);
    void onCharacterHeal(const EventCharacterHeal& event);
    void onCharacterGainArmor(const EventCharacterGainArmor& event);
    void onAmmoPickup(const EventAmmoPickup& event);
    void onCharacterLand(const EventCharacterLand& event);
    void onCharacterEffect(const EventCharacterEffect& event);
    void onCharacterAbility(const EventCharacterAbility& event);
    /// After the pick-up sound.
    void itemTaken(EntityRefCharacter character, const ItemTypeData& itemType);

private:
    struct Scratch;

    const Frame* currentFrame() const;
    void updateNewPlayers(const Frame& f);
    void spawn(const Frame& f, EntityRefCharacter reference);
    void setPlayerControllableEntity(PlayerData& player, Option<PlayerControllableEntity> entity);
    const Character* spectatingCharacter(const Frame& f);
    bool spectating(const PlayerData& player) const;
    void updateEntity(Scratch& scratch, const PlayerData& player, bool onlyForYou, bool forYourTeam, bool isLocalPlayer,
                      Option<Vector2> aimVisualFeedbackPos);
    void updateInstance(DetrixCharacterInstance& instance, const Frame& f, const Character& c, const Character& you,
                        bool isLocalPlayer, Option<Vector2> aimVisualFeedbackPos, bool hasPotentialHostsInRange,
                        bool canUseGhostAbility, bool isBeingTargetedByNonLocalAssassins) const;
    void buildCrosshair();
    void placeCrosshair(const Frame& f);
    void rangedWeaponAction(EntityRefCharacter reference, RangedWeaponItem::WeaponAction action);
    void deathScreen(const Frame& f, const Character& killer, const Character& victim,
                     Option<AssetRefRangedWeaponData> weapon);
    void numberFor(EntityRefCharacter reference, std::uint32_t value, IndicatorType type,
                   void (CharacterView::*followUp)() const);
    std::string playerName(EntityRefCharacter reference) const;
    Handle<Sprite> characterIcon(const Frame& f, const Character& c) const;

    const DetrixGame* game_;
    LocalPlayerData& localPlayer_;
    RxRef<Option<Viewport>> viewport_;
    VisionParameters visionParameters_;
    Dependencies shared_;
    std::vector<std::shared_ptr<RemotePlayerData>> remotePlayers_;
    RxRef<std::shared_ptr<CharacterView>> lastClosestTargetForHost_;
    RxRef<EntityRefCharacter> lastBeingTargetedByLocalAssassinRx_{EntityRefCharacter::None};
    RxRef<bool> showCrosshair_{true};
    Handle<CrosshairHitIndicator> hitIndicator_;
    /// One crosshair for each template.
    std::vector<std::pair<Handle<WeaponCrosshair>, Handle<WeaponCrosshair>>> crosshairs_;
    RxVal<Option<CrosshairData>> crosshair_;
    RxVal<Option<CrosshairData>> shownCrosshair_;
    DisposableTracker tracker_;
};

} // namespace game
