#pragma once

#include "game/base.h"
#include "platform/engine/animation/timeline.h"
#include "platform/engine/text/text.h"
#include "platform/engine/ui/controls/slider.h"
#include "platform/engine/ui/graphics/canvas_group.h"
#include "toolkit/code_events/code_event.h"
#include "toolkit/tweens/serialization/fun_tween_manager.h"

// What tutorials show over the controls.

namespace game {

/// A key of the keyboard's hints that can be highlighted.
class KeyboardTutorialKey final : public SceneComponent {
public:
    Handle<FunTweenManager> _highlight;
    /// Fired when the highlight starts, and when it ends.
    CodeEvents _enable, _disable;
    QEL_FIELDS(_highlight, _enable, _disable)

    void setHighlight(bool active) const;
};

/// A message that plays its timeline as it appears.
class TutorialMessage final : public SceneComponent {
public:
    Handle<TimelinePlayer> _director;
    Handle<Text> _text;
    QEL_FIELDS(required(_director), _text)

    /// Nothing for an empty text.
    void play(std::string_view text) const;
    /// Shows the first frame of the timeline.
    void setInitialState() const;

private:
    void onEnable() override { setInitialState(); }
    void onDisable() override;
};

/// The overlay that shows how to work one control; it pulses while the control is enabled and not pressed.
class TouchButtonTutorial final : public SceneComponent {
public:
    Handle<TimelinePlayer> _director;
    Handle<CanvasGroup> _visibleButDisabledAlphaGroup;
    Handle<TutorialMessage> _messageIfDisabled;
    QEL_FIELDS(required(_director), _visibleButDisabledAlphaGroup, _messageIfDisabled)

    /// `textIfDisabled` is told once a press while the control is disabled.
    void updateState(bool pressed, bool enabled, std::string_view textIfDisabled);
    void setInitialState();

private:
    void onEnable() override { setInitialState(); }
    void onDisable() override;

    bool _needToReleaseFirst = false;
};

/// A labelled slider of the controls' settings.
class TouchInputSlider final : public SceneComponent {
public:
    Handle<Slider> _slider;
    Handle<Text> _text;
    QEL_FIELDS(_slider, _text)

    Handle<Slider> slider() const { return _slider; }
    Handle<Text> text() const { return _text; }
};

} // namespace game
