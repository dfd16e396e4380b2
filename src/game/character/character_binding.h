#pragma once

#include "game/character/bars.h"
#include "game/character/objective_indicator.h"
#include "game/components/effects/effects.h"
#include "game/components/effects/scale_shaker.h"
#include "game/match/world/enabled_set.h"
#include "progression/data/view_fwd.h"
#include "sim/values/team.h"

namespace kestrum {
class Canvas;
class SkeletonAnimation;
class Text;
} // namespace kestrum

namespace game {

class CharacterView;

struct IceCube {
    Handle<ScaleShaker> shaker;
    Handle<SpriteRenderer> spriteRenderer;
    QEL_FIELDS(shaker, spriteRenderer)

    /// At each update of the view; while it shows, its shake moves on. The sprite keeps its own alpha.
    void apply(bool active, Color color) const;
    /// Only while it shows.
    void shake() const;
};

/// The root of a character's view in a match: everything that may show or sound around the body. `CharacterView` drives
/// it. Sounds may be null.
class CharacterBinding final : public SceneComponent, public CharacterBars {
public:
    using Init = CharacterView;
    using HealthStatus = game::HealthStatus;
    using ArmorStatus = game::ArmorStatus;
    using WeaponAmmoStatus = game::WeaponAmmoStatus;
    using BarGrades = game::BarGrades;
    using IceCube = game::IceCube;
    using Effects = components::Effects;

    struct Teams {
        /// The local player's.
        Team yourTeam{};
        Option<Team> team;
        QEL_RECORD(Teams, yourTeam, team)
    };

    struct CameraShakeCharacter {
        float landingForceThreshold = 0;
        CameraShakeParams landingParams, hitParams;
        QEL_FIELDS(landingForceThreshold, landingParams, hitParams)
    };

    /// The body's parent, mirrored for facing.
    Handle<Transform> transformToScale;
    Handle<Material> skeletonMaterial;
    Handle<Transform> indicatorTarget, crosshairLine;
    Handle<Canvas> canvas;
    std::vector<Handle<SceneNode>> uiOnlyForYou, uiForYourTeam, uiForEveryone, uiToHideInvisible;
    Handle<Text> nameText, scoreText;
    Handle<SceneNode> score;
    Handle<Image> devColdMeter, devFireMeter, devShockMeter;
    bool showDevBars = true;
    Handle<Transform> aimVisualFeedback;
    float aimVisualFeedbackDistnce = 0;
    Handle<SceneNode> laserPointerTeammate, laserPointerEnemy;
    CameraShakeCharacter cameraShakeParams;

    Handle<GameplaySoundSimple> jumpUp, airJump, wallJump, jumpDown, land, heal, gainArmor, damage, othersDied,
        anotherPlayerHit, runningStep, spawn, meleeHit;
    Handle<GameplaySoundContinuous> zipline;
    Handle<GameplaySound> killedYourself, killedTeammate, anotherPlayerKilled, youDied;

    Handle<ObjectHitParticles> particlesJump, particlesAirJump, particlesLand, particlesWallJump;
    Handle<ParticleSystem> particlesSpawn, particlesDeath, particlesHeal, particlesStartedMovingOnGroundTurnAround,
        particlesStartedMovingOnGroundFromStill, particlesStartedMovingInAir;
    /// Speeds.
    FP startedMovingTurnAroundThreshold, inAirUpAnimationThreshold;

    qel::lib::Duration spawnFadeInDuration, deathFadeOutDuration, invincibilityPeriod;
    Gradient deathTintOverTime, invincibilityPlayerColor;
    Effects invincibilityStart, invincibilityEnd, gotHitWhileInvincible;

    Color noTeamColor, yourTeamColor, yourTeamColorWeak, enemyTeamColor, enemyTeamColorWeak, targetColor;
    Handle<SpriteRenderer> teamGlow;
    /// The glow's shape by side, so that friend and enemy differ by more than hue; unset keeps the renderer's own.
    Handle<Sprite> teamGlowFriend, teamGlowEnemy;
    Handle<ObjectiveIndicatorBinding> bombingRunIndicator, enemyFlagIndicator, myFlagIndicator, targetIndicator;
    Handle<SceneNode> yourTeamFlag, enemyTeamFlag;
    Effects harvestCoinPickedUp, diedWhileHoldingHarvestTokens;

    Handle<ParticleSystem> particlesColdEmission, particlesColdSimple, particlesFrozen, particlesDefrost,
        particlesTurnIntoIceCube;
    FRange coldEmissionRate;
    IceCube iceCube;
    Handle<GameplaySoundSimple> soundFreezeIntoIceCube, soundDefrost, soundColdHit;

    Color shockColorStart, shockColorEnd;
    /// Seconds.
    float shockColorPeriod = 1;
    Handle<ParticleSystem> particlesShockShort, particlesShockLong;
    Handle<GameplaySoundSimple> soundShockLong, soundShockShort;

    Handle<ParticleSystem> particlesFireSmall, particlesFireBig;
    Handle<GameplaySoundSimple> soundFireHit;
    Effects fireExtinguishEffect, fireLizardHeal, fireLizardDamage;

    /// These show a radius of 1 and are scaled to the ability's.
    Handle<Transform> iceBlockRadiusTr, ghostAbilityRadiusTr, ghostMeleeRadiusTr, bManAbilityRadiusTr;
    Handle<SpriteRenderer> iceBlockRadiusSprite;
    IceCube iceBlock;
    Effects iceBlockExplosion, iceBlockBreakPreviousIce;
    Color iceBlockEnemyColor, iceBlockFriendlyColor;
    float ghostFadeOutDistance = 2;
    Handle<SceneNode> ghostRadiusInRange, ghostRadiusNotInRange, ghostsNearestTargetIndicator;
    Effects healedByGhost, ghostsInsideStart, ghostsInsideEnd, ghostMelee;
    Handle<ParticleSystem> bManAbilityParticles;
    Handle<SceneNode> assassinNearestTargetIndicator, assassinBeingTargetedIndicator;
    Effects dashHit, dashStart, dashEnd;

    QEL_DERIVED_FIELDS(CharacterBars, transformToScale, skeletonMaterial, indicatorTarget, crosshairLine, canvas,
                       uiOnlyForYou, uiForYourTeam, uiForEveryone, uiToHideInvisible, nameText, scoreText, score,
                       devColdMeter, devFireMeter, devShockMeter, showDevBars, aimVisualFeedback,
                       aimVisualFeedbackDistnce, laserPointerTeammate, laserPointerEnemy, cameraShakeParams, jumpUp,
                       airJump, wallJump, jumpDown, land, heal, gainArmor, damage, othersDied, anotherPlayerHit,
                       runningStep, spawn, meleeHit, zipline, killedYourself, killedTeammate, anotherPlayerKilled,
                       youDied, particlesJump, particlesAirJump, particlesLand, particlesWallJump, particlesSpawn,
                       particlesDeath, particlesHeal, particlesStartedMovingOnGroundTurnAround,
                       particlesStartedMovingOnGroundFromStill, particlesStartedMovingInAir,
                       startedMovingTurnAroundThreshold, inAirUpAnimationThreshold, spawnFadeInDuration,
                       deathFadeOutDuration, invincibilityPeriod, deathTintOverTime, invincibilityPlayerColor,
                       invincibilityStart, invincibilityEnd, gotHitWhileInvincible, noTeamColor, yourTeamColor,
                       yourTeamColorWeak, enemyTeamColor, enemyTeamColorWeak, targetColor, teamGlow, teamGlowFriend,
                       teamGlowEnemy, bombingRunIndicator, enemyFlagIndicator, myFlagIndicator, targetIndicator,
                       yourTeamFlag, enemyTeamFlag, harvestCoinPickedUp, diedWhileHoldingHarvestTokens,
                       particlesColdEmission, particlesColdSimple, particlesFrozen, particlesDefrost,
                       particlesTurnIntoIceCube, coldEmissionRate, iceCube, soundFreezeIntoIceCube, soundDefrost,
                       soundColdHit, shockColorStart, shockColorEnd, shockColorPeriod, particlesShockShort,
                       particlesShockLong, soundShockLong, soundShockShort, particlesFireSmall, particlesFireBig,
                       soundFireHit, fireExtinguishEffect, fireLizardHeal, fireLizardDamage, iceBlockRadiusTr,
                       ghostAbilityRadiusTr, ghostMeleeRadiusTr, bManAbilityRadiusTr, iceBlockRadiusSprite, iceBlock,
                       iceBlockExplosion, iceBlockBreakPreviousIce, iceBlockEnemyColor, iceBlockFriendlyColor,
                       ghostFadeOutDistance, ghostRadiusInRange, ghostRadiusNotInRange, ghostsNearestTargetIndicator,
                       healedByGhost, ghostsInsideStart, ghostsInsideEnd, ghostMelee, bManAbilityParticles,
                       assassinNearestTargetIndicator, assassinBeingTargetedIndicator, dashHit, dashStart, dashEnd)

    Color teamColor(const Option<Teams>& teams) const;

    /// The enabled views, oldest first.
    static EnabledSet<CharacterBinding>& instances();
    /// Where the body and the plate over it show, in world units (y up); none while neither does.
    Option<Rect> shownRect();
    /// Where the body shows, in world units (y up); none while it does not.
    Option<Rect> shownBody();
    /// Makes `shownBody` look for the skeletons under the view again: the view calls it once it has put a body or a
    /// weapon under it. A skeleton found before and since destroyed is looked for again on its own.
    void bodiesChanged() { bodies_ = None; }
    /// Where the plate (the name over the bars) stands over the character when it covers no other, in its canvas's
    /// units.
    Vector2 plateHome() const { return plateHome_; }

private:
    friend class CharacterView;
    void awake() override;
    void onEnable() override { instances().add(this); }
    void onDisable() override { instances().remove(this); }
    /// Once a frame, for every view, once each has followed its character.
    void lateUpdate() override;
    void onDestroy() override;

    void onTransformChildrenChanged() override { bodiesChanged(); }

    std::shared_ptr<CharacterView> view_;
    Vector2 plateHome_;
    /// The skeletons under the view, on or off, as last looked for: searching the view's nodes each frame cost the
    /// camera a tenth of the frame.
    Option<std::vector<Handle<SkeletonAnimation>>> bodies_;
};

void registerCharacterTypes();

} // namespace game
