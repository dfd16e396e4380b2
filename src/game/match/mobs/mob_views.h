#pragma once

#include "game/character/bars.h"
#include "game/character/character_binding.h"
#include "game/components/effects/effects.h"
#include "game/components/items/weapon_item.h"
#include "game/components/projectiles/projectile_visuals.h"
#include "game/match/world/baked_entities.h"
#include "platform/engine/text/text.h"
#include "progression/data/assets/game_config_sections.h"
#include "reactive/values/rx_ref.h"
#include "sim/state/entities/mob.h"
#include "sim/state/entities/turret.h"
#include "sim/state/events/event_types.h"

namespace detrix {
class DetrixGame;
}

// The views of simulated mobs and turrets.

namespace game {

/// The weapon that a mob or turret view holds, and the laser that shows its aim.
struct MobWeaponView {
    Handle<RangedWeaponItem> weapon;
    /// One unit long along x; may be null.
    Handle<Transform> laserPointer;
    QEL_FIELDS(required(weapon), laserPointer)
};

namespace components {

/// The pooled view of one mob.
class Mob final : public SceneComponent {
public:
    Handle<ObjectHitParticles> deathParticles;
    Handle<SpriteRenderer> spriteRenderer;
    /// Flipped by facing.
    Handle<Transform> visuals;
    /// Of the health bar.
    Handle<Transform> canvas;
    Option<MobWeaponView> maybeWeapon;
    /// Shown only in the editor.
    Handle<Text> devText;
    Effects spawn, jump, dash, melee, turnIntoIce, defrost, coldHit, shockLong, shockShort, fireHit,
        fireExtinguishEffect, healed;
    /// May be null.
    Handle<GameplaySoundSimple> death;
    Handle<ParticleSystem> speedBoostParticles, particlesFireSmall, particlesFireBig;
    Handle<Image> hpFill;
    BarGrades healthBarGrades;
    IceCube iceCube;
    Handle<SceneNode> assassinBeingTargetedIndicator;
    Color shockColorStart = Color::white, shockColorEnd = Color::white;
    /// Seconds for one cycle of the shock tint.
    float shockColorPeriod = 0.2f;
    QEL_FIELDS(deathParticles, required(spriteRenderer), required(visuals), canvas, maybeWeapon,
               storedAs(devText, "_devText"), storedAs(spawn, "_spawn"), storedAs(jump, "_jump"),
               storedAs(dash, "_dash"), storedAs(melee, "_melee"), storedAs(turnIntoIce, "_turnIntoIce"),
               storedAs(defrost, "_defrost"), storedAs(coldHit, "_coldHit"), storedAs(shockLong, "_shockLong"),
               storedAs(shockShort, "_shockShort"), storedAs(fireHit, "_fireHit"),
               storedAs(fireExtinguishEffect, "_fireExtinguishEffect"), storedAs(healed, "_healed"), death,
               storedAs(speedBoostParticles, "_speedBoostParticles"),
               storedAs(particlesFireSmall, "_particlesFireSmall"), storedAs(particlesFireBig, "_particlesFireBig"),
               storedAs(hpFill, "_hpFill"), storedAs(healthBarGrades, "_healthBarGrades"), iceCube,
               storedAs(assassinBeingTargetedIndicator, "_assassinBeingTargetedIndicator"),
               storedAs(shockColorStart, "_shockColorStart"), storedAs(shockColorEnd, "_shockColorEnd"),
               storedAs(shockColorPeriod, "_shockColorPeriod"))

    using CharactersData = GameConfigSections::CharactersData;

    /// Resets what a previous mob left, then updates.
    void init(const Frame& frame, const detrix::Mob& mob, const CharactersData& charactersData);
    /// Copies the mob's place, facing, health, aim and status onto the view.
    void update(const Frame& frame, const detrix::Mob& mob, const CharactersData& charactersData);
    /// Throws `ArgumentOutOfRangeException` for a type outside the table.
    void effect(const EventMobEffect& event, const CharactersData& charactersData);
    void damaged(const EventMobDamaged& event, const CharactersData& charactersData);
    void shot() const;
    void setAssassinBeingTargetedIndicator(bool shown) const;
    void clearFireParticles() const;

    RxVal<HealthStatus> healthStatus() const { return healthStatus_; }
    /// Engine game time until which the hit tint shows.
    float hitCooldown() const { return hitCooldown_; }

    /// The weapon's angle in degrees for a mob at `barrel` aiming at `end`; the horizontal distance has no sign.
    static float weaponAngle(FPVector2 barrel, FPVector2 end);
    /// The reach of the weapon's first shot: that of a projectile or a ray, else 25.
    static FP weaponRange(const RangedWeaponData& weapon);
    /// The hit tint, the long shock's, the cold's, else white.
    Color spriteColor(const Frame& frame, const detrix::Mob& mob, const CharactersData& charactersData) const;

private:
    void awake() override;

    RxRef<HealthStatus> healthStatus_{HealthStatus{}};
    Handle<Transform> tr_;
    float hitCooldown_ = 0;
};

/// The view of a turret, placed on the map or on a body's view.
class Turret final : public BakedDetrixObject {
public:
    /// The `bakedInstanceId` of a view that sits on a body built during the match.
    static constexpr std::int32_t DYNAMIC_BODY = -1;

    Handle<RangedWeaponItem> weapon;
    Effects whenFriendly, whenHostile;
    Handle<Image> hpFill;
    BarGrades healthBarGrades;
    QEL_DERIVED_FIELDS(BakedDetrixObject, storedAs(weapon, "_weapon"), storedAs(whenFriendly, "_whenFriendly"),
                       storedAs(whenHostile, "_whenHostile"), storedAs(hpFill, "_hpFill"),
                       storedAs(healthBarGrades, "_healthBarGrades"))

    static EnabledSet<Turret>& active();
    /// `update` on every enabled view.
    static void updateAll(const Frame& frame, const Character& viewerCharacter);
    /// The first enabled view of the turret plays its weapon's action.
    static void onShot(EntityRefTurret turret);
    static void onReload(EntityRefTurret turret);

    void update(const Frame& frame, const Character& viewerCharacter);
    EntityRefTurret entityRef() const { return entityRef_; }
    RxVal<bool> isHostile() const { return isHostile_; }
    RxVal<HealthStatus> healthStatus() const { return healthStatus_; }

private:
    void awake() override;
    void onEnable() override { active().add(this); }
    void onDisable() override { active().remove(this); }
    EntityRefTurret find(const Frame& frame) const;
    void act(RangedWeaponItem::WeaponAction action) const;

    EntityRefTurret entityRef_ = EntityRefTurret::None;
    RxRef<bool> isHostile_{true};
    RxRef<HealthStatus> healthStatus_{HealthStatus{}};
    Handle<Transform> t_;
};

} // namespace components

/// The typed template of a mob's view.
using MobTemplate = Handle<components::Mob>;

} // namespace game
