#pragma once

#include <array>

#include "platform/engine/render/assets/sprite.h"
#include "platform/engine/ui/graphics/graphic.h"
#include "toolkit/base.h"
#include "toolkit/widgets/numbered_enum.h"

namespace vrk {

/// The library's UI image: a sprite drawn simple, nine-sliced, tiled or filled, plus strips with fading edges, slices
/// with the border outside the rectangle and a centred crop. It can ignore pointer hits on transparent pixels.
///
/// Scenes store the settings under `m_Sprite`, `m_Type` and so on, the enumerations by number or by name.
class CustomImage : public Graphic, public LayoutSource, public HitFilter {
public:
    enum class Type : std::int32_t {
        Simple = 0,
        Sliced = 1,
        Tiled = 2,
        Filled = 3,
        TransparentEdgesBoth = 100,
        TransparentEdgesLeft = 101,
        TransparentEdgesRight = 102,
        SlicedOutside = 103,
        SlicedOutsideFixedBorderSize = 104,
        Cropped = 105,
    };
    QEL_NESTED_ENUM_NAMES(Type, Simple, Sliced, Tiled, Filled, TransparentEdgesBoth, TransparentEdgesLeft,
                          TransparentEdgesRight, SlicedOutside, SlicedOutsideFixedBorderSize, Cropped)

    enum class FillMethod : std::int32_t { Horizontal, Vertical, Radial90, Radial180, Radial360 };
    QEL_NESTED_ENUM_NAMES(FillMethod, Horizontal, Vertical, Radial90, Radial180, Radial360)

    // The values of `fillOrigin` for each method.
    enum class OriginHorizontal : std::int32_t { Left, Right };
    enum class OriginVertical : std::int32_t { Bottom, Top };
    enum class Origin90 : std::int32_t { BottomLeft, TopLeft, TopRight, BottomRight };
    enum class Origin180 : std::int32_t { Bottom, Left, Top, Right };
    enum class Origin360 : std::int32_t { Bottom, Right, Top, Left };

    static constexpr float referencePPU = 100;
    /// Vertices of a tiled mesh at most; more tiles are made larger instead.
    static constexpr std::int64_t maxTiledVertices = 65000;

private:
    Handle<Sprite> sprite_;
    Handle<Sprite> overrideSprite_;
    Type type_ = Type::Simple;
    bool preserveAspect_ = false;
    bool fillCenter_ = true;
    FillMethod fillMethod_ = FillMethod::Radial360;
    float fillAmount_ = 1;
    bool fillClockwise_ = true;
    std::int32_t fillOrigin_ = 0;
    float alphaHitTestMinimumThreshold_ = 0;

public:
    /// The sprite's pixels scale; for `SlicedOutsideFixedBorderSize`, the size of the widest border edge.
    float spritePixelsPerUnit = 100;

    QEL_DERIVED_FIELDS(Graphic, storedAs(sprite_, "m_Sprite"), storedAs(overrideSprite_, "m_OverrideSprite"),
                       storedAs(type_, "m_Type"), storedAs(preserveAspect_, "m_PreserveAspect"),
                       storedAs(fillCenter_, "m_FillCenter"), storedAs(fillMethod_, "m_FillMethod"),
                       storedAs(fillAmount_, "m_FillAmount"), storedAs(fillClockwise_, "m_FillClockwise"),
                       storedAs(fillOrigin_, "m_FillOrigin"),
                       storedAs(alphaHitTestMinimumThreshold_, "m_AlphaHitTestMinimumThreshold"), spritePixelsPerUnit)

    Handle<Sprite> sprite() const { return sprite_; }
    void setSprite(Handle<Sprite> sprite);
    /// The sprite drawn: the override when there is one.
    Handle<Sprite> overrideSprite() const { return activeSprite(); }
    void setOverrideSprite(Handle<Sprite> sprite);
    Handle<Sprite> activeSprite() const { return overrideSprite_ ? overrideSprite_ : sprite_; }

    Type type() const { return type_; }
    void setType(Type type) { change(type_, type); }
    bool preserveAspect() const { return preserveAspect_; }
    void setPreserveAspect(bool preserve) { change(preserveAspect_, preserve); }
    bool fillCenter() const { return fillCenter_; }
    void setFillCenter(bool fill) { change(fillCenter_, fill); }
    FillMethod fillMethod() const { return fillMethod_; }
    /// A change starts the origin again at 0.
    void setFillMethod(FillMethod method);
    float fillAmount() const { return fillAmount_; }
    /// Clamped to 0..1; NaN is 0.
    void setFillAmount(float amount);
    bool fillClockwise() const { return fillClockwise_; }
    void setFillClockwise(bool clockwise) { change(fillClockwise_, clockwise); }
    std::int32_t fillOrigin() const { return fillOrigin_; }
    void setFillOrigin(std::int32_t origin) { change(fillOrigin_, origin); }
    /// The lowest alpha of the texture at which a pointer hit counts; setting it marks nothing.
    float alphaHitTestMinimumThreshold() const { return alphaHitTestMinimumThreshold_; }
    void setAlphaHitTestMinimumThreshold(float threshold) { alphaHitTestMinimumThreshold_ = threshold; }
    float eventAlphaThreshold() const { return 1 - alphaHitTestMinimumThreshold_; }
    void setEventAlphaThreshold(float threshold) { alphaHitTestMinimumThreshold_ = 1 - threshold; }

    bool hasBorder() const;
    /// The active sprite's pixels to a unit of the canvas, times `spritePixelsPerUnit` / 100.
    float pixelsPerUnit() const;
    /// The editor's caption of `spritePixelsPerUnit`.
    std::string labelText() const;

    /// Gives the rectangle the sprite's own size.
    void SetNativeSize();

    Handle<Sprite> mainSprite() const override { return activeSprite(); }
    LayoutSizes layoutSizes(Axis axis) override;
    bool acceptsHit(Vector2 screenPoint, Handle<Camera> camera) override;
    /// Puts a loaded origin and amount back within their ranges.
    void onLoaded() override;

    // The generators, public for their tests and for subclasses.
    void GenerateSimpleSprite(MeshBuilder& mesh, bool preserveAspect);
    void GenerateSlicedSprite(MeshBuilder& mesh);
    void GenerateTiledSprite(MeshBuilder& mesh);
    void GenerateFilledSprite(MeshBuilder& mesh, bool preserveAspect);
    void GenerateTranparentEdgesSprite(MeshBuilder& mesh, bool transparentLeft, bool transparentRight);
    void GenerateSlicedSpriteV2(MeshBuilder& mesh, bool fixedBorderSize);
    void GenerateSimpleCroppedSprite(MeshBuilder& mesh);

    /// (x0, y0, x1, y1) of the drawn area, within the sprite's padding.
    Vector4 GetDrawingDimensions(bool shouldPreserveAspect) const;
    /// Shrinks the two borders of an axis whose sum exceeds the rectangle's size so that they exactly fill it.
    static Vector4 GetAdjustedBorders(Vector4 border, Rect rect);
    /// Cuts a quarter quad for a radial fill; false when nothing of it is left.
    static bool RadialCut(std::array<Vector3, 4>& xy, std::array<Vector3, 4>& uv, float fill, bool invert, int corner);
    /// A local position to pixels of the sprite.
    Vector2 MapCoordinate(Vector2 local, Rect rect) const;

protected:
    void populateMesh(MeshBuilder& mesh) override;

private:
    void logTooManyTiles();
};

} // namespace vrk

namespace qel::lib {
template <>
struct FieldCodec<vrk::CustomImage::Type> : vrk::NumberedEnumCodec<vrk::CustomImage::Type> {};
template <>
struct FieldCodec<vrk::CustomImage::FillMethod> : vrk::NumberedEnumCodec<vrk::CustomImage::FillMethod> {};
} // namespace qel::lib
