#pragma once

#include "menus/base.h"
#include "platform/engine/render/assets/sprite.h"
#include "platform/engine/text/text.h"
#include "platform/engine/ui/events/pointer_event.h"
#include "platform/engine/ui/graphics/image.h"
#include "sim/data/match/match_values.h"
#include "toolkit/components/pointer_forwarders.h"
#include "toolkit/references/scene_node_state.h"

// Small components that menu screens put on their controls.
namespace menus {

/// Marks something new behind a control: an exclamation mark, or the sign of points to spend.
class RedDotNotification final : public SceneComponent {
public:
    enum class State : std::uint8_t { Hidden, ShowExcMark, ShowAP };

    Handle<Image> exclamationMark, ap;
    QEL_FIELDS(storedAs(exclamationMark, "_exclamationMark"), storedAs(ap, "_ap"))

    void setState(State state);
    /// The exclamation mark or nothing.
    void setState(bool show) { setState(showExclamationMark(show)); }

    static State showExclamationMark(bool show) { return show ? State::ShowExcMark : State::Hidden; }
    static bool isExclamationMark(State state) { return state == State::ShowExcMark; }
};
QEL_ENUM_NAMES(RedDotNotification::State, Hidden, ShowExcMark, ShowAP)

/// A player's icon, nickname (with a discriminator) and level. Nicknames are players' own texts: they always show
/// as typed, never as markup.
class UserNameLevelAndIcon final : public SceneComponent {
public:
    Handle<Text> nickname, level;
    Handle<Image> image;
    /// {0} the nickname, {1} the discriminator.
    std::string nameTemplate = "{0}<size=50%>#{1}";
    QEL_FIELDS(storedAs(nickname, "_nickname"), storedAs(level, "_level"), storedAs(image, "_image"),
               storedAs(nameTemplate, "_nameTemplate"))

    void set(Handle<Sprite> icon, std::string_view name);
    /// "LVL n" counted from 1.
    void set(Handle<Sprite> icon, std::string_view name, Level playerLevel);
    /// "LVL n" with the number as it is.
    void set(Handle<Sprite> icon, std::string_view name, std::int32_t levelNumber, std::string_view hashTag);
    /// Leaves the level as it was.
    void set(Handle<Sprite> icon, std::string_view name, std::string_view hashTag);

private:
    void setTagged(Handle<Sprite> icon, std::string_view name, std::string_view hashTag);
};

/// The answer of a control to a held press, whichever of its looks shows: while the primary button holds it, the
/// control sinks to `pressedScale` of its size and every graphic below it, hidden ones too, is tinted by
/// `pressedTint`; letting go, or the control's going out of use, puts both back. For controls that have no tint of
/// their own, such as the side bar's tabs and the top bar's balances.
class PressFeedback final : public UIBehaviour, public PointerPressHandler {
public:
    float pressedScale = 0.94f;
    Color pressedTint{0.7f, 0.7f, 0.78f};
    QEL_FIELDS(pressedScale, pressedTint)

    void handlePointerDown(PointerEventData& event) override;
    void handlePointerUp(PointerEventData& event) override;
    bool pressed() const { return pressed_; }

protected:
    void onDisable() override { release(); }

private:
    void release();

    bool pressed_ = false;
    Vector3 scaleBefore = Vector3::one;
    std::vector<std::pair<Handle<Graphic>, Color>> tintsBefore;
};

/// A name and a level, filled by its screen.
class PlayerInfoBar final : public SceneComponent {
public:
    Handle<Text> name, level;
    QEL_FIELDS(storedAs(name, "_name"), storedAs(level, "_level"))
};

/// A button with an on and an off look.
class SimpleToggleButton final : public SceneComponent {
public:
    Handle<SceneNode> active, inactive;
    Handle<UIClickForwarder> click;
    QEL_FIELDS(storedAs(active, "_active"), storedAs(inactive, "_inactive"), storedAs(click, "_click"))

    void setActive(bool on) const;
    Observable<Unit> onClick() const { return click->onClick(); }
};

/// An arrow of a paged list, bright while there is a page that way.
class PaginationArrow final : public SceneComponent {
public:
    Handle<Image> image;
    Handle<Sprite> active, inactive;
    QEL_FIELDS(storedAs(image, "_image"), storedAs(active, "_active"), storedAs(inactive, "_inactive"))

    void setState(bool on) const { image->setSprite(on ? active : inactive); }
};

/// Node states that also change an image's sprite.
struct SceneNodeStatesWithSprite {
    Handle<Sprite> changeTo;
    std::vector<SceneNodeState> states;
    QEL_FIELDS(changeTo, states)

    void apply(Image& image) const;
};

} // namespace menus
