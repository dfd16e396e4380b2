#include "menus/widgets/small_widgets.h"

#include "game/screens/rewards/progress_bars.h"
#include "platform/engine/text/rich_text.h"

namespace menus {

void RedDotNotification::setState(State state) {
    node().setActive(state != State::Hidden);
    exclamationMark->node().setActive(state == State::ShowExcMark);
    ap->node().setActive(state == State::ShowAP);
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
