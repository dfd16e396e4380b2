/*
 * Declares engine, view and component classes by name alone, so that data headers can refer to
 * them, as in `Deferred<CharacterCamera>`, without including their definitions. Code that loads or
 * dereferences one needs the full type.
 */
#pragma once

#include "progression/base.h"

// What the data assets refer to without knowing it.

namespace kestrum {
class Image;
class Material;
class ParticleSystem;
class SceneNode;
class Sprite;
class TextGradient;
class Transform;
} // namespace kestrum

namespace game {

class CharacterAnimationsBinding;
class CharacterBinding;
class CharacterCamera;
class CrosshairHitIndicator;
class GameController;
class GameplaySound;
class GameplaySoundSimple;
class Indicator;
class ItemOnScene;
class LocalInputSO;
class MeleeWeaponItem;
class MovingParticles;
class ObjectHitParticles;
class OptimizedProjectileVisuals;
class RangedWeaponItem;
class RenderBackgroundToTexture;
class TechnologyIcon;
class VisionBinding;
class WeaponCrosshair;
class WeaponProjectile;

namespace components {
// The nested namespace is part of the name, so these are reached as `components::Item` and the
// like.
class AnchorableBody;
class Item;
class Mob;
} // namespace components

} // namespace game
