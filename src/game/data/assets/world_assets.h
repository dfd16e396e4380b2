/*
 * Each class pairs one kind of simulation asset, named by its AssetOf argument, with the
 * templates, sounds and images that show it in a match; createWrapper uses that pairing to choose
 * the class for an object.
 */
#pragma once

#include "game/data/camera_shake_params.h"
#include "game/data/database/wrappers.h"
#include "game/data/deferred.h"
#include "game/data/view_fwd.h"

// The wrappers of what appears in a match: shots, impacts, items, mobs and thrown bodies.

namespace game {

class ProjectileAttackDataAsset final : public AssetOf<ProjectileAttackData> {
public:
    Deferred<WeaponProjectile> template_;
    QEL_FIELDS(template_)
};

// The view type is the same as for a flying projectile, so one dictionary of pools in
// ProjectilesController, keyed by template, can serve both.
class InstantRayAttackDataAsset final : public AssetOf<InstantRayAttackData> {
public:
    Deferred<WeaponProjectile> template_;
    QEL_FIELDS(template_)
};

// Its parts match what ProjectilesController::playImpactData takes: a sound, particles and an
// optional shake.
class ImpactDataAsset final : public AssetOf<ImpactData> {
public:
    Deferred<GameplaySoundSimple> hitSound;
    Deferred<ObjectHitParticles> template_;
    CameraShakeParamsOption cameraShakeParams;
    QEL_FIELDS(hitSound, template_, cameraShakeParams)
};

class ItemTypeDataAsset final : public AssetOf<ItemTypeData> {
public:
    Deferred<components::Item> template_;
    Handle<Sprite> sprite;
    /// May be empty.
    Deferred<GameplaySoundSimple> pickUpSound;
    QEL_FIELDS(template_, sprite, pickUpSound)
};

class MobDataAsset final : public AssetOf<MobData> {
public:
    Deferred<components::Mob> mobTemplate;
    QEL_FIELDS(mobTemplate)
};

class GameBodyReferenceAsset final : public AssetOf<GameBodyReference> {
public:
    Deferred<components::AnchorableBody> anchorableBody;
    QEL_FIELDS(anchorableBody)
};

} // namespace game
