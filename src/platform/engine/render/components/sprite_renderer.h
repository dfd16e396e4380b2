#pragma once

#include "platform/engine/render/assets/sprite.h"
#include "platform/engine/render/components/renderer.h"

namespace kestrum {

enum class SpriteDrawMode { Simple, Sliced, Tiled };
QEL_ENUM_NAMES(SpriteDrawMode, Simple, Sliced, Tiled)

class SpriteRenderer final : public Renderer {
public:
    /// Null draws nothing.
    Handle<Sprite> sprite;
    Color color = Color::white;
    bool flipX = false, flipY = false;
    /// In units; zero is the sprite's own size.
    Vector2 size;
    /// How the sprite fills `size`: stretched, stretched inside its border, or repeated.
    SpriteDrawMode drawMode = SpriteDrawMode::Simple;
    QEL_DERIVED_FIELDS(Renderer, sprite, color, flipX, flipY, size, drawMode)

    Bounds bounds() override;
    void draw(Painter& painter) override;

private:
    Rect localRect() const;
    Matrix flippedToWorld() const;
};

} // namespace kestrum
