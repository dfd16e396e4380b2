/*
 * Turns keys, typed text and pointer events into edits of a string of code points, from which the
 * UTF-8 text and the label are rebuilt. `update` goes through the frame's typing while the field
 * has the focus; caret keys end in `moveCaret`, and insertions and deletions by key go through
 * `replaceSelection`. Caret and anchor index the code points, with the selection between them.
 * `paintLabel` first scrolls the caret into view, then draws marks and text with that one offset.
 */
#include "platform/engine/ui/controls/input_field.h"

#include "core/text/utf8.h"
#include "platform/engine/input/input.h"
#include "platform/engine/loop/time.h"
#include "platform/engine/render/painter.h"
#include "platform/engine/ui/events/event_system.h"
#include "platform/engine/ui/layout/rect_utility.h"
#include "platform/engine/window/screen.h"

namespace kestrum {
namespace {

constexpr float blinkSeconds = 1.06f;
/// Ems.
constexpr float caretWidth = 0.07f;
/// Bounds what a paste can bring into a field with no limit of its own.
constexpr size_t maxCharacters = 1 << 16;

bool shiftHeld() { return Input::getKey(KeyCode::LeftShift) || Input::getKey(KeyCode::RightShift); }
bool controlHeld() { return Input::getKey(KeyCode::LeftControl) || Input::getKey(KeyCode::RightControl); }

std::string toUtf8(std::u32string_view chars) {
    std::string text;
    for (const auto code : chars) utf8::append(text, code);
    return text;
}

} // namespace

// Runs the stored text through the same filter as a newly set one, so `chars_`, `text_` and the
// label agree from the start, and `onValueChanged` stays quiet.
void InputField::awake() {
    auto setting = label->setting();
    setting.wrap = multiline;
    setting.ellipsis = false;
    label->setSetting(setting);
    label->setRichText(false);
    label->editor = this;
    setTextWithoutNotify(text_);
}

void InputField::onDisable() {
    Selectable::onDisable();
    unfocus();
}

size_t InputField::capacity() const { return characterLimit > 0 ? characterLimit : maxCharacters; }

// Counts `room` in code points after filtering. Control characters go, and line breaks too unless
// `multiline`: "a\tb\n" is kept as "ab" in a single-line field.
std::u32string InputField::accepted(std::string_view text, size_t room) const {
    std::u32string kept;
    while (!text.empty() && kept.size() < room) {
        const auto code = utf8::takeCodePoint(text);
        if ((code >= ' ' && code != 0x7F) || (code == '\n' && multiline)) kept += code;
    }
    return kept;
}

void InputField::show() {
    text_ = toUtf8(chars_);
    label->setText(text_);
    if (placeholder) placeholder->setActive(text_.empty());
}

void InputField::notifyIfChanged(const std::string& before) {
    if (text_ != before) onValueChanged.emit(std::string(text_));
}

void InputField::setText(std::string_view text) {
    const auto before = text_;
    setTextWithoutNotify(text);
    notifyIfChanged(before);
}

void InputField::setTextWithoutNotify(std::string_view text) {
    auto chars = accepted(text, capacity());
    const bool differs = chars != chars_;
    chars_ = std::move(chars);
    if (differs) moveCaret(std::ssize(chars_), false);
    show();
}

bool InputField::isFocused() const { return EventSystem::focus().get() == &node(); }

void InputField::focus() {
    if (isFocused() || !isActiveAndEnabled() || !interactable()) return;
    EventSystem::setFocus(node());
    editing_ = true;
    moveCaret(std::ssize(chars_), false);
}

void InputField::unfocus() {
    if (isFocused()) EventSystem::setFocus(nullptr);
    // `update` calls this in each frame without the focus, so the flag is what makes `onEndEdit`
    // fire once per edit, even when something else took the focus. It is cleared before the
    // signal, so a listener that calls `unfocus` again fires nothing.
    if (std::exchange(editing_, false)) onEndEdit.emit(std::string(text_));
}

void InputField::moveCaret(int position, bool select) {
    caret_ = math::clamp<int>(position, 0, std::ssize(chars_));
    if (!select) anchor_ = caret_;
    caretMovedAt_ = Time::unscaledTime();
}

void InputField::moveCaretTo(const PointerEventData& event, bool select) {
    const auto point = RectUtility::screenToLocal(label->transform(), event.position, event.pressCamera);
    if (point) moveCaret(label->layout().caretAt(point.get() - scroll_), select);
}

void InputField::handlePointerDown(PointerEventData& event) {
    if (!accepts(event)) return;
    // Read before `focus`, which would make the field focused and put both ends of the selection
    // at the end of the text.
    const bool extends = isFocused() && shiftHeld();
    focus();
    moveCaretTo(event, extends);
}

void InputField::handleDrag(PointerEventData& event) {
    if (isFocused() && accepts(event)) moveCaretTo(event, true);
}

std::string InputField::selectedText() const {
    return toUtf8(std::u32string_view(chars_).substr(std::min(caret_, anchor_), std::abs(caret_ - anchor_)));
}

// With a limit of 5 and "abc" in the field, pasting "xyz" at the end finds room for 2: "xy" goes
// in, and `onLimitReached` follows `onValueChanged`. Deleting comes here too, with an empty text.
void InputField::replaceSelection(std::string_view text) {
    const auto before = text_;
    const int start = std::min(caret_, anchor_);
    chars_.erase(start, std::abs(caret_ - anchor_));
    // The inner minimum keeps this unsigned subtraction from wrapping when the limit was lowered
    // below the present length; the room is then 0.
    const size_t room = capacity() - std::min(capacity(), chars_.size());
    const auto added = accepted(text, room);
    // One more than fits tells whether anything was left out.
    const bool cut = added.size() == room && accepted(text, room + 1).size() > room;
    chars_.insert(start, added);
    moveCaret(start + std::ssize(added), false);
    show();
    notifyIfChanged(before);
    if (cut) onLimitReached.emit();
}

// Skips spaces first and then the word beyond them. In "ab cd" it gives 3 and then 0 going left
// from 5, but 2 and then 5 going right from 0: starts of words one way, their ends the other.
int InputField::wordEdge(int direction) const {
    int position = caret_;
    for (const bool overSpaces : {true, false}) {
        const auto next = [&] { return position + std::min(direction, 0); };
        while (next() >= 0 && next() < std::ssize(chars_) && utf8::isWhiteSpace(chars_[next()]) == overSpaces) {
            position += direction;
        }
    }
    return position;
}

// May answer one step outside the text, such as -1 at the start; `moveCaret` clamps it. A sideways
// arrow without shift first collapses a selection: between 2 and 5, Left gives 2 and Right gives
// 5, even by word.
Option<int> InputField::caretAfter(KeyCode key, bool byWord) const {
    const auto& layout = label->layout();
    const auto box = layout.caretBox(caret_);
    const bool collapses = caret_ != anchor_ && !shiftHeld();
    switch (key) {
        case KeyCode::LeftArrow:
            return some(collapses ? std::min(caret_, anchor_) : byWord ? wordEdge(-1) : caret_ - 1);
        case KeyCode::RightArrow:
            return some(collapses ? std::max(caret_, anchor_) : byWord ? wordEdge(1) : caret_ + 1);
        case KeyCode::UpArrow: return some(layout.caretAt(box.pointAt({0, 1.5f})));
        case KeyCode::DownArrow: return some(layout.caretAt(box.pointAt({0, -0.5f})));
        case KeyCode::Home: return some(layout.caretAt({-math::infinity, box.center().y}));
        case KeyCode::End: return some(layout.caretAt({math::infinity, box.center().y}));
        default: return None;
    }
}

void InputField::pressShortcut(KeyCode key) {
    if (key == KeyCode::A) {
        anchor_ = 0;
        moveCaret(std::ssize(chars_), true);
    }
    if ((key == KeyCode::C || key == KeyCode::X) && caret_ != anchor_) Clipboard::setText(selectedText());
    if (key == KeyCode::X) replaceSelection({});
    if (key == KeyCode::V) replaceSelection(Clipboard::text());
}

void InputField::pressKey(KeyCode key) {
    if (const auto moved = caretAfter(key, controlHeld())) return moveCaret(moved.get(), shiftHeld());
    if (key == KeyCode::Backspace || key == KeyCode::Delete) {
        const int direction = key == KeyCode::Delete ? 1 : -1;
        // With nothing selected, selects the neighbouring character or word so that the same
        // replacement deletes it. At either end of the text the selection can stay empty, and
        // nothing is removed.
        if (caret_ == anchor_) moveCaret(controlHeld() ? wordEdge(direction) : caret_ + direction, true);
        return replaceSelection({});
    }
    if (key == KeyCode::Return || key == KeyCode::KeypadEnter) {
        if (multiline) return replaceSelection("\n");
        // A copy, because listeners of `onEndEdit` run inside `unfocus` and may change the text
        // before it is submitted.
        const auto submitted = text_;
        unfocus();
        return onSubmit.emit(submitted);
    }
    if (key == KeyCode::Escape) return unfocus();
    if (controlHeld()) pressShortcut(key);
}

void InputField::update() {
    if (!isFocused() || !interactable()) return unfocus();
    // The focus is asked for again before each event: Return, Escape or a listener can end the
    // edit, and the rest of the typing is then left out.
    for (size_t i = 0; i < Input::typing().size() && isFocused(); ++i) {
        const auto event = Input::typing()[i];
        event.text.empty() ? pressKey(event.key) : replaceSelection(event.text);
    }
}

void InputField::scrollToCaret() {
    const auto& layout = label->layout();
    const auto view = label->rectTransform().rect();
    const auto caret = layout.caretBox(isFocused() ? caret_ : 0);
    const auto first = layout.caretBox(0), last = layout.caretBox(std::ssize(chars_));
    const auto text = Rect::minMax({first.xMin(), last.yMin()}, {last.xMax(), first.yMax()});
    const int i = multiline;
    // No further than the text's own ends, and then far enough to show the caret.
    scroll_[i] = math::clamp(scroll_[i], std::min(0.f, view.max()[i] - text.max()[i]),
                             std::max(0.f, view.min()[i] - text.min()[i]));
    // A view from 0 to 100 and a caret reaching to 120 turn an offset of 0 into -20. The view's
    // low side is applied last, so it wins if the caret box is larger than the view.
    scroll_[i] = std::max(std::min(scroll_[i], view.max()[i] - caret.max()[i]), view.min()[i] - caret.min()[i]);
}

void InputField::paintMarks(Painter& painter, const Matrix& transform) {
    const auto& layout = label->layout();
    marks_.clear();
    for (int i = std::min(caret_, anchor_); i < std::min<int>(std::max(caret_, anchor_), layout.chars().size()); ++i) {
        const auto box = layout.caretBox(i);
        marks_.addQuad({box.x, box.y, layout.chars()[i].width(), box.height}, selectionColor);
    }
    if (math::repeat(Time::unscaledTime() - caretMovedAt_, blinkSeconds) < blinkSeconds / 2) {
        const auto box = layout.caretBox(caret_);
        const float width = layout.fontSize() * caretWidth;
        marks_.addQuad({box.x - width / 2, box.y, width, box.height}, label->color());
    }
    painter.draw({marks_.vertices, marks_.indices, &transform});
}

void InputField::paintLabel(Painter& painter) {
    scrollToCaret();
    const auto& toWorld = label->transform().localToWorld();
    const auto scrolled = toWorld * Matrix{.origin = scroll_};
    // Negative, so that `shrink` widens the clip: at the text's edge half of the caret's width
    // stands outside and would be cut off.
    const float margin = -label->fontSize() * caretWidth;
    const auto clip = painter.scope.clip;
    painter.clipTo(Insets{margin, margin, margin, margin}.shrink(label->rectTransform().rect()), toWorld);
    if (isFocused()) paintMarks(painter, scrolled);
    label->paintAt(painter, scrolled);
    painter.scope.clip = clip;
}

} // namespace kestrum
