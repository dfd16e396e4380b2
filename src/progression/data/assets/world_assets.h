#pragma once

#include "progression/data/camera_shake_params.h"
#include "progression/data/database/wrappers.h"
#include "progression/data/deferred.h"
#include "progression/data/view_fwd.h"
#include "sim/data/assets/randomness_tables.h"

// The wrappers of what appears in a match: shots, impacts, items, mobs and thrown bodies.

namespace game {

class ProjectileAttackDataAsset final : public AssetOf<ProjectileAttackData, RangedAttackDataAsset> {
public:
    Deferred<WeaponProjectile> template_;
    QEL_FIELDS(template_)
};

class InstantRayAttackDataAsset final : public AssetOf<InstantRayAttackData, RangedAttackDataAsset> {
public:
    Deferred<WeaponProjectile> template_;
    QEL_FIELDS(template_)
};

/// The family of impacts.
class ImpactDataAsset : public AssetOf<ImpactData> {
public:
    Deferred<GameplaySoundSimple> hitSound;
    Deferred<ObjectHitParticles> template_;
    CameraShakeParamsOption cameraShakeParams;
    QEL_FIELDS(hitSound, template_, cameraShakeParams)
};

/// The family of item types.
class ItemTypeDataAsset : public AssetOf<ItemTypeData> {
public:
    Deferred<components::Item> template_;
    Handle<Sprite> sprite;
    /// May be empty.
    Deferred<GameplaySoundSimple> pickUpSound;
    QEL_FIELDS(template_, sprite, pickUpSound)
};

/// The family of mobs.
class MobDataAsset : public AssetOf<MobData> {
public:
    Deferred<components::Mob> mobTemplate;
    QEL_FIELDS(mobTemplate)
};

/// The family of chance and weight tables.
class RandomnessTableAsset : public AssetOf<RandomnessTable> {
public:
    const RandomnessTable& table() const { return Settings(); }
};

class GameBodyReferenceAsset final : public AssetOf<GameBodyReference> {
public:
    Deferred<components::AnchorableBody> anchorableBody;
    QEL_FIELDS(anchorableBody)
};

} // namespace game
