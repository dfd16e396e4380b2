#pragma once

#include "platform/engine/text/text_block.h"
#include "platform/engine/ui/graphics/graphic.h"

namespace kestrum {

class Text;

/// Takes over the drawing of a label, to add to it or to scroll it.
class TextEditor {
public:
    virtual void paintLabel(Painter& painter) = 0;

protected:
    ~TextEditor() = default;
};

/// A label in the UI; `TextBlock` has its text and style.
class Text final : public Graphic, public TextBlock, public LayoutSource {
public:
    template <class List>
    void describeFields(List& list) {
        Graphic::describeFields(list);
        TextBlock::describeFields(list);
    }

    float preferredWidth() { return preferredSize().x; }
    /// At its present width.
    float preferredHeight() { return preferredSize(rectTransform().rect().width).y; }
    LayoutSizes layoutSizes(Axis axis) override;
    const TextLayout& layout() { return layoutIn(rectTransform().rect()); }
    /// The index in `links` of the link under the point, or -1.
    int findLink(Vector2 screenPoint, Handle<Camera> camera);

    void paint(Painter& painter) override;
    void paintAt(Painter& painter, const Matrix& transform) const;
    Handle<TextEditor> editor;

private:
    void onTextChanged(bool resized) override;
    void populateMesh(MeshBuilder& mesh) override { addGlyphs(mesh, rectTransform().rect(), color()); }
    void finishMesh(MeshBuilder& mesh) override { addBackdrop(mesh); }
    bool isMeshStale() const override { return areGlyphsStale(); }
};

} // namespace kestrum
