#pragma once

#include <span>

#include "platform/engine/render/assets/mesh.h"
#include "platform/engine/render/assets/sprite.h"
#include "platform/engine/render/device/draw_list.h"
#include "platform/engine/render/projection.h"

namespace kestrum {

class Camera;

/// Triangles to draw. Nothing is kept beyond the call.
struct DrawItem {
    std::span<const Vertex> vertices;
    /// Three for each triangle. When there are none, every four vertices are the corners of a quad, in order.
    std::span<const uint32_t> indices;
    /// Local to world; null when the vertices are in the world already.
    const Matrix* transform = nullptr;
    /// `uv` runs over the sprite's own 0..1, else over the texture, else over the material's texture. With none of
    /// them the colours are drawn plain.
    Sprite* sprite = nullptr;
    Texture* texture = nullptr;
    const Material* material = nullptr;
    Color tint = Color::white;
    /// What black becomes.
    Color darkTint = Color::black;
    /// Overrides the material's blend mode.
    bool additive = false;
    /// The texture holds glyphs as distance fields, which are cut at `uv1.x`.
    bool distanceField = false;
};

/// Takes the triangles of one pass, back to front, and joins them into as few draw calls as it can: neighbours that
/// share a state, and a later group with an earlier batch of its state when it touches nothing drawn in between, which
/// leaves every pixel as it would be in order. A group that joins an earlier batch is appended as any other, and
/// `finish` puts each batch's groups together once, so a pass costs the same whatever joins it makes. It allocates
/// nothing once its list has grown.
class Painter {
public:
    /// What applies to everything drawn; whoever changes it puts it back afterwards.
    struct Scope {
        Color tint = Color::white;
        bool fog = true;
        PixelRect clip;
        DrawState::Mask mask;
    };

    /// Without a list it draws nothing.
    Painter(DrawList* list, const Projection& projection, Camera* camera = nullptr);
    Painter(const Painter&) = delete;
    Painter& operator=(const Painter&) = delete;
    /// Finishes the list.
    ~Painter();

    /// Puts the list's indices in the order of its batches, each batch's groups in the order painted, as the device
    /// reads them; until then a batch's `firstIndex` may be stale. Painting may go on after it.
    void finish();

    /// Null in the overlay pass.
    Camera* camera() const { return camera_; }
    const Projection& projection() const { return projection_; }

    /// Throws for an index beyond the vertices.
    void draw(const DrawItem& item);
    /// Draws the sprite at its own size around its pivot.
    void drawSprite(Sprite& sprite, const Matrix& transform, Color tint = Color::white,
                    const Material* material = nullptr);

    /// Narrows `scope.clip` to the upright box that a local rectangle covers on the target.
    void clipTo(Rect area, const Matrix& transform);
    /// Lets only the alpha of `sprite`, stretched over a local rectangle, show. It takes the place of an outer mask.
    void maskWith(Sprite& sprite, Rect area, const Matrix& transform);

    Scope scope;

private:
    struct Fog {
        Handle<Texture> normal, multiply;
        float min = 0, size = 1;
    };

    /// Appends the vertices' positions and answers the area that they cover, which is empty when they are not seen.
    Rect project(const DrawItem& item);
    /// Finishes an item whose vertices are projected from `first` on, and that covers `covered`.
    void paint(const DrawItem& item, const Material& material, Color tint, size_t first, Rect covered);
    float densityOf(const DrawItem& item, const Sprite& sprite, const DeviceVertex* projected, Vector2 uvScale) const;
    SpriteRegion chooseRegion(const DrawItem& item, const Material& material, const DeviceVertex* projected) const;
    DrawState stateFor(const DrawItem& item, const Material& material) const;
    void applyFog(const DrawItem& item, DrawState& state) const;
    /// Adds the item's triangles from index `begin` up to `end`, but for those that the clip hides wholly.
    void appendIndices(const DrawItem& item, uint32_t firstVertex, DrawState state, size_t begin, size_t end);
    /// Draws the six indexes at `begin` patch by patch if they make a large upright quad.
    bool tryAppendPatches(const DrawItem& item, uint32_t firstVertex, DrawState state, size_t begin,
                          const SpriteRegion& region);
    /// The batch that triangles of `state` covering the box from `low` to `high` join; the count of batches when they
    /// need one of their own.
    size_t batchFor(const DrawState& state, Vector2 low, Vector2 high) const;

    DrawList* list_;
    Projection projection_;
    /// The whole target, where a scissor cuts nothing.
    PixelRect whole_;
    /// That of the triangles added last, before its clip is widened.
    Option<DrawState> last_;
    Camera* camera_;
    Fog fog_;
    /// Some group joined a batch before the last since `finish`.
    bool scattered_ = false;
};

} // namespace kestrum
