/*
 * Dresses one skeleton graphic, freezes it in a pose, and scales and moves it to fit an icon. Both
 * entry points clear the graphic, load the character's skeleton, then dress and frame it; they
 * differ in whether the framing measures the skeleton before or after the full outfit is on. All
 * state lives in the shared graphic, so each picture replaces the one before.
 */
#include "game/character/display/skin_item_display.h"

#include "platform/engine/ui/layout/rect_transform.h"
#include "reactive/log/log.h"

namespace game {

void SkinItemDisplay::setSkin(const CharacterAnimationsBinding& binding, QGuid itemGuid,
                              std::span<const QGuid> currentItems) const {
    clearSkeleton(true);
    const SkinItem* item = binding.findItem(itemGuid);
    // The graphic has been cleared by now, so an unknown item leaves no old picture behind.
    if (!item) return vrk::Log::d().error(format("could not find item {0} on character {1}", itemGuid, binding.name()));

    // Chosen before load, which skips the idle pose when a starting animation is set.
    if (zoomToItem && item->type == SkinItemType::Legs) skeletonGraphic->startingAnimation = binding.skinItemLegs;
    if (zoomToItem && item->type == SkinItemType::Hands) skeletonGraphic->startingAnimation = binding.skinItemHands;
    load(binding);
    const std::span inFocus(item, 1);
    if (zoomToItem) {
        dress(skeletonGraphic->skeleton(), inFocus);
        const bool showsNothing = skeletonGraphic->skeleton().bounds().width == 0;
        // Gives the framing something to measure when the item alone draws nothing.
        if (showsNothing) dress(skeletonGraphic->skeleton(), binding.qGuidsToItems(binding.defaultItems()));
        centerAndScale(binding);
        // Hands are shown without the rest of the outfit; other items get it below, within the
        // frame just measured.
        if (item->type == SkinItemType::Hands) return;
    }
    wear(binding.qGuidsToItems(currentItems), inFocus);
    if (!zoomToItem) centerAndScale(binding);
}

void SkinItemDisplay::setSkinFull(const CharacterAnimationsBinding& binding, std::span<const SkinItem> currentItems,
                                  std::span<const SkinItem> highlightedItems) const {
    clearSkeleton(false);
    load(binding);
    if (centerFirstThenSetSkin) centerAndScale(binding);
    wear({currentItems.begin(), currentItems.end()}, highlightedItems);
    if (!centerFirstThenSetSkin) centerAndScale(binding);
}

void SkinItemDisplay::clearSkeleton(bool tintBlack) const {
    skeletonGraphic->tintBlack = tintBlack;
    skeletonGraphic->clear();
    skeletonGraphic->rebuild();
    skeletonGraphic->startingAnimation.clear();
}

void SkinItemDisplay::load(const CharacterAnimationsBinding& binding) const {
    skeletonGraphic->skeletonData = binding.animation->skeletonData;
    skeletonGraphic->initialize();
    maybeSetAnimations(binding);
}

void SkinItemDisplay::maybeSetAnimations(const CharacterAnimationsBinding& binding) const {
    const auto hold = [&](int track, const Option<std::string>& animation) {
        if (!animation) return;
        skeletonGraphic->state().setAnimation(track, animation.get(), false);
        // Advancing by 0 applies the first frame, which the time scale of 0 then holds.
        skeletonGraphic->advance(0);
        skeletonGraphic->timeScale = 0;
    };
    if (binding.useFaceAnimForSnapshot) hold(1, binding.faceAnimationOpt());
    // An item's own pose is on the same track.
    if (setInitialAnimation && skeletonGraphic->startingAnimation.empty()) hold(0, binding.idleAnimationName());
}

// With nothing in focus no slot is recoloured. The items in focus are added to the outfit, so they
// show even if it lacks them.
void SkinItemDisplay::wear(std::vector<SkinItem> items, std::span<const SkinItem> inFocus) const {
    for (auto& slot : skeletonGraphic->skeleton().slots()) {
        const auto owns = [&](const SkinItem& item) { return SkinItemType_::ownsSlot(item.type, slot.name); };
        if (inFocus.empty() || std::any_of(inFocus.begin(), inFocus.end(), owns)) continue;
        slot.color = c1;
        slot.darkColor = c2;
    }
    items.insert(items.end(), inFocus.begin(), inFocus.end());
    dress(skeletonGraphic->skeleton(), items);
}

void SkinItemDisplay::centerAndScale(const CharacterAnimationsBinding& binding) const {
    auto& graphic = *skeletonGraphic;
    graphic.advance(0);
    graphic.rebuild();
    const Rect bounds = graphic.meshBounds();
    // An empty mesh would divide by zero below; the graphic keeps its former scale and place.
    if (bounds.width == 0 || bounds.height == 0) return;
    const float scale = std::min(iconSize.x / bounds.width, iconSize.y / bounds.height);
    // An item that lies wholly or mostly beside the feet, such as a backpack, would leave the icon.
    const float halfWidth = iconSize.x / scale / 2;
    // Keeps the feet in the middle as far as the mesh allows. For an icon of 100 by 100 and a mesh
    // 200 wide and 400 high, scale is 0.25 and halfWidth 200; a mesh from x 100 to 300 with feet
    // at 0 gives x = 100, so the icon spans -100 to 300.
    const float x = math::clamp(binding.feetPosition->localPosition().x * graphic.referencePixelsPerUnit(),
                                bounds.xMax() - halfWidth, bounds.x + halfWidth);
    graphic.transform().setLocalScale(Vector3::one * scale);
    graphic.rectTransform().setAnchoredPosition(Vector2(x, bounds.center().y) * -scale);
}

} // namespace game
