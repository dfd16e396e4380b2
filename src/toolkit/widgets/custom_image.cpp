/*
 * Builds the mesh of a UI image from its sprite and settings, and answers layout and pointer
 * queries about that same image. populateMesh picks one generator by type; a generator works out
 * positions from the pixel-adjusted rectangle and texture coordinates from the sprite, clears the
 * mesh and adds quads through the helpers at the top. pixelsPerUnit turns sprite pixels into
 * canvas units, and GetAdjustedBorders fits borders into the rectangle for drawing as well as for
 * hit tests. acceptsHit goes the other way, from a screen point through MapCoordinate to a texel
 * whose alpha it compares with the threshold. The sprite in use is the one activeSprite returns,
 * so an override replaces the plain sprite in drawing, layout and hits alike.
 */
#include "toolkit/widgets/custom_image.h"

#include <cmath>

#include "platform/engine/system/debug.h"
#include "platform/engine/ui/layout/rect_utility.h"

namespace vrk {
namespace {

using math::lerp;

/// Lower left, upper left, upper right, lower right; triangles (s, s+1, s+2) and (s+2, s+3, s).
void AddQuad(MeshBuilder& mesh, Vector2 posMin, Vector2 posMax, Color32 color, Vector2 uvMin, Vector2 uvMax) {
    // Taken before the vertices are added, so that the triangle indices point at this quad even
    // when the mesh already holds others.
    const int s = mesh.vertexCount();
    mesh.addVertex({posMin.x, posMin.y, 0}, color, {uvMin.x, uvMin.y});
    mesh.addVertex({posMin.x, posMax.y, 0}, color, {uvMin.x, uvMax.y});
    mesh.addVertex({posMax.x, posMax.y, 0}, color, {uvMax.x, uvMax.y});
    mesh.addVertex({posMax.x, posMin.y, 0}, color, {uvMax.x, uvMin.y});
    mesh.addTriangle(s, s + 1, s + 2);
    mesh.addTriangle(s + 2, s + 3, s);
}

// Adds a quad in one colour first and then overwrites the four vertex colours; colors follows the
// vertex order of the plain quad, so entries 0 and 1 are the left edge and 1 and 2 the top.
void AddQuad(MeshBuilder& mesh, Vector2 posMin, Vector2 posMax, const std::array<Color32, 4>& colors, Vector2 uvMin,
             Vector2 uvMax) {
    const int s = mesh.vertexCount();
    AddQuad(mesh, posMin, posMax, colors[0], uvMin, uvMax);
    for (int i = 0; i < 4; ++i) mesh.vertices[s + i].color = colors[i];
}

// Takes free corner positions, which a radial cut needs because its result is no longer a
// rectangle. Both arrays must be in the same corner order as the other quads, or the two triangles
// would not cover the shape.
void AddQuad(MeshBuilder& mesh, const std::array<Vector3, 4>& positions, Color32 color,
             const std::array<Vector3, 4>& uvs) {
    const int s = mesh.vertexCount();
    for (int i = 0; i < 4; ++i) mesh.addVertex(positions[i], color, uvs[i].xy());
    mesh.addTriangle(s, s + 1, s + 2);
    mesh.addTriangle(s + 2, s + 3, s);
}

float component(Vector2 v, int k) { return k == 0 ? v.x : v.y; }
float& componentRef(Vector2& v, int k) { return k == 0 ? v.x : v.y; }
/// Left, bottom, right, top.
float component(Vector4 v, int k) { return std::array{v.x, v.y, v.z, v.w}[k]; }

/// A count of tiles from a float, saturating, so that NaN and huge spans give a bounded number.
std::int64_t tileCount(double count) {
    // Written as a negated comparison because NaN fails every comparison and so ends here as 0.
    // The cap of 1e9 also keeps the later product in range: (1e9 + 2) squared times 4 is about
    // 4e18, which still fits in 64 bits.
    if (!(count > 0)) return 0;
    return count >= 1e9 ? std::int64_t{1'000'000'000} : static_cast<std::int64_t>(count);
}

/// `floor` as a saturating 32-bit number.
std::int32_t floorCount(double value) {
    if (!(value > 0)) return 0;
    return value >= 2147483647.0 ? 2147483647 : static_cast<std::int32_t>(std::floor(value));
}

/// The nine cells of a vertex grid and a UV grid, column by column.
void AddNineSlices(MeshBuilder& mesh, const std::array<Vector2, 4>& v, const std::array<Vector2, 4>& uv, Color32 color,
                   bool fillCenter) {
    // Four grid lines each way bound three columns and three rows; x and y index the same arrays
    // because v[n] holds the n-th vertical line in its x and the n-th horizontal line in its y.
    // The cell 1, 1 is the centre.
    for (int x = 0; x < 3; ++x) {
        for (int y = 0; y < 3; ++y) {
            if (!fillCenter && x == 1 && y == 1) continue;
            AddQuad(mesh, {v[x].x, v[y].y}, {v[x + 1].x, v[y + 1].y}, color, {uv[x].x, uv[y].y},
                    {uv[x + 1].x, uv[y + 1].y});
        }
    }
}

} // namespace

void CustomImage::setSprite(Handle<Sprite> sprite) {
    // Setting the same handle again leaves without marking anything, so repeated calls cause no
    // rebuild.
    if (sprite_ == sprite) return;
    sprite_ = sprite;
    setAllDirty();
}

void CustomImage::setOverrideSprite(Handle<Sprite> sprite) {
    if (overrideSprite_ == sprite) return;
    overrideSprite_ = sprite;
    setAllDirty();
}

void CustomImage::setFillMethod(FillMethod method) {
    // The origin numbers mean different edges or corners for each method, so an old one is not
    // carried over. Setting the method it already has keeps the origin.
    if (change(fillMethod_, method)) fillOrigin_ = 0;
}

void CustomImage::setFillAmount(float amount) { change(fillAmount_, amount > 0 ? std::min(amount, 1.f) : 0.f); }

// False without a sprite as well, which is why the sliced generators may dereference the active
// sprite once this has returned true.
bool CustomImage::hasBorder() const {
    const auto sprite = activeSprite();
    return sprite && sprite->border().sqrMagnitude() > 0;
}

float CustomImage::pixelsPerUnit() const {
    const auto sprite = activeSprite();
    const float spritePixels = sprite ? sprite->pixelsPerUnit() : 100;
    // A larger result makes borders and tiles smaller, since sizes are divided by it. With a
    // sprite at 100, a reference of 100 and spritePixelsPerUnit at 200 it is 2, so a border of 20
    // pixels is drawn 10 units wide.
    return spritePixels / referencePixelsPerUnit() * (spritePixelsPerUnit / referencePPU);
}

std::string CustomImage::labelText() const {
    return type_ == Type::SlicedOutsideFixedBorderSize ? "Border Size" : "Pixels Per Unit";
}

void CustomImage::SetNativeSize() {
    const auto sprite = activeSprite();
    if (!sprite) return;
    auto& rect = rectTransform();
    // With both anchors at one point the size delta is the size itself; with stretched anchors it
    // would only be added to the parent's share. Hence the anchors are joined before the size is
    // set.
    rect.setAnchorMax(rect.anchorMin());
    rect.setSizeDelta(sprite->rect().size() / pixelsPerUnit());
    setAllDirty();
}

LayoutSizes CustomImage::layoutSizes(Axis axis) {
    const auto sprite = activeSprite();
    LayoutSizes sizes{.min = 0, .preferred = 0, .flexible = -1};
    if (!sprite) return sizes;
    const int k = indexOf(axis);
    // The engine's sprites have no minimum size of their own: it is their border.
    const Vector2 minSize(sprite->border().x + sprite->border().z, sprite->border().y + sprite->border().w);
    // A sliced or tiled image can shrink until only its borders are left, so it asks for their
    // sum; the other types ask for the full sprite. A 64 pixel sprite with borders of 16 and 16 at
    // scale 1 prefers 32 when sliced and 64 when simple.
    const Vector2 size = type_ == Type::Sliced || type_ == Type::Tiled ? minSize : sprite->rect().size();
    sizes.preferred = component(size, k) / pixelsPerUnit();
    return sizes;
}

void CustomImage::onLoaded() {
    Graphic::onLoaded();
    // setFillOrigin does not check its argument, so the range is enforced here for stored values.
    // Linear methods have the origins 0 and 1, radial ones 0 to 3: a stored 2 stays for Radial360
    // and becomes 0 for Horizontal.
    if (fillOrigin_ < 0) fillOrigin_ = 0;
    const bool linear = fillMethod_ == FillMethod::Horizontal || fillMethod_ == FillMethod::Vertical;
    if (linear && fillOrigin_ > 1) fillOrigin_ = 0;
    if (fillOrigin_ > 3) fillOrigin_ = 0;
    fillAmount_ = fillAmount_ > 0 ? std::min(fillAmount_, 1.f) : 0.f;
}

void CustomImage::populateMesh(MeshBuilder& mesh) {
    // Leaving here without a sprite is what lets GenerateSimpleCroppedSprite use the active sprite
    // unchecked.
    if (!activeSprite()) return Graphic::populateMesh(mesh);
    switch (type_) {
        case Type::Simple: return GenerateSimpleSprite(mesh, preserveAspect_);
        case Type::Sliced: return GenerateSlicedSprite(mesh);
        case Type::Tiled: return GenerateTiledSprite(mesh);
        case Type::Filled: return GenerateFilledSprite(mesh, preserveAspect_);
        case Type::TransparentEdgesBoth: return GenerateTranparentEdgesSprite(mesh, true, true);
        case Type::TransparentEdgesLeft: return GenerateTranparentEdgesSprite(mesh, true, false);
        case Type::TransparentEdgesRight: return GenerateTranparentEdgesSprite(mesh, false, true);
        case Type::SlicedOutside: return GenerateSlicedSpriteV2(mesh, false);
        case Type::SlicedOutsideFixedBorderSize: return GenerateSlicedSpriteV2(mesh, true);
        case Type::Cropped: return GenerateSimpleCroppedSprite(mesh);
    }
    // A number that no type has, from code: the plain quad.
    GenerateSimpleSprite(mesh, false);
}

// Expresses the padding as fractions of the sprite and applies them to the rectangle. A sprite 100
// wide with padding 10 on the left and 20 on the right gives 0.1 and 0.8, so a rectangle 200 wide
// starting at 0 is drawn from 20 to 160.
Vector4 CustomImage::GetDrawingDimensions(bool shouldPreserveAspect) const {
    const auto sprite = activeSprite();
    const Vector4 p = sprite ? sprite->padding() : Vector4();
    const Vector2 size = sprite ? sprite->rect().size() : Vector2();
    Rect r = pixelAdjustedRect();
    const float w = std::round(size.x), h = std::round(size.y);
    const Vector4 f(p.x / w, p.y / h, (w - p.z) / w, (h - p.w) / h);
    if (shouldPreserveAspect && size.sqrMagnitude() > 0) {
        const float a = size.x / size.y;
        const Vector2 pivot = rectTransform().pivot();
        // The sprite is relatively wider than the rectangle, so the width stays and the height
        // shrinks; otherwise the reverse. The freed space is shared out by the pivot: a 200 by 100
        // sprite in a 100 by 100 rectangle gets height 50 and, with a pivot of 0.5, moves up by
        // 25.
        if (a > r.width / r.height) {
            const float old = r.height;
            r.height = r.width * (1 / a);
            r.y += (old - r.height) * pivot.y;
        } else {
            const float old = r.width;
            r.width = r.height * a;
            r.x += (old - r.width) * pivot.x;
        }
    }
    return {r.x + r.width * f.x, r.y + r.height * f.y, r.x + r.width * f.z, r.y + r.height * f.w};
}

Vector4 CustomImage::GetAdjustedBorders(Vector4 border, Rect rect) {
    // Scales both borders by one factor, which keeps their proportion: 30 and 10 on a width of 20
    // become 15 and 5. Borders that fit are left alone, and the test for a zero sum avoids a
    // division by zero.
    const auto adjust = [](float& low, float& high, float size) {
        const float sum = low + high;
        if (sum != 0 && sum > size) {
            const float scale = size / sum;
            low *= scale;
            high *= scale;
        }
    };
    adjust(border.x, border.z, rect.width);
    adjust(border.y, border.w, rect.height);
    return border;
}

void CustomImage::GenerateSimpleSprite(MeshBuilder& mesh, bool preserve) {
    const Vector4 v = GetDrawingDimensions(preserve);
    const Vector4 u = activeSprite() ? activeSprite()->outerUv() : Vector4();
    const Color32 c = color();
    mesh.clear();
    AddQuad(mesh, {v.x, v.y}, {v.z, v.w}, c, {u.x, u.y}, {u.z, u.w});
}

// Lays a grid of four lines each way: padding, inner border, far inner border, far padding. The
// corners keep their size while the edges and the centre stretch, because the inner lines sit at
// fixed distances from the rectangle's sides and take the sprite's inner texture coordinates.
// Without a border there is nothing to slice and the plain quad is drawn.
void CustomImage::GenerateSlicedSprite(MeshBuilder& mesh) {
    if (!hasBorder()) return GenerateSimpleSprite(mesh, false);
    const auto& sprite = *activeSprite();
    const Vector4 outer = sprite.outerUv(), inner = sprite.innerUv();
    const Rect r = pixelAdjustedRect();
    const float ppu = pixelsPerUnit();
    const Vector4 ab = GetAdjustedBorders(sprite.border() / ppu, r);
    const Vector4 pp = sprite.padding() / ppu;
    std::array<Vector2, 4> v{Vector2(pp.x, pp.y), Vector2(ab.x, ab.y), Vector2(r.width - ab.z, r.height - ab.w),
                             Vector2(r.width - pp.z, r.height - pp.w)};
    // The grid was built from a zero origin; this moves it to where the rectangle lies relative to
    // the pivot.
    for (auto& point : v) point += r.position();
    const std::array<Vector2, 4> uv{Vector2(outer.x, outer.y), Vector2(inner.x, inner.y), Vector2(inner.z, inner.w),
                                    Vector2(outer.z, outer.w)};
    mesh.clear();
    AddNineSlices(mesh, v, uv, color(), fillCenter_);
}

// Here the centre cell covers the whole rectangle and the borders lie beyond it, so they take no
// room from it and are not passed through GetAdjustedBorders. The mesh therefore reaches past the
// rectangle.
void CustomImage::GenerateSlicedSpriteV2(MeshBuilder& mesh, bool fixedBorderSize) {
    if (!hasBorder()) return GenerateSimpleSprite(mesh, false);
    const auto& sprite = *activeSprite();
    const Vector4 outer = sprite.outerUv(), inner = sprite.innerUv();
    const Rect r = pixelAdjustedRect();
    Vector4 b = sprite.border();
    if (fixedBorderSize) {
        // Scales the border so that its widest edge equals spritePixelsPerUnit in canvas units and
        // the others keep their proportion. Edges of 10, 20, 10 and 20 with a value of 40 become
        // 20, 40, 20 and 40, whatever the sprite's own scale.
        const float widest = std::max({b.x, b.y, b.z, b.w});
        b = b / widest * spritePixelsPerUnit;
    } else {
        b = b / pixelsPerUnit();
    }
    std::array<Vector2, 4> v{Vector2(-b.x, -b.y), Vector2(0, 0), Vector2(r.width, r.height),
                             Vector2(r.width + b.z, r.height + b.w)};
    for (auto& point : v) point += r.position();
    const std::array<Vector2, 4> uv{Vector2(outer.x, outer.y), Vector2(inner.x, inner.y), Vector2(inner.z, inner.w),
                                    Vector2(outer.z, outer.w)};
    mesh.clear();
    AddNineSlices(mesh, v, uv, color(), fillCenter_);
}

void CustomImage::logTooManyTiles() {
    Debug::logError(format("Too many sprite tiles on Image \"{0}\". The tile size will be increased. To remove the "
                           "limit on the number of tiles, convert the Sprite to an Advanced texture, remove the "
                           "borders, clear the Packing tag and set the Wrap mode to Repeat.",
                           node().name()),
                    Handle<CustomImage>(this));
}

// Repeats the part of the sprite inside its border over the rectangle, tiles the edges along their
// length and draws each corner once. Positions are computed from the rectangle's lower left corner
// and shifted by its position as each quad is added. The starting values stand for a 100 by 100
// sprite without a border when there is no sprite.
void CustomImage::GenerateTiledSprite(MeshBuilder& mesh) {
    const auto sprite = activeSprite();
    Vector4 outer(0, 0, 1, 1), inner(0, 0, 1, 1), border;
    Vector2 spriteSize(100, 100);
    if (sprite) {
        outer = sprite->outerUv();
        inner = sprite->innerUv();
        border = sprite->border();
        spriteSize = sprite->rect().size();
    }
    const Rect r = pixelAdjustedRect();
    const float ppu = pixelsPerUnit();
    // Must come before border is replaced by the fitted one: the tile is the sprite's real centre,
    // while the fitted border may have been shrunk to the rectangle. A 64 pixel sprite with
    // borders of 16 and 16 at scale 1 has a tile of 32.
    float tileWidth = (spriteSize.x - border.x - border.z) / ppu;
    float tileHeight = (spriteSize.y - border.y - border.w) / ppu;
    border = GetAdjustedBorders(border / ppu, r);

    const Vector2 uvMin(inner.x, inner.y), uvMax(inner.z, inner.w);
    const float xMin = border.x, xMax = r.width - border.z, yMin = border.y, yMax = r.height - border.w;
    mesh.clear();
    const Color32 c = color();
    // Borders that use up the sprite leave no centre to repeat, so a single tile spans the space
    // instead and the divisions below do not meet this zero.
    if (tileWidth <= 0) tileWidth = xMax - xMin;
    if (tileHeight <= 0) tileHeight = yMax - yMin;
    const Vector2 at = r.position();

    const bool hasBorder = border.sqrMagnitude() > 0;
    // A texture that wraps can do the repeating itself with one quad, whose coordinates run past
    // 1. This needs a sprite that is neither bordered nor packed, as wrapping repeats the whole
    // texture and not a part of it. A span of 250 with tiles of 100 gives 2.5 repeats. With the
    // centre switched off nothing is drawn.
    if (sprite && !sprite->hasBorder() && !sprite->isPacked() && sprite->repeats()) {
        if (fillCenter_) {
            const Vector2 repeats((xMax - xMin) / tileWidth, (yMax - yMin) / tileHeight);
            AddQuad(mesh, Vector2(xMin, yMin) + at, Vector2(xMax, yMax) + at, c, uvMin * repeats, uvMax * repeats);
        }
        return;
    }

    // In 64 bits and saturating: a span of NaN or of millions of tiles must not be undefined.
    std::int64_t nW = 0, nH = 0;
    // Rounds the counts down and then stretches the tile so that a whole number of them spans the
    // space exactly. Both counts and both sizes are changed together, since the loops below use
    // them as a pair.
    const auto recomputeTileSizes = [&](double tw, double th) {
        nW = floorCount(tw);
        nH = floorCount(th);
        tileWidth = (xMax - xMin) / static_cast<float>(nW);
        tileHeight = (yMax - yMin) / static_cast<float>(nH);
    };
    if (fillCenter_) {
        // Rounded up so that a partly visible last tile is counted; the span helpers below cut it
        // to size.
        nW = tileCount(std::ceil(double{xMax - xMin} / tileWidth));
        nH = tileCount(std::ceil(double{yMax - yMin} / tileHeight));
        // The border adds a ring of one quad on every side, corners included, hence the 2 on each
        // count. At four vertices a quad the limit of 65000 is reached at 16250 quads.
        const std::int64_t tiles = hasBorder ? (nW + 2) * (nH + 2) : nW * nH;
        if (tiles * 4 > maxTiledVertices) {
            logTooManyTiles();
            const double ratio = hasBorder ? double(nW + 2) / double(nH + 2) : double(nW) / double(nH);
            double tw = std::sqrt(16250 / ratio), th = tw * ratio;
            if (hasBorder) {
                tw -= 2;
                th -= 2;
            }
            recomputeTileSizes(tw, th);
        }
    } else if (hasBorder) {
        // Only the ring is drawn here: two quads for each row, two for each column and four
        // corners, which is 2 * (nW + nH + 2).
        nW = tileCount(std::ceil(double{xMax - xMin} / tileWidth));
        nH = tileCount(std::ceil(double{yMax - yMin} / tileHeight));
        if ((nW + nH + 2) * 2 * 4 > maxTiledVertices) {
            logTooManyTiles();
            const double ratio = double(nW) / double(nH);
            const double tw = 16246 / ((ratio + 1) * 2);
            recomputeTileSizes(tw, ratio * tw);
        }
    }

    // Gives the vertical range of row j, cutting a row that passes the top edge and its texture
    // coordinate in the same proportion. With a height of 250 and tiles of 100, row 2 runs from
    // 200 to 300, is cut to 250 and shows half of the tile. For an uncut row clippedTop is not
    // written, so the caller must set it first. The coordinate is worked out before y2 is
    // overwritten, because it needs the uncut height.
    const auto rowSpan = [&](std::int64_t j, float& y1, float& y2, float& clippedTop) {
        y1 = yMin + static_cast<float>(j) * tileHeight;
        y2 = yMin + static_cast<float>(j + 1) * tileHeight;
        if (y2 > yMax) {
            clippedTop = uvMin.y + (uvMax.y - uvMin.y) * (yMax - y1) / (y2 - y1);
            y2 = yMax;
        }
    };
    const auto columnSpan = [&](std::int64_t i, float& x1, float& x2, float& clippedRight) {
        x1 = xMin + static_cast<float>(i) * tileWidth;
        x2 = xMin + static_cast<float>(i + 1) * tileWidth;
        if (x2 > xMax) {
            clippedRight = uvMin.x + (uvMax.x - uvMin.x) * (xMax - x1) / (x2 - x1);
            x2 = xMax;
        }
    };

    if (fillCenter_) {
        float clippedTop = uvMax.y;
        for (std::int64_t j = 0; j < nH; ++j) {
            float y1 = 0, y2 = 0;
            rowSpan(j, y1, y2, clippedTop);
            // Starts again in each row, because the last column of the row before may have left it
            // cut.
            float clippedRight = uvMax.x;
            for (std::int64_t i = 0; i < nW; ++i) {
                float x1 = 0, x2 = 0;
                columnSpan(i, x1, x2, clippedRight);
                AddQuad(mesh, Vector2(x1, y1) + at, Vector2(x2, y2) + at, c, uvMin, {clippedRight, clippedTop});
            }
        }
    }
    if (!hasBorder) return;

    // Left and right edges: horizontally they show the border strip between the outer and inner
    // coordinates, vertically they repeat and are cut with the same rows as the centre, so the two
    // line up.
    float clippedTop = uvMax.y;
    for (std::int64_t j = 0; j < nH; ++j) {
        float y1 = 0, y2 = 0;
        rowSpan(j, y1, y2, clippedTop);
        AddQuad(mesh, Vector2(0, y1) + at, Vector2(xMin, y2) + at, c, {outer.x, uvMin.y}, {uvMin.x, clippedTop});
        AddQuad(mesh, Vector2(xMax, y1) + at, Vector2(r.width, y2) + at, c, {uvMax.x, uvMin.y}, {outer.z, clippedTop});
    }
    // Bottom and top edges, the same with the axes exchanged.
    float clippedRight = uvMax.x;
    for (std::int64_t i = 0; i < nW; ++i) {
        float x1 = 0, x2 = 0;
        columnSpan(i, x1, x2, clippedRight);
        AddQuad(mesh, Vector2(x1, 0) + at, Vector2(x2, yMin) + at, c, {uvMin.x, outer.y}, {clippedRight, uvMin.y});
        AddQuad(mesh, Vector2(x1, yMax) + at, Vector2(x2, r.height) + at, c, {uvMin.x, uvMax.y},
                {clippedRight, outer.w});
    }
    // The corners fill the fitted border areas and never repeat.
    AddQuad(mesh, Vector2(0, 0) + at, Vector2(xMin, yMin) + at, c, {outer.x, outer.y}, {uvMin.x, uvMin.y});
    AddQuad(mesh, Vector2(xMax, 0) + at, Vector2(r.width, yMin) + at, c, {uvMax.x, outer.y}, {outer.z, uvMin.y});
    AddQuad(mesh, Vector2(0, yMax) + at, Vector2(xMin, r.height) + at, c, {outer.x, uvMax.y}, {uvMin.x, outer.w});
    AddQuad(mesh, Vector2(xMax, yMax) + at, Vector2(r.width, r.height) + at, c, {uvMax.x, uvMax.y}, {outer.z, outer.w});
}

// Linear methods shorten the quad; radial ones cut it, or two halves or four quarters of it, with
// RadialCut. An amount below 0.001 leaves an empty mesh, and a radial fill of 1 skips the cutting
// and draws the full quad at the end.
void CustomImage::GenerateFilledSprite(MeshBuilder& mesh, bool preserve) {
    mesh.clear();
    if (fillAmount_ < 0.001f) return;
    const Vector4 v = GetDrawingDimensions(preserve);
    const Vector4 outer = activeSprite() ? activeSprite()->outerUv() : Vector4();
    float x0 = v.x, y0 = v.y, x1 = v.z, y1 = v.w;
    float tx0 = outer.x, ty0 = outer.y, tx1 = outer.z, ty1 = outer.w;

    if (fillMethod_ == FillMethod::Horizontal || fillMethod_ == FillMethod::Vertical) {
        if (fillMethod_ == FillMethod::Horizontal) {
            const float fill = (tx1 - tx0) * fillAmount_;
            // Origin 1 keeps the far edge and moves the near one. The texture coordinates move by
            // the same fraction, so the sprite is uncovered and not squeezed: for x from 0 to 200
            // and an amount of 0.25, the quad runs from 150 to 200 and shows the last quarter.
            if (fillOrigin_ == 1) {
                x0 = x1 - (x1 - x0) * fillAmount_;
                tx0 = tx1 - fill;
            } else {
                x1 = x0 + (x1 - x0) * fillAmount_;
                tx1 = tx0 + fill;
            }
        } else {
            const float fill = (ty1 - ty0) * fillAmount_;
            if (fillOrigin_ == 1) {
                y0 = y1 - (y1 - y0) * fillAmount_;
                ty0 = ty1 - fill;
            } else {
                y1 = y0 + (y1 - y0) * fillAmount_;
                ty1 = ty0 + fill;
            }
        }
    }

    // Corner order is lower left, upper left, upper right, lower right, which both AddQuad and the
    // corner numbers of RadialCut rely on.
    std::array<Vector3, 4> q{Vector3(x0, y0, 0), Vector3(x0, y1, 0), Vector3(x1, y1, 0), Vector3(x1, y0, 0)};
    std::array<Vector3, 4> t{Vector3(tx0, ty0, 0), Vector3(tx0, ty1, 0), Vector3(tx1, ty1, 0), Vector3(tx1, ty0, 0)};
    const Color32 c = color();

    // Sets q and t to a part of the full quad, given as fractions of it. It rewrites the x and y
    // of all four corners, which is needed before each cut because RadialCut changes the arrays in
    // place.
    const auto setCell = [&](float fx0, float fx1, float fy0, float fy1) {
        q[0].x = q[1].x = lerp(x0, x1, fx0);
        q[2].x = q[3].x = lerp(x0, x1, fx1);
        q[0].y = q[3].y = lerp(y0, y1, fy0);
        q[1].y = q[2].y = lerp(y0, y1, fy1);
        t[0].x = t[1].x = lerp(tx0, tx1, fx0);
        t[2].x = t[3].x = lerp(tx0, tx1, fx1);
        t[0].y = t[3].y = lerp(ty0, ty1, fy0);
        t[1].y = t[2].y = lerp(ty0, ty1, fy1);
    };

    if (fillAmount_ < 1 && fillMethod_ != FillMethod::Horizontal && fillMethod_ != FillMethod::Vertical) {
        if (fillMethod_ == FillMethod::Radial90) {
            if (RadialCut(q, t, fillAmount_, fillClockwise_, fillOrigin_)) AddQuad(mesh, q, c, t);
            return;
        }
        if (fillMethod_ == FillMethod::Radial180) {
            for (int side = 0; side < 2; ++side) {
                // Exchanges the halves for the origins 2 and 3, so that side 0 is the half a
                // clockwise sweep enters first: the left half from the bottom, the right half from
                // the top.
                const int even = fillOrigin_ > 1 ? 1 : 0;
                if (fillOrigin_ == 0 || fillOrigin_ == 2) {
                    if (side == even) {
                        setCell(0, 0.5f, 0, 1);
                    } else {
                        setCell(0.5f, 1, 0, 1);
                    }
                } else if (side == even) {
                    setCell(0, 1, 0.5f, 1);
                } else {
                    setCell(0, 1, 0, 0.5f);
                }
                // Each half takes its own share of the sweep. At 0.75 clockwise, side 0 gets 1 and
                // side 1 gets 0.5; counterclockwise the shares are exchanged.
                const float amount = fillClockwise_ ? math::clamp01(fillAmount_ * 2 - static_cast<float>(side))
                                                    : math::clamp01(fillAmount_ * 2 - static_cast<float>(1 - side));
                // The corner passed is the one that lies at the middle of the origin's edge, the
                // point both halves turn around. For origin 0 that is corner 3 of the left half
                // and corner 0 of the right one.
                if (RadialCut(q, t, amount, fillClockwise_, (side + fillOrigin_ + 3) % 4)) AddQuad(mesh, q, c, t);
            }
            return;
        }
        for (int corner = 0; corner < 4; ++corner) {
            const float fx0 = corner < 2 ? 0 : 0.5f, fx1 = corner < 2 ? 0.5f : 1;
            const float fy0 = corner == 0 || corner == 3 ? 0 : 0.5f, fy1 = corner == 0 || corner == 3 ? 0.5f : 1;
            setCell(fx0, fx1, fy0, fy1);
            // The place of this quarter in a clockwise sweep from the origin. With 0.625 clockwise
            // the scaled amount is 2.5, so the quarters with k 0 and 1 are full, k 2 is half
            // filled and k 3 is dropped.
            const int k = (corner + fillOrigin_) % 4;
            const float amount = fillClockwise_ ? math::clamp01(fillAmount_ * 4 - static_cast<float>(k))
                                                : math::clamp01(fillAmount_ * 4 - static_cast<float>(3 - k));
            // The opposite corner of a quarter is the centre of the image, around which the sweep
            // turns.
            if (RadialCut(q, t, amount, fillClockwise_, (corner + 2) % 4)) AddQuad(mesh, q, c, t);
        }
        return;
    }
    AddQuad(mesh, q, c, t);
}

// Moves corners of the quad so that it keeps only the part swept around the given corner, which
// itself stays in place. The angle is fill times 90 degrees, measured as if the quad were square,
// so the ray meets the edges at the same fractions whatever the real proportions.
bool CustomImage::RadialCut(std::array<Vector3, 4>& xy, std::array<Vector3, 4>& uv, float fill, bool invert,
                            int corner) {
    if (fill < 0.001f) return false;
    // From one corner to the next the horizontal and vertical sides change roles, so the direction
    // has to be flipped for odd corners to keep the same turn on screen.
    if ((corner & 1) == 1) invert = !invert;
    // Nothing to cut. Inverted full cuts go on with an angle of 0, which leaves the corners where
    // they are.
    if (!invert && fill > 0.999f) return true;
    float angle = math::clamp01(fill);
    if (invert) angle = 1 - angle;
    angle *= math::pi * 0.5f;
    const float cosine = std::cos(angle), sine = std::sin(angle);
    // Dividing both values by the larger one gives the point where the ray leaves the quad. For
    // corner 0, not inverted, a fill of 1/3 is 30 degrees: the cosine becomes 1 and the sine
    // 0.577, so corners 1 and 2 both move to the right edge at 57.7 percent of the height and a
    // triangle remains. At 60 degrees only corner 1 moves, along the top edge.
    const auto cut = [&](std::array<Vector3, 4>& p) {
        float c = cosine, s = sine;
        const int i0 = corner, i1 = (corner + 1) % 4, i2 = (corner + 2) % 4, i3 = (corner + 3) % 4;
        if ((corner & 1) == 1) {
            if (s > c) {
                c /= s;
                s = 1;
                if (invert) {
                    p[i1].x = lerp(p[i0].x, p[i2].x, c);
                    p[i2].x = p[i1].x;
                }
            } else if (c > s) {
                s /= c;
                c = 1;
                if (!invert) {
                    p[i2].y = lerp(p[i0].y, p[i2].y, s);
                    p[i3].y = p[i2].y;
                }
            } else {
                c = s = 1;
            }
            if (!invert) {
                p[i3].x = lerp(p[i0].x, p[i2].x, c);
            } else {
                p[i1].y = lerp(p[i0].y, p[i2].y, s);
            }
        } else {
            if (c > s) {
                s /= c;
                c = 1;
                if (!invert) {
                    p[i1].y = lerp(p[i0].y, p[i2].y, s);
                    p[i2].y = p[i1].y;
                }
            } else if (s > c) {
                c /= s;
                s = 1;
                if (invert) {
                    p[i2].x = lerp(p[i0].x, p[i2].x, c);
                    p[i3].x = p[i2].x;
                }
            } else {
                c = s = 1;
            }
            if (invert) {
                p[i3].y = lerp(p[i0].y, p[i2].y, s);
            } else {
                p[i1].x = lerp(p[i0].x, p[i2].x, c);
            }
        }
    };
    // The same fractions are applied to positions and texture coordinates, so the remaining part
    // shows the sprite undistorted.
    cut(xy);
    cut(uv);
    return true;
}

// Draws three strips, where the outer two each take the fraction fillAmount of the size and blend
// from clear to the full colour. Only the alpha is set to 0, so the hue does not shift. With a
// width of 200 and an amount of 0.1 the strips are 20 wide and the middle runs from 20 to 180.
void CustomImage::GenerateTranparentEdgesSprite(MeshBuilder& mesh, bool transparentLeft, bool transparentRight) {
    const Vector4 v = GetDrawingDimensions(false);
    const Color32 c = color();
    Color32 l = c, r = c;
    if (transparentLeft) l.a = 0;
    if (transparentRight) r.a = 0;
    const float f = fillAmount_;
    mesh.clear();
    if (fillMethod_ == FillMethod::Horizontal) {
        const float m = (v.z - v.x) * f;
        AddQuad(mesh, {v.x, v.y}, {v.x + m, v.w}, {l, l, c, c}, {0, 0}, {f, 1});
        AddQuad(mesh, {v.x + m, v.y}, {v.z - m, v.w}, {c, c, c, c}, {f, 0}, {1 - f, 1});
        AddQuad(mesh, {v.z - m, v.y}, {v.z, v.w}, {c, c, r, r}, {1 - f, 0}, {1, 1});
    } else if (fillMethod_ == FillMethod::Vertical) {
        const float m = (v.w - v.y) * f;
        // For the vertical method transparentLeft fades the bottom edge and transparentRight the
        // top one; the colours are therefore given to the two lower or the two upper vertices.
        AddQuad(mesh, {v.x, v.y}, {v.z, v.y + m}, {l, c, c, l}, {0, 0}, {1, f});
        AddQuad(mesh, {v.x, v.y + m}, {v.z, v.w - m}, {c, c, c, c}, {0, f}, {1, 1 - f});
        AddQuad(mesh, {v.x, v.w - m}, {v.z, v.w}, {c, r, r, c}, {0, 1 - f}, {1, 1});
    }
    // A radial method has no edges to fade: the mesh stays empty.
}

// Keeps the drawn area and trims the texture coordinates equally on two opposite sides until their
// proportions match the rectangle. A square sprite in a 200 by 100 rectangle has a of 1 and ra of
// 2, so a quarter of its height goes at the top and at the bottom.
void CustomImage::GenerateSimpleCroppedSprite(MeshBuilder& mesh) {
    const Vector4 v = GetDrawingDimensions(false);
    Vector4 u = activeSprite()->outerUv();
    const Vector2 size = activeSprite()->rect().size();
    const Rect r = pixelAdjustedRect();
    if (size.sqrMagnitude() > 0) {
        const float a = size.x / size.y, ra = r.width / r.height;
        if (a < ra) {
            const float cut = (u.w - u.y) * 0.5f * (1 - a / ra);
            u.y += cut;
            u.w -= cut;
        } else {
            const float cut = (u.z - u.x) * 0.5f * (1 - ra / a);
            u.x += cut;
            u.z -= cut;
        }
    }
    const Color32 c = color();
    mesh.clear();
    AddQuad(mesh, {v.x, v.y}, {v.z, v.w}, c, {u.x, u.y}, {u.z, u.w});
}

// Expects a point measured from the rectangle's lower left corner and an active sprite. Simple and
// filled images scale it; for the other types each axis is handled by itself, according to whether
// the point lies in the low border, the high border or between them.
Vector2 CustomImage::MapCoordinate(Vector2 local, Rect rect) const {
    const auto& sprite = *activeSprite();
    const Rect s = sprite.rect();
    if (type_ == Type::Simple || type_ == Type::Filled) {
        return {local.x * s.width / rect.width, local.y * s.height / rect.height};
    }
    const Vector4 border = sprite.border();
    const Vector4 ab = GetAdjustedBorders(border / pixelsPerUnit(), rect);
    for (int k = 0; k < 2; ++k) {
        const float size = component(rect.size(), k), spriteSize = component(s.size(), k);
        const float low = component(ab, k), high = component(ab, k + 2);
        const float borderLow = component(border, k), borderHigh = component(border, k + 2);
        float& at = componentRef(local, k);
        if (at <= low) continue;
        // The high border is measured from the far end. With a size of 200, a sprite of 64 and
        // borders of 16 at scale 1, a point at 190 becomes 54.
        if (size - at <= high) {
            at -= size - spriteSize;
        } else if (type_ == Type::Sliced) {
            // The stretched centre maps in proportion: with the same numbers, 100 is halfway from
            // 16 to 184 and becomes 32, halfway from 16 to 48.
            at = lerp(borderLow, spriteSize - borderHigh, math::inverseLerp(low, size - high, at));
        } else {
            // Otherwise the centre repeats, so the distance past the low border is wrapped to the
            // centre's length: with the same sprite, 60 is 44 past the border, wraps to 12 and
            // becomes 28.
            at = math::repeat(at - low, spriteSize - borderLow - borderHigh) + borderLow;
        }
    }
    return local;
}

bool CustomImage::acceptsHit(Vector2 screenPoint, Handle<Camera> camera) {
    const float threshold = alphaHitTestMinimumThreshold_;
    // The default threshold of 0 accepts each hit without looking at the texture. Above 1 no alpha
    // can reach the threshold, so the hit is refused at once.
    if (threshold <= 0) return true;
    if (threshold > 1) return false;
    const auto sprite = activeSprite();
    if (!sprite) return true;
    const auto maybeLocal = RectUtility::screenToLocal(transform(), screenPoint, camera);
    if (maybeLocal.isNone()) return false;
    const Rect r = pixelAdjustedRect();
    const Vector2 pivot = rectTransform().pivot();
    // The local point is relative to the pivot; adding the pivot's share of the size moves the
    // origin to the lower left corner, as MapCoordinate expects.
    Vector2 local = maybeLocal.unsafeGet() + Vector2(pivot.x * r.width, pivot.y * r.height);
    local = MapCoordinate(local, r);
    const Rect t = sprite->rect();
    const auto texture = sprite->texture();
    // The sprite may be one part of a larger texture, so the pixel is first placed within the
    // sprite's rectangle and then divided by the texture's size. Pixel 16 of a sprite starting at
    // 128 in a texture 256 wide gives 144 / 256, or 0.5625.
    const float u = lerp(t.xMin(), t.xMax(), local.x / t.width) / static_cast<float>(texture->width());
    const float w = lerp(t.yMin(), t.yMax(), local.y / t.height) / static_cast<float>(texture->height());
    return texture->getPixelBilinear(u, w).a >= threshold;
}

} // namespace vrk
