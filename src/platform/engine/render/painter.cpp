#include "platform/engine/render/painter.h"

#include <algorithm>

#include "core/math/vector_exts.h"
#include "platform/engine/loop/time.h"
#include "platform/engine/render/assets/atlas.h"

namespace kestrum {
namespace {

/// From this many pixels on, a cheaper way to fill them is worth a draw call of its own.
constexpr float largeArea = 128 * 128;
constexpr size_t trianglesSampledForDensity = 16;
/// How far back a group of triangles looks for a batch to join: batches passed, and their footprints compared.
constexpr size_t batchesLookedBack = 16;
constexpr int footprintsLookedAt = 256;
constexpr uint32_t quadCorners[] = {0, 1, 2, 2, 3, 0};

const Material& defaultMaterial() {
    static Handle<Material> instance;
    if (!instance) instance = create<Material>();
    return *instance;
}

size_t indexCountOf(const DrawItem& item) {
    return item.indices.empty() ? item.vertices.size() / 4 * 6 : item.indices.size() / 3 * 3;
}

uint32_t indexAt(const DrawItem& item, size_t i) {
    if (item.indices.empty()) return i / 6 * 4 + quadCorners[i % 6];
    return checkIndex(item.indices[i], item.vertices.size());
}

Vector3 rgbOf(Color color) { return {color.r, color.g, color.b}; }

/// Appends `colour * gain + alpha * lift` to the state's grading.
void grade(DrawState& state, Vector3 gain, Vector3 lift) {
    // Less than the display can show is not worth the slower shader.
    if ((gain - Vector3::one).sqrMagnitude() + lift.sqrMagnitude() < 1e-4f) return;
    state.grades = true;
    state.gain = Vector3::scale(state.gain, gain);
    state.lift = Vector3::scale(state.lift, gain) + lift;
}

void mixTowards(DrawState& state, Color color) {
    if (color.a > 0) grade(state, Vector3::one * (1 - color.a), rgbOf(color) * color.a);
}

/// Light that is added is a premultiplied colour that covers nothing, so it shares batches with the rest.
Color32 premultiplied(Color color, bool additive) {
    const float alpha = math::clamp01(color.a);
    return Color(color.r * alpha, color.g * alpha, color.b * alpha, additive ? 0 : alpha);
}

/// Whether the box from `low` to `high` (in pixels) holds no pixel centre of `clip`: then the scissor would drop
/// all of it, and the driver's work on it is better saved.
bool missesClip(Vector2 low, Vector2 high, const PixelRect& clip) {
    const auto left = static_cast<float>(clip.x), bottom = static_cast<float>(clip.y);
    return !(high.x > left && high.y > bottom && low.x < left + static_cast<float>(clip.width) &&
             low.y < bottom + static_cast<float>(clip.height));
}

bool isInside(Vector2 low, Vector2 high, const PixelRect& clip) {
    return low.x >= static_cast<float>(clip.x) && low.y >= static_cast<float>(clip.y) &&
           high.x <= static_cast<float>(clip.x + clip.width) && high.y <= static_cast<float>(clip.y + clip.height);
}

/// Whether a pixel centre, at k + 0.5, may lie in both ranges, with what the rasteriser's snapping moves an edge:
/// pixels covered by two triangles have their centres in both boxes. Boxes that abut on a pixel edge share none.
bool sharePixelCentre(float lowA, float highA, float lowB, float highB) {
    constexpr float snapping = 1.f / 128;
    const float low = std::max(lowA, lowB) - snapping, high = std::min(highA, highB) + snapping;
    return std::floor(high - 0.5f) >= std::ceil(low - 0.5f);
}

/// Whether something of `batch` may cover a pixel of the box from `low` to `high`; past `budget` it answers yes.
bool touches(const DrawList& list, const DrawList::Batch& batch, Vector2 low, Vector2 high, int& budget) {
    for (auto i = batch.lastFootprint; i >= 0; i = list.footprints[i].previous) {
        const auto& other = list.footprints[i];
        if (--budget < 0) return true;
        if (sharePixelCentre(low.x, high.x, other.low.x, other.high.x) &&
            sharePixelCentre(low.y, high.y, other.low.y, other.high.y))
            return true;
    }
    return false;
}

/// A quad whose sides follow the axes both on the target and in its sprite.
struct UprightQuad {
    Vector2 minUv, maxUv;
    /// At the corners (min, min), (max, min), (min, max) and (max, max) of the sprite's coordinates.
    DeviceVertex corners[4];

    /// None unless the six indexes at `begin` make a large one that stays inside its sprite.
    static Option<UprightQuad> find(const DrawItem& item, size_t begin, const DeviceVertex* projected) {
        const auto index = [&](size_t i) { return indexAt(item, begin + i); };
        if (index(2) != index(3) || index(0) != index(5)) return None;
        const auto firstUv = item.vertices[index(0)].uv, oppositeUv = item.vertices[index(2)].uv;
        UprightQuad quad{Vector2::min(firstUv, oppositeUv), Vector2::max(firstUv, oppositeUv)};
        const auto diagonal = projected[index(2)].pixel - projected[index(0)].pixel;
        if (std::abs(diagonal.x * diagonal.y) < largeArea) return None;
        if (std::min(quad.minUv.x, quad.minUv.y) < 0 || std::max(quad.maxUv.x, quad.maxUv.y) > 1) return None;

        unsigned filled = 0;
        for (const size_t i : {0, 1, 2, 4}) {
            const auto uv = item.vertices[index(i)].uv;
            const int slot = (uv.x > quad.minUv.x) + 2 * (uv.y > quad.minUv.y);
            quad.corners[slot] = projected[index(i)];
            filled |= 1u << slot;
        }
        const auto fits = [&](size_t i) {
            return (quad.pixelAt(item.vertices[index(i)].uv) - projected[index(i)].pixel).sqrMagnitude() < 1e-4f;
        };
        return filled == 0b1111 && fits(1) && fits(4) && fits(0) && fits(2) ? some(quad) : None;
    }

    Vector2 fractionAt(Vector2 uv) const { return (uv - minUv) / (maxUv - minUv); }
    Vector2 pixelAt(Vector2 uv) const {
        return corners[0].pixel + (corners[3].pixel - corners[0].pixel) * fractionAt(uv);
    }
    Color colorAt(Vector2 uv) const {
        const auto [x, y] = fractionAt(uv);
        return Color::lerp(Color::lerp(corners[0].color, corners[1].color, x),
                           Color::lerp(corners[2].color, corners[3].color, x), y);
    }
};

} // namespace

Painter::Painter(DrawList* list, const Projection& projection, Camera* camera)
    : list_(list), projection_(projection), camera_(camera) {
    scope.clip = {0, 0, static_cast<int>(projection.targetSize.x), static_cast<int>(projection.targetSize.y)};
    whole_ = scope.clip;
    using namespace ShaderNames;
    const auto& globals = globalShaderProperties();
    if (camera && (globals.isKeywordEnabled(fogVertexKeyword) || globals.isKeywordEnabled(fogPixelKeyword))) {
        fog_ = {globals.getTexture(fogNormal), globals.getTexture(fogMultiply), globals.getFloat(fogMin),
                globals.getFloat(fogSize)};
    }
}

Painter::~Painter() { finish(); }

void Painter::finish() {
    if (!list_ || !std::exchange(scattered_, false)) return;
    auto& indices = list_->indices;
    auto& footprints = list_->footprints;
    auto& ordered = list_->spareIndices;
    ordered.resize(indices.size());
    uint32_t next = 0;
    for (auto& batch : list_->batches) {
        batch.firstIndex = next;
        next += batch.indexCount;
        // From the batch's last group back to its first, each just before the one after it.
        uint32_t end = next;
        for (auto i = batch.lastFootprint; i >= 0; i = footprints[i].previous) {
            auto& group = footprints[i];
            end -= group.indexCount;
            std::copy_n(indices.begin() + group.firstIndex, group.indexCount, ordered.begin() + end);
            group.firstIndex = end;
        }
    }
    indices.swap(ordered);
}

void Painter::drawSprite(Sprite& sprite, const Matrix& transform, Color tint, const Material* material) {
    const auto area = sprite.localRect();
    const auto corner = [&](Vector2 uv) { return Vertex{.position = area.pointAt(uv), .uv = uv, .uv1 = uv}; };
    const Vertex corners[] = {corner({0, 0}), corner({0, 1}), corner({1, 1}), corner({1, 0})};
    draw({.vertices = corners, .transform = &transform, .sprite = &sprite, .material = material, .tint = tint});
}

void Painter::draw(const DrawItem& item) {
    if (!list_) return;
    const auto& material = item.material ? *item.material : defaultMaterial();
    const auto tint = item.tint * scope.tint * material.resolved().tint;
    if (!(tint.a > 0) || indexCountOf(item) == 0) return;

    const size_t first = list_->vertices.size();
    const auto covered = project(item);
    if (!(covered.width > 0 && covered.height > 0)) return list_->vertices.resize(first);
    if (!item.indices.empty()) return paint(item, material, tint, first, covered);

    // Quads that the clip hides wholly are left out before their colours, textures and triangles are worked out.
    const size_t quadCount = item.vertices.size() / 4;
    const auto isSeen = [&](size_t quad) {
        const auto* corners = &list_->vertices[first + quad * 4];
        Vector2 low = corners[0].pixel, high = low;
        for (int i = 1; i < 4; ++i) {
            low = Vector2::min(low, corners[i].pixel);
            high = Vector2::max(high, corners[i].pixel);
        }
        return !missesClip(low, high, scope.clip);
    };
    size_t quad = 0;
    while (quad < quadCount && isSeen(quad)) ++quad;
    if (quad == quadCount) return paint(item, material, tint, first, covered);

    // Only for the main thread's painting, and kept so that steady frames allocate nothing.
    thread_local std::vector<Vertex> seen;
    seen.assign(item.vertices.begin(), item.vertices.begin() + static_cast<std::ptrdiff_t>(quad * 4));
    for (++quad; quad < quadCount; ++quad) {
        if (!isSeen(quad)) continue;
        std::copy_n(&list_->vertices[first + quad * 4], 4, &list_->vertices[first + seen.size()]);
        seen.insert(seen.end(), item.vertices.begin() + static_cast<std::ptrdiff_t>(quad * 4),
                    item.vertices.begin() + static_cast<std::ptrdiff_t>(quad * 4 + 4));
    }
    list_->vertices.resize(first + seen.size());
    if (seen.empty()) return;
    DrawItem part = item;
    part.vertices = seen;
    paint(part, material, tint, first, covered);
}

void Painter::paint(const DrawItem& item, const Material& material, Color tint, size_t first, Rect covered) {
    auto* projected = &list_->vertices[first];
    const bool isLarge = covered.width * covered.height >= largeArea;

    auto state = stateFor(item, material);
    auto region = chooseRegion(item, material, projected);
    // Under a cover, until it is made.
    if (region.waits) return list_->vertices.resize(first);
    if (region.texture) region.texture->drawnInFrame_ = Time::frameCount();
    state.texture = region.isPlainWhite && !state.material ? nullptr : region.texture.get();
    // A small one in plain colours takes the white pixels of the page drawn just before, as it would join its call.
    if (!state.texture && !state.material && !isLarge && last_.isSome() && Atlas::isPage(last_.get().texture)) {
        state.texture = last_.get().texture;
        region.uv = {Atlas::whitePixel(), {}};
    }

    const Rect uv(region.uv.pointAt(material.mainTextureOffset), region.uv.size() * material.mainTextureScale);
    const bool additive = item.additive || material.blend == BlendMode::Additive;
    bool isOpaque = region.isOpaque;
    for (size_t i = 0; i < item.vertices.size(); ++i) {
        const auto& vertex = item.vertices[i];
        const bool sameColor = i > 0 && vertex.color == item.vertices[i - 1].color;
        projected[i].color = sameColor ? projected[i - 1].color : premultiplied(tint * vertex.color, additive);
        projected[i].uv = uv.pointAt(vertex.uv);
        projected[i].uv1 = vertex.uv1;
        isOpaque &= projected[i].color.a == 255;
    }
    const bool cutsHoles = state.disintegrates || state.mask.texture || state.material;
    if (isOpaque && !cutsHoles && state.blend == DrawState::Blend::Over) {
        // Opaque pixels look the same replaced or blended over, so the way of the triangles before is taken where
        // that joins them; else a large area is replaced, which saves reading what lies under it.
        auto replacing = state;
        replacing.blend = DrawState::Blend::Replace;
        const auto* last = last_.isSome() ? &last_.get() : nullptr;
        if (last && *last == replacing) state = replacing;
        if (isLarge && !(last && *last == state)) state = replacing;
    }

    const size_t count = indexCountOf(item);
    const bool mayPatch = isLarge && state.texture && !region.patches.empty() && uv == region.uv &&
                          !state.disintegrates && !state.material && material.blend != BlendMode::Opaque;
    if (!mayPatch || count % 6 != 0) return appendIndices(item, first, state, 0, count);
    for (size_t i = 0; i < count; i += 6) {
        if (!tryAppendPatches(item, first, state, i, region)) appendIndices(item, first, state, i, i + 6);
    }
}

bool Painter::tryAppendPatches(const DrawItem& item, uint32_t firstVertex, DrawState state, size_t begin,
                               const SpriteRegion& region) {
    const auto found = UprightQuad::find(item, begin, &list_->vertices[firstVertex]);
    if (found.isNone()) return false;
    const auto& quad = found.get();
    for (const auto& patch : region.patches) {
        const auto low = Vector2::max(patch.min, quad.minUv), high = Vector2::min(patch.max, quad.maxUv);
        if (low.x >= high.x || low.y >= high.y) continue;
        // The textured patches come first.
        if (patch.isSmooth) state.texture = nullptr;
        const auto lowPixel = quad.pixelAt(low), highPixel = quad.pixelAt(high);
        if (missesClip(Vector2::min(lowPixel, highPixel), Vector2::max(lowPixel, highPixel), state.clip)) continue;
        const auto corner = static_cast<uint32_t>(list_->vertices.size());
        for (const auto uv : {low, Vector2(low.x, high.y), high, Vector2(high.x, low.y)}) {
            const auto color = quad.colorAt(uv) * (patch.isSmooth ? patch.colorAt(uv) : Color::white);
            list_->vertices.push_back({quad.pixelAt(uv), region.uv.pointAt(uv), uv, color});
        }
        appendIndices({}, corner, state, 0, 6);
    }
    return true;
}

Rect Painter::project(const DrawItem& item) {
    const auto toView = item.transform ? projection_.worldToView * *item.transform : projection_.worldToView;
    Vector2 low = Vector2::one * math::infinity, high = -low;
    for (const auto& vertex : item.vertices) {
        const auto view = toView.multiplyPoint(vertex.position);
        if (!(view.z >= projection_.nearDepth)) return {};
        const auto pixel = projection_.viewToPixel(view);
        list_->vertices.push_back({pixel});
        low = Vector2::min(pixel, low);
        high = Vector2::max(pixel, high);
    }
    return Rect::minMax(low, high).intersection(Rect(scope.clip.x, scope.clip.y, scope.clip.width, scope.clip.height));
}

float Painter::densityOf(const DrawItem& item, const Sprite& sprite, const DeviceVertex* projected,
                         Vector2 uvScale) const {
    const auto nominal = sprite.rect().size() * uvScale;
    const size_t stride = item.indices.empty() ? 6 : 3;
    const size_t end = std::min(indexCountOf(item), trianglesSampledForDensity * stride);
    float squared = 0;
    for (size_t i = 0; i < end; i += stride) {
        const auto a = indexAt(item, i), b = indexAt(item, i + 1), c = indexAt(item, i + 2);
        const auto& uv = item.vertices[a].uv;
        const float source =
            VectorExts::cross(item.vertices[b].uv - uv, item.vertices[c].uv - uv) * nominal.x * nominal.y;
        const float shown =
            VectorExts::cross(projected[b].pixel - projected[a].pixel, projected[c].pixel - projected[a].pixel);
        if (source != 0) squared = std::max(squared, std::abs(shown / source));
        // A sliced sprite begins with a corner, and its stretched cells need no detail.
        if (squared > 0 && sprite.hasBorder()) break;
    }
    return squared > 0 ? std::sqrt(squared) : 1;
}

SpriteRegion Painter::chooseRegion(const DrawItem& item, const Material& material,
                                   const DeviceVertex* projected) const {
    auto* texture = item.texture ? item.texture : material.mainTexture.get();
    if (!item.sprite && !texture) return {.isOpaque = true};
    auto* sprite = item.sprite ? item.sprite : texture->picture_.get();
    if (!sprite) return {texture};
    const bool repeating = item.sprite ? sprite->repeats() : texture->wrapMode == WrapMode::Repeat;
    // What a camera draws is covered by a loading screen while one is up; the screen's own overlay is not.
    return sprite->region(densityOf(item, *sprite, projected, material.mainTextureScale), repeating,
                          camera_ != nullptr);
}

DrawState Painter::stateFor(const DrawItem& item, const Material& material) const {
    const auto& values = material.resolved();
    DrawState state{.clip = scope.clip, .mask = scope.mask};
    state.distanceField = item.distanceField;
    if (!material.shader.empty()) state.material = &material;
    if (material.blend == BlendMode::Multiply && !item.additive) state.blend = DrawState::Blend::Multiply;
    if (material.blend == BlendMode::Opaque && !item.additive) state.blend = DrawState::Blend::Replace;
    if (values.disintegrates) {
        state.disintegrates = true;
        state.disintegration = {values.disintegrateValue, std::max(values.disintegrateSize, 1e-4f)};
    }
    grade(state, Vector3::one - rgbOf(item.darkTint), rgbOf(item.darkTint));
    mixTowards(state, values.colorLerp);
    if (values.overlay.a > 0) grade(state, Vector3::one, rgbOf(values.overlay) * values.overlay.a);
    if (fog_.normal && fog_.multiply && scope.fog && material.receivesFog) applyFog(item, state);
    return state;
}

void Painter::applyFog(const DrawItem& item, DrawState& state) const {
    // Everything here is flat and faces the camera, so one depth serves the whole item.
    const auto point = item.vertices.front().position;
    const float z = item.transform ? item.transform->multiplyPoint(point).z : point.z;
    const float along = math::inverseLerp(fog_.min, fog_.min + fog_.size, z);
    grade(state, rgbOf(fog_.multiply->getPixelBilinear(along, 0.5f)) * 2, {});
    mixTowards(state, fog_.normal->getPixelBilinear(along, 0.5f));
}

void Painter::appendIndices(const DrawItem& item, uint32_t firstVertex, DrawState state, size_t begin, size_t end) {
    auto& indices = list_->indices;
    const size_t start = indices.size();
    Vector2 low = Vector2::one * math::infinity, high = -low;
    for (size_t i = begin; i + 3 <= end; i += 3) {
        const uint32_t corners[] = {firstVertex + indexAt(item, i), firstVertex + indexAt(item, i + 1),
                                    firstVertex + indexAt(item, i + 2)};
        const auto a = list_->vertices[corners[0]].pixel, b = list_->vertices[corners[1]].pixel,
                   c = list_->vertices[corners[2]].pixel;
        const auto triangleLow = Vector2::min(a, Vector2::min(b, c)),
                   triangleHigh = Vector2::max(a, Vector2::max(b, c));
        if (missesClip(triangleLow, triangleHigh, state.clip)) continue;
        indices.insert(indices.end(), std::begin(corners), std::end(corners));
        low = Vector2::min(low, triangleLow);
        high = Vector2::max(high, triangleHigh);
    }
    const auto count = static_cast<uint32_t>(indices.size() - start);
    if (count == 0) return;
    last_ = some(state);
    // Wholly inside its clip, the group loses nothing to the scissor, so any clip that holds it serves as well.
    if (isInside(low, high, state.clip)) state.clip = whole_;
    const auto& clip = state.clip;
    low = Vector2::max(low, Vector2(clip.x, clip.y));
    high = Vector2::min(high, Vector2(clip.x + clip.width, clip.y + clip.height));

    auto& batches = list_->batches;
    const size_t chosen = batchFor(state, low, high);
    if (chosen == batches.size()) {
        batches.push_back({state, static_cast<uint32_t>(start)});
    } else if (chosen + 1 < batches.size()) {
        // Drawn before the later batches, which it does not touch; `finish` moves it there.
        scattered_ = true;
    }
    auto& batch = batches[chosen];
    batch.indexCount += count;
    list_->footprints.push_back({low, high, batch.lastFootprint, static_cast<uint32_t>(start), count});
    batch.lastFootprint = static_cast<int32_t>(list_->footprints.size() - 1);
}

size_t Painter::batchFor(const DrawState& state, Vector2 low, Vector2 high) const {
    auto& batches = list_->batches;
    const size_t oldest = batches.size() - std::min(batches.size(), batchesLookedBack);
    int budget = footprintsLookedAt;
    for (size_t i = batches.size(); i-- > oldest;) {
        if (batches[i].state == state) return i;
        if (touches(*list_, batches[i], low, high, budget)) break;
    }
    return batches.size();
}

void Painter::clipTo(Rect area, const Matrix& transform) {
    const auto world = transformBounds(transform, {area.center(), area.size()});
    const auto pixels =
        Rect::minMax(projection_.worldToPixel(world.min()).xy(), projection_.worldToPixel(world.max()).xy());
    const auto seen = pixels.ordered().intersection({{}, projection_.targetSize});
    const int left = math::roundToInt(std::fmin(seen.x, Bitmap::maxSide * 4)),
              bottom = math::roundToInt(std::fmin(seen.y, Bitmap::maxSide * 4));
    scope.clip = scope.clip.intersection({left, bottom, math::roundToInt(seen.width), math::roundToInt(seen.height)});
}

void Painter::maskWith(Sprite& sprite, Rect area, const Matrix& transform) {
    clipTo(area, transform);
    if (!list_) return;
    const auto pixelOf = [&](Vector2 corner) {
        return projection_.worldToPixel(transform.multiplyPoint(area.pointAt(corner))).xy();
    };
    const auto origin = pixelOf({0, 0}), across = pixelOf({1, 0}) - origin, upward = pixelOf({0, 1}) - origin;
    const auto toMask = Matrix{across, upward, Vector3::forward, origin}.inverse();
    const auto& region = sprite.region(across.magnitude() / sprite.rect().width, false);
    scope.mask = {region.texture.get(),
                  region.uv,
                  {toMask.x.x, toMask.y.x, toMask.origin.x},
                  {toMask.x.y, toMask.y.y, toMask.origin.y}};
}

} // namespace kestrum
