/*
 * Switches the looks of small menu controls and writes player names into labels. Press feedback is
 * the part with a memory: pointer down saves the scale and tints and changes them, and release,
 * reached from pointer up or from disabling, puts them back once. Player texts go through
 * RichText::literal before they reach a label.
 */
#include "menus/widgets/small_widgets.h"

#include "game/screens/rewards/progress_bars.h"
#include "platform/engine/text/rich_text.h"
#include "platform/engine/ui/graphics/canvas_group.h"

namespace menus {

void RedDotNotification::setState(State state) {
    node().setActive(state != State::Hidden);
    exclamationMark->node().setActive(state == State::ShowExcMark);
    ap->node().setActive(state == State::ShowAP);
}

void PressFeedback::handlePointerDown(PointerEventData& event) {
    // A repeated press is ignored while one is held; otherwise the shrunken scale would be saved
    // and later restored as the normal one.
    if (pressed_ || event.button != PointerButton::Primary || !CanvasGroup::allowsInteraction(rectTransform())) return;
    pressed_ = true;
    auto& transform = rectTransform();
    scaleBefore = transform.localScale();
    transform.setLocalScale({scaleBefore.x * pressedScale, scaleBefore.y * pressedScale, scaleBefore.z});
    tintsBefore.clear();
    // Inactive children are included, so a look that is switched on during the press is already
    // tinted.
    for (const auto& graphic : getComponentsInChildren<Graphic>(true)) {
        tintsBefore.emplace_back(graphic, graphic->tint());
        graphic->setTint(graphic->tint() * pressedTint);
    }
}

void PressFeedback::handlePointerUp(PointerEventData& event) {
    if (event.button == PointerButton::Primary) release();
}

void PressFeedback::release() {
    // Pointer up and disabling can both come for one press; the exchange lets only the first
    // restore anything.
    if (!std::exchange(pressed_, false)) return;
    rectTransform().setLocalScale(scaleBefore);
    // A graphic destroyed meanwhile is left out.
    for (const auto& [graphic, tint] : tintsBefore)
        if (graphic.get()) graphic->setTint(tint);
    tintsBefore.clear();
}

void UserNameLevelAndIcon::set(Handle<Sprite> icon, std::string_view name) {
    nickname->setText(RichText::literal(name));
    image->setSprite(icon);
}

void UserNameLevelAndIcon::set(Handle<Sprite> icon, std::string_view name, Level playerLevel) {
    set(icon, name);
    ProgressBarUtills::setProgressLevelText(*level, playerLevel);
}

void UserNameLevelAndIcon::set(Handle<Sprite> icon, std::string_view name, std::int32_t levelNumber,
                               std::string_view hashTag) {
    setTagged(icon, name, hashTag);
    ProgressBarUtills::setProgressLevelText(*level, levelNumber);
}

void UserNameLevelAndIcon::set(Handle<Sprite> icon, std::string_view name, std::string_view hashTag) {
    setTagged(icon, name, hashTag);
}

// With the default template, Ann and 1234 read as Ann#1234, with the tag at half size.
void UserNameLevelAndIcon::setTagged(Handle<Sprite> icon, std::string_view name, std::string_view hashTag) {
    // The template's own tags stay markup; the player's texts do not.
    nickname->setText(format(nameTemplate, RichText::literal(name), RichText::literal(hashTag)));
    image->setSprite(icon);
}

void SimpleToggleButton::setActive(bool on) const {
    active->setActive(on);
    inactive->setActive(!on);
}

void SceneNodeStatesWithSprite::apply(Image& target) const {
    SceneNodeStateExts::apply(states);
    target.setSprite(changeTo);
}

} // namespace menus
