#pragma once

#include "platform/engine/render/components/renderer.h"
#include "platform/engine/text/text_block.h"

namespace kestrum {

/// A label among the sprites, with no canvas; its size is in world units.
class WorldText final : public Renderer, public TextBlock {
public:
    WorldText();

    template <class List>
    void describeFields(List& list) {
        Renderer::describeFields(list);
        TextBlock::describeFields(list);
        list.addAll("color, box", color_, box_);
    }

    Color color() const { return color_; }
    void setColor(Color color);

    Bounds bounds() override;
    void draw(Painter& painter) override;

private:
    void onTextChanged(bool) override { dirty_ = true; }
    void rebuild();

    Color color_ = Color::white;
    /// The size of the box around its node that it is aligned, wrapped and shrunk in.
    Vector2 box_;
    MeshBuilder mesh_;
    Rect localBounds_;
    bool dirty_ = true;
};

} // namespace kestrum
