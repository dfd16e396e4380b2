/*
 * Drives the highlights, messages and pulsing overlays of tutorials by rewinding, playing and
 * stopping their timelines. Evaluating at time 0 puts the first frame on display even though the
 * timeline is then stopped. An overlay hands its text to a message when its control is pressed
 * while disabled.
 */
#include "game/input/controls/tutorial_controls.h"

namespace game {
namespace {

void rewind(TimelinePlayer& director) {
    director.stop();
    director.setTime(0);
    director.evaluate();
}

} // namespace

void KeyboardTutorialKey::setHighlight(bool active) const {
    if (active) {
        CodeEventExts::invoke(_enable);
        if (_highlight) _highlight->playForwards();
    } else {
        if (_highlight) _highlight->stop();
        CodeEventExts::invoke(_disable);
    }
}

void TutorialMessage::play(std::string_view text) const {
    if (text.empty()) return;
    _director->setTime(0);
    _director->play();
    if (_text) _text->setText(text);
}

void TutorialMessage::setInitialState() const {
    _director->setTime(0);
    _director->play();
    _director->evaluate();
    _director->stop();
}

void TutorialMessage::onDisable() { rewind(*_director); }

void TouchButtonTutorial::updateState(bool pressed, bool enabled, std::string_view textIfDisabled) {
    if (_visibleButDisabledAlphaGroup) _visibleButDisabledAlphaGroup->setAlpha(enabled ? 1 : 0.5f);
    if (!pressed) {
        _needToReleaseFirst = false;
    } else if (!enabled && !_needToReleaseFirst) {
        if (_messageIfDisabled) _messageIfDisabled->play(textIfDisabled);
        // A press held over many calls tells its message on the first and then stays silent until
        // released.
        _needToReleaseFirst = true;
    }
    if (!node().activeInHierarchy()) return;
    const bool shouldPlay = enabled && !pressed;
    // The rewind below would restart the pulse on each call if the state had not changed.
    if (shouldPlay == _director->isPlaying()) return;
    _director->setTime(0);
    if (shouldPlay) {
        _director->play();
    } else {
        _director->stop();
    }
    _director->evaluate();
}

void TouchButtonTutorial::setInitialState() {
    _director->setTime(0);
    _director->play();
    _director->evaluate();
    _director->stop();
    // A press already held when the overlay appears must end before another can bring up the
    // message.
    _needToReleaseFirst = true;
}

void TouchButtonTutorial::onDisable() {
    rewind(*_director);
    if (_visibleButDisabledAlphaGroup) _visibleButDisabledAlphaGroup->setAlpha(1);
}

} // namespace game
