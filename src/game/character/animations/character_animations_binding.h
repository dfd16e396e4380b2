#pragma once

#include "core/values/rng.h"
#include "game/character/animations/skin_items.h"
#include "game/character/animations/weapon_animations.h"
#include "game/components/effects/effects.h"
#include "platform/engine/skeleton/skeleton_animation.h"

namespace game {

class CharacterAnimator;

/// A character's body, for matches and menus alike: its skeleton, the names of its animations and bones, the looks of
/// its ability and what it can wear.
class CharacterAnimationsBinding final : public SceneComponent {
public:
    using Init = CharacterAnimator;
    using Item = SkinItem;
    using CharacterAnimationConfig = game::CharacterAnimationConfig;

    enum class State { Idle, InAirUp, InAirDown, Run, Hanging, ZipLine, Dead, Frozen, WallSlide };
    QEL_NESTED_ENUM_NAMES(State, Idle, InAirUp, InAirDown, Run, Hanging, ZipLine, Dead, Frozen, WallSlide)

    static constexpr int TRACK_RUNNING = 0, TRACK_SHOOTING = 1, TRACK_INVENTORY_SLOT_USE = 2, TRACK_FACE = 3;

    Handle<Transform> feetPosition, centerPosition, armsTransform, weaponSlot;
    Handle<SkeletonAnimation> animation;

    std::string idle, inAirUp, inAirDown, run, hanging, zipLine, death, wallSlide;
    /// The poses in which the menus show an item of that type.
    std::string skinItemLegs, skinItemHands;
    /// Empty for none.
    std::string maybeFace, maybeDefaultAnimation;
    bool useFaceAnimForSnapshot = false;
    float runTimeScale = 1;
    /// Seconds.
    float defaultMixDuration = 0.05f;

    Option<FireWeaponAbilityAnimation> maybeFireWeaponAbility;
    WeaponAnimations melee, ranged;
    std::vector<WeaponAnimationsOverride> weaponAnimationsOverride;
    Animation rangedReload;
    std::vector<RangedWeaponReloadAnimationOverride> rangedReloadOverride;

    std::string stepEvent;
    /// Bones. The leg offset moves a leg along its parent's x axis.
    std::string leg1, leg2, arms;
    float legOffsetForTesting = 0;

    std::vector<Handle<SceneNode>> disableWhenDead;
    /// Played on the simulation's events.
    components::Effects abilityStartEvent, abilityEndEvent;
    /// Played when the shown state changes.
    components::Effects abilityStart, abilityEnd;
    Handle<GameplaySoundContinuous> abilityActiveContinuousSound;

    /// What the guids of its items follow from, so that characters may share one list.
    std::string wardrobe;
    std::vector<Item> items;

    QEL_FIELDS(feetPosition, centerPosition, armsTransform, weaponSlot, animation, idle, inAirUp, inAirDown, run,
               hanging, zipLine, death, wallSlide, skinItemLegs, skinItemHands, maybeFace, maybeDefaultAnimation,
               useFaceAnimForSnapshot, runTimeScale, defaultMixDuration, maybeFireWeaponAbility, melee, ranged,
               weaponAnimationsOverride, rangedReload, rangedReloadOverride, stepEvent, leg1, leg2, arms,
               legOffsetForTesting, disableWhenDead, abilityStartEvent, abilityEndEvent, abilityStart, abilityEnd,
               abilityActiveContinuousSound, wardrobe, items)

    Option<std::string> idleAnimationName() const;
    Option<std::string> faceAnimationOpt() const;
    const std::string& animationFor(State state) const;
    const WeaponAnimations& animationsFor(const WeaponData& weapon) const;

    /// Null for an unknown guid.
    const Item* findItem(QGuid guid) const;
    /// Unknown guids are logged and skipped.
    std::vector<Item> qGuidsToItems(std::span<const QGuid> itemQGuids) const;
    void setSkin(std::span<const QGuid> skinItems) const { setSkin(skinItems, *animation, *this); }
    static void setSkin(std::span<const QGuid> skinItems, SkeletonComponent& skeleton,
                        const CharacterAnimationsBinding& animations);

    /// One item of each type. With a count, that many are not the default, as far as there are any.
    std::vector<Item> randomItems(Option<std::uint8_t> numOfNonDefaultItems, bool includeExclusiveItems, Rng rng) const;
    std::vector<QGuid> randomItemGUIDs(Option<std::uint8_t> numOfNonDefaultItems, bool includeExclusiveItems,
                                       Rng rng) const;
    std::vector<QGuid> defaultItems() const;

    void afterRead();
    std::vector<std::string> onObjectValidate() const;
};

/// A new body of `character` below `parent`, with its feet or its centre on the parent's origin.
Handle<CharacterAnimationsBinding> instantiateVisuals(const CharacterDataAsset& character, Transform& parent,
                                                      float scale, bool pivotAtFeet);
/// One item of each type that `character` can wear; see `CharacterAnimationsBinding::randomItems`.
std::vector<SkinItem> randomSkinItems(const CharacterDataAsset& character, Option<std::uint8_t> numOfNonDefaultItems,
                                      bool includeExclusiveItems, Rng rng);
/// The items of a bot, drawn from its id: three that are not defaults, none exclusive, so that bots of one character
/// look apart from each other and from a player in the defaults, and a bot alike at every spawn and on every peer.
std::vector<QGuid> botSkinItems(const CharacterDataAsset& character, QGuid bot);

/// Holds a bone at the height of its node.
class CharacterLegBinding final : public BoneBinding {
public:
    Handle<CharacterAnimationsBinding> animations;
    QEL_DERIVED_FIELDS(BoneBinding, animations)

    void constrain(Bone& leg) override { leg.position.y = transform().localPosition().y; }
};

} // namespace game
