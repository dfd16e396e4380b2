#pragma once

#include "game/character/animations/character_animations_binding.h"

namespace game {

/// Shows one character in the menus. Inside a canvas it needs `EmbeddedRenderers` at or above it.
class CharacterDisplay final : public SceneComponent {
public:
    struct AppearAnimation {
        Handle<ParticleSystem> particles;
        qel::lib::Duration showCharacterAfter;
        Handle<GameplaySound> spawnSound;
        QEL_FIELDS(particles, showCharacterAfter, spawnSound)

        /// Seconds.
        float length() const { return particles ? particles->duration : 0; }
        /// Ends when the character is due. `hidden`, unless null, is switched off until then.
        Routine play(bool unscaledTime, Handle<SceneNode> hidden = nullptr) const;
    };

    struct Shown {
        Handle<CharacterDataAsset> asset;
        Handle<CharacterAnimationsBinding> view;
    };

    Handle<Transform> characterParent;
    float characterScale = 10;
    /// Its feet stand on the parent's origin, instead of its centre.
    bool pivotAtFeet = false;
    bool animate = true;
    SortingLayer sortingLayer;
    int sortingOrder = 0;
    Option<AppearAnimation> spawnAnimation;
    QEL_FIELDS(characterParent, characterScale, pivotAtFeet, animate, sortingLayer, sortingOrder, spawnAnimation)

    const Option<Shown>& currentChar() const { return currentChar_; }
    /// The weapon in the character's hands, or null.
    Handle<SceneNode> activeWeapon() const { return activeWeapon_; }

    /// The same character again keeps its view. `maybeWeapon` may be null.
    void setCharacter(Handle<CharacterDataAsset> character, std::span<const QGuid> items,
                      Handle<RangedWeaponDataAsset> maybeWeapon, bool addDefaultItems, Option<Color> color = None);
    /// Does nothing until the caller runs it.
    Routine setCharacterWithSpawnAnimation(Handle<CharacterDataAsset> character, std::vector<QGuid> items,
                                           Handle<RangedWeaponDataAsset> maybeWeapon, bool addDefaultItems,
                                           bool unscaledTime);
    void clear();

private:
    Handle<CharacterAnimationsBinding> createView(const CharacterDataAsset& character);
    void giveWeapon(const CharacterAnimationsBinding& view, const RangedWeaponDataAsset& weapon, Color tint);
    void clearWeapon();

    Option<Shown> currentChar_;
    Handle<SceneNode> activeWeapon_;
};

} // namespace game
