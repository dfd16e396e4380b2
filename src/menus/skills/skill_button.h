#pragma once

#include "menus/framework/screen_events.h"
#include "menus/skills/button_state.h"
#include "menus/skills/technology_icon.h"
#include "platform/engine/ui/graphics/image.h"
#include "platform/engine/ui/layout/rect_transform.h"
#include "reactive/futures/future.h"
#include "toolkit/components/pointer_forwarders.h"
#include "toolkit/references/scene_node_state.h"
#include "toolkit/references/tag_template.h"

namespace menus {

/// One technology of a skill tree, and the icon at the top of the technology popup: the technology's icon, copied
/// from its template, its number, and one of four looks.
class SkillButton final : public SceneComponent {
public:
    /// One look, applied as a whole.
    struct States {
        Handle<Sprite> changeTo;
        float scale = 1;
        bool showIcon = true;
        Color iconColor = Color::white, textColor = Color::white, backgroundColor = Color::white,
              questionMarkColor = Color::white;
        std::vector<SceneNodeState> states;
        QEL_FIELDS(changeTo, scale, showIcon, iconColor, textColor, backgroundColor, questionMarkColor, states)

        void apply(Image& image, Text& text, Handle<SceneNode> icon, SceneNode& textPanelParent,
                   Text& questionMark) const;
    };

    Handle<RectTransform> rectTransform_;
    Handle<RectTransform> iconParent_;
    Handle<SceneNode> textPanel_, textPanelParent_;
    Handle<Text> text, questionMark;
    Handle<Image> background;
    States stateUnlocked, stateActive, stateLocked, stateLockedPick;
    QEL_FIELDS(storedAs(rectTransform_, "rectTransform"), storedAs(iconParent_, "iconParent"),
               storedAs(textPanel_, "textPanel"), storedAs(textPanelParent_, "textPanelParent"), text, questionMark,
               background, stateUnlocked, stateActive, stateLocked, stateLockedPick)

    RectTransform& rectTransform() const { return *rectTransform_; }
    RectTransform& iconParent() const { return *iconParent_; }
    SceneNode& textPanel() const { return *textPanel_; }
    SceneNode& textPanelParent() const { return *textPanelParent_; }
    bool isLocked() const { return isLocked_; }
    void setIsLocked(bool locked) { isLocked_ = locked; }
    Handle<SceneNode> activeIcon() const { return activeIcon_; }

    void applyStates(const States& states) const;
    /// Replaces the icon with a copy of `iconTemplate` (none for an empty one) and shows the number panel exactly when
    /// there is a number. The icon takes a look's colours at the next `setState` or `applyStates`.
    void setSkin(const Option<std::string>& numberText, Handle<game::TechnologyIcon> iconTemplate);
    void setSkin(const Option<std::string>& numberText, const game::TechnologyIconTemplate& iconTemplate) {
        setSkin(numberText, iconTemplate.get());
    }
    void setState(SkillTreeButtonState state);
    /// The roulette's looks; `isLocked` stays.
    void setStateForAnimation(bool highlighted) const { applyStates(highlighted ? stateLockedPick : stateLocked); }
    /// Applies the look, then switches the node off and on, so that what it starts on activation starts again.
    void invoke(const States& states) const;

private:
    bool isLocked_ = true;
    Handle<SceneNode> activeIcon_;
};
using SkillButtonTemplate = TagTemplate<SkillButton>;

/// An arrow between two technologies.
class SkillTreeArrow final : public SceneComponent {
public:
    Handle<RectTransform> rt;
    std::vector<Handle<Image>> images;
    QEL_FIELDS(rt, images)

    void setColor(Color color) const;
    /// From `from` to `to`, mirrored vertically when `to` is not below `from`.
    void setPosition(Vector2 from, Vector2 to) const;
};

/// "Lvl N" over a floor that the owner has not reached.
class SkillTreeLevelRequirement final : public SceneComponent {
public:
    Handle<Text> text;
    Handle<RectTransform> rectTransform_;
    QEL_FIELDS(text, storedAs(rectTransform_, "rectTransform"))

    RectTransform& rectTransform() const { return *rectTransform_; }
    void setLevel(Level level) const;
};

/// The data of one created technology button of a tree.
struct SkillTreeButtonData {
    /// Opens the technology popup for this button.
    EventAction openPopup;
    Handle<SkillButton> button;
    TechnologySlotRef slot;
    QEL_RECORD(SkillTreeButtonData, openPopup, button, slot)
};

/// A two-step overlay that makes the player pick one of two technologies; every screen event is refused while it is
/// enabled.
class SkillTreeTutorial final : public SceneComponent {
public:
    class Init;

    Handle<UIClickForwarder> firstTalentClickZone, secondTalentClickZone;
    QEL_FIELDS(firstTalentClickZone, secondTalentClickZone)

    RxRef<bool> isActive{false};

protected:
    void onEnable() override { isActive.setValue(true); }
    void onDisable() override { isActive.setValue(false); }
};

class SkillTreeTutorial::Init {
public:
    Init(Handle<SkillTreeTutorial> backing, SkillTreeButtonData firstTalent, SkillTreeButtonData secondTalent,
         const EventStream& events, IDisposableTracker& tracker);

    void show() const { backing->node().setActive(true); }

    const Handle<SkillTreeTutorial> backing;
    /// The talent that the player picked first.
    Future<SkillTreeButtonData> picked;
};

} // namespace menus
