#pragma once

#include "core/math/key_code.h"
#include "platform/engine/text/text.h"
#include "platform/engine/ui/controls/selectable.h"

namespace kestrum {

/// Edits a text in a label, with caret, selection and clipboard. What is typed is never read as markup.
class InputField final : public Selectable, public DragHandler, public TextEditor {
    std::string text_;

public:
    Handle<Text> label;
    /// Active while the text is empty; it may be left out.
    Handle<SceneNode> placeholder;
    /// Return then starts a line and does not submit.
    bool multiline = false;
    /// In characters; 0 for none.
    int characterLimit = 0;
    Color selectionColor{0.4f, 0.65f, 1, 0.5f};
    QEL_DERIVED_FIELDS(Selectable, text_, required(label), placeholder, multiline, characterLimit, selectionColor)

    /// On a real change, by typing or by `setText`. Each listener gets the text as it was when the event began.
    Signal<const std::string&> onValueChanged;
    /// On Return, which first takes the focus away.
    Signal<const std::string&> onSubmit;
    /// When it loses the focus for any reason.
    Signal<const std::string&> onEndEdit;
    /// When typing or a paste met `characterLimit` and some of it was left out; after the change it made.
    Signal<> onLimitReached;

    const std::string& text() const { return text_; }
    void setText(std::string_view text);
    void setTextWithoutNotify(std::string_view text);

    bool isFocused() const;
    /// Takes the typing, with the caret at the end.
    void focus();
    void unfocus();
    /// In characters.
    int caretPosition() const { return caret_; }
    void setCaretPosition(int position) { moveCaret(position, false); }

    void handlePointerDown(PointerEventData& event) override;
    void handleDrag(PointerEventData& event) override;
    void paintLabel(Painter& painter) override;

private:
    void awake() override;
    void onDisable() override;
    void update() override;

    /// Without what the field can't hold, and no longer than `room`.
    std::u32string accepted(std::string_view text, size_t room) const;
    size_t capacity() const;
    void show();
    void notifyIfChanged(const std::string& before);
    void replaceSelection(std::string_view text);
    std::string selectedText() const;
    void moveCaret(int position, bool select);
    void moveCaretTo(const PointerEventData& event, bool select);
    int wordEdge(int direction) const;
    Option<int> caretAfter(KeyCode key, bool byWord) const;
    void pressKey(KeyCode key);
    void pressShortcut(KeyCode key);
    void scrollToCaret();
    void paintMarks(Painter& painter, const Matrix& transform);

    std::u32string chars_;
    /// The selection lies between the two.
    int caret_ = 0, anchor_ = 0;
    Vector2 scroll_;
    float caretMovedAt_ = 0;
    bool editing_ = false;
    MeshBuilder marks_;
};

} // namespace kestrum
