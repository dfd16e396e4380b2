#pragma once

#include "game/character/animations/character_animations_binding.h"
#include "platform/engine/skeleton/skeleton_graphic.h"

namespace game {

/// A still picture of a dressed character that fits an icon, with some of its items in focus.
class SkinItemDisplay final : public SceneComponent {
public:
    Handle<SkeletonGraphic> skeletonGraphic;
    Vector2 iconSize{100, 100};
    /// `setSkin` frames the item instead of the whole character.
    bool zoomToItem = true;
    bool setInitialAnimation = true;
    /// `setSkinFull` frames the character as it is before dressing, so alike for every skin.
    bool centerFirstThenSetSkin = true;
    /// What white and what black become on the parts that are not in focus.
    Color c1 = Color::white, c2 = Color::black;
    QEL_FIELDS(skeletonGraphic, iconSize, zoomToItem, setInitialAnimation, centerFirstThenSetSkin, c1, c2)

    void setSkin(const CharacterAnimationsBinding& binding, QGuid itemGuid, std::span<const QGuid> currentItems) const;
    void setSkinFull(const CharacterAnimationsBinding& binding, std::span<const SkinItem> currentItems,
                     std::span<const SkinItem> highlightedItems) const;

    void clearSkeleton(bool tintBlack) const;
    void maybeSetAnimations(const CharacterAnimationsBinding& binding) const;
    void centerAndScale(const CharacterAnimationsBinding& binding) const;

private:
    void load(const CharacterAnimationsBinding& binding) const;
    void wear(std::vector<SkinItem> items, std::span<const SkinItem> inFocus) const;
};

} // namespace game
