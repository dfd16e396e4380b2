#pragma once

#include "platform/engine/render/assets/sprite.h"
#include "platform/engine/ui/graphics/graphic.h"

namespace kestrum {

/// A sprite stretched over the rectangle, inside its border if it has one; without a sprite, plain colour.
class Image final : public Graphic, public LayoutSource {
public:
    /// Where a partial fill begins. The last two sweep around the centre from `startAngle`.
    enum class Fill { Left, Right, Bottom, Top, Clockwise, CounterClockwise };
    QEL_NESTED_ENUM_NAMES(Fill, Left, Right, Bottom, Top, Clockwise, CounterClockwise)

private:
    Handle<Sprite> sprite_;
    bool preserveAspect_ = false;
    /// Repeats the sprite at its own size.
    bool tiled_ = false;
    bool fillCenter_ = true;
    /// Multiplies the size of the border and of the tiles.
    float borderScale_ = 1;
    Fill fill_ = Fill::Left;
    float fillAmount_ = 1;
    /// Degrees clockwise from the top.
    float startAngle_ = 0;

public:
    QEL_DERIVED_FIELDS(Graphic, sprite_, preserveAspect_, tiled_, fillCenter_, borderScale_, fill_, fillAmount_,
                       startAngle_)

    Handle<Sprite> sprite() const { return sprite_; }
    void setSprite(Handle<Sprite> sprite);
    bool preserveAspect() const { return preserveAspect_; }
    void setPreserveAspect(bool preserve) { change(preserveAspect_, preserve); }
    Fill fill() const { return fill_; }
    void setFill(Fill fill) { change(fill_, fill); }
    float fillAmount() const { return fillAmount_; }
    /// Clamped to 0..1; NaN is 0.
    void setFillAmount(float amount) { change(fillAmount_, amount > 0 ? std::min(amount, 1.f) : 0); }

    /// The sprite's pixels to a unit of the canvas.
    float pixelsPerUnit() const;
    /// Gives the rectangle the sprite's own size.
    void setNativeSize();

    Handle<Sprite> mainSprite() const override { return sprite_; }
    LayoutSizes layoutSizes(Axis axis) override;

private:
    void populateMesh(MeshBuilder& mesh) override;
    Rect drawnArea() const;
};

/// A part of a texture stretched over the rectangle.
class RawImage final : public Graphic {
    Handle<Texture> texture_;
    Rect uvRect_{0, 0, 1, 1};

public:
    QEL_DERIVED_FIELDS(Graphic, texture_, uvRect_)

    Handle<Texture> texture() const { return texture_; }
    void setTexture(Handle<Texture> texture) { texture_ = texture; }
    Rect uvRect() const { return uvRect_; }
    void setUvRect(Rect uv) { change(uvRect_, uv); }

    Handle<Texture> mainTexture() const override { return texture_; }

private:
    void populateMesh(MeshBuilder& mesh) override { mesh.addQuad(pixelAdjustedRect(), color(), uvRect_); }
};

} // namespace kestrum
