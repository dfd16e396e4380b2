#pragma once

#include <array>
#include <future>

#include "platform/engine/render/assets/patches.h"
#include "platform/engine/render/assets/texture.h"

namespace kestrum {

/// Where the pixels of a sprite are for drawing.
struct SpriteRegion {
    Handle<Texture> texture;
    /// The part of the texture that the sprite's own 0..1 maps to.
    Rect uv{0, 0, 1, 1};
    bool isOpaque = false;
    bool isPlainWhite = false;
    /// Not made yet, and left out of the drawing under a `Sprite::Covered`.
    bool waits = false;
    std::span<const Patch> patches;
};

/// While one of `Tag` lives, `active` says so: the scopes of `Sprite::Covered` and `Sprite::Fighting`, on the main
/// thread.
template <class Tag>
class ScopeCount {
public:
    ScopeCount() { ++depth_; }
    ~ScopeCount() { --depth_; }
    ScopeCount(const ScopeCount&) = delete;
    ScopeCount& operator=(const ScopeCount&) = delete;

    static bool active() { return depth_ > 0; }

private:
    static inline int depth_ = 0;
};

/// A picture with a pivot and a size in units: a picture file, or a rectangle of a texture.
///
/// A picture file is rasterised on demand at about the size at which it is seen, and packed into an atlas. So meshes
/// address a sprite by its own coordinates, 0..1 from its lower left corner, and leave the rest to `Painter`.
class Sprite final : public Asset {
public:
    static constexpr float defaultPixelsPerUnit = 100;
    /// A picture's level n has 2^n times its nominal pixels along each side.
    static constexpr int lowestLevel = -4, highestLevel = 3;

    Sprite() = default;
    /// `pivot` is a fraction of `rect`.
    Sprite(Handle<Texture> texture, Rect rect, Vector2 pivot = {0.5f, 0.5f}, float pixelsPerUnit = defaultPixelsPerUnit,
           Vector4 border = {});
    /// The sprite of an .svg or .png file; throws `AssetException`.
    static Handle<Sprite> load(const std::string& file);

    /// For a picture file, one of its nominal size.
    Handle<Texture> texture();
    /// In pixels of `texture`.
    Rect rect() const { return rect_; }
    /// In pixels from the lower left corner of `rect`.
    Vector2 pivot() const { return pivot_ * rect_.size(); }
    float pixelsPerUnit() const { return pixelsPerUnit_; }
    /// The left, bottom, right and top pixels that do not stretch.
    Vector4 border() const { return border_; }
    bool hasBorder() const { return border_.sqrMagnitude() > 0; }
    /// In units, around the pivot.
    Rect localRect() const { return {-pivot() / pixelsPerUnit_, rect_.size() / pixelsPerUnit_}; }
    Bounds bounds() const { return {localRect().center(), localRect().size()}; }
    /// (left, bottom, right, top) in the sprite's own coordinates: all of it, and the part inside the border.
    Vector4 outerUv() const { return {0, 0, 1, 1}; }
    Vector4 innerUv() const;
    /// Sprites are never trimmed.
    Vector4 padding() const { return {}; }
    bool isPacked() const { return isPicture() && !repeats_; }
    /// Coordinates beyond 0..1 tile it.
    bool repeats() const { return repeats_; }

    /// While one lives, the screen is covered, as by a match's loading screen, and what a camera draws under it is not
    /// seen: a picture that a camera draws with no level of its kind made yet is left out and waits for
    /// `makeWaitingLevels`, rather than being made at once in the frame that first draws it. A drawing's level that
    /// waits meanwhile is rasterised on a worker, and `makeWaitingLevels` only hands its pixels to the atlas: one
    /// large picture rasterised on the main thread held a frame 100 ms, whatever its budget.
    class Covered : public ScopeCount<Covered> {};

    /// While one lives, a match is fought and its frames must not wait for what a camera draws: a drawing's level that
    /// waits is rasterised on a worker, and a drawing first drawn larger than `quickSide` pixels a side is made at once
    /// at a level within it, which stands in until the worker has made the one wanted. An effect's ring of 1,600 pixels
    /// a side, first drawn some frames into a fight, held its frame 40 to 90 ms.
    class Fighting : public ScopeCount<Fighting> {};
    /// Pixels along the longer side of the largest level that a drawing first drawn in a fight is made with at once.
    static constexpr int quickSide = 256;

    /// The pixels for showing it with `density` screen pixels to each nominal one. A level not made yet is made at
    /// once when the picture has none of its kind, unless it `mayWait`, being drawn by a camera, under a cover or as a
    /// large drawing in a fight (see `Covered` and `Fighting`); otherwise the nearest one made stands in for it, and
    /// the wanted one waits for `makeWaitingLevels`, so that a picture growing or shrinking on screen costs no frame
    /// its whole rasterising.
    const SpriteRegion& region(float density, bool repeating, bool mayWait = false);
    /// Makes the levels that wait, oldest first, until `budget` seconds have gone, and at least one of those not
    /// rasterised on a worker; those of pictures gone since are left. Of the levels larger than `quickSide` that
    /// workers have rasterised, it hands one to the atlas a call, since each takes its storage and upload in the frame
    /// that first draws it, and none without `takesLarge`, which leaves them to the frame's own call as it draws.
    /// Between frames.
    static void makeWaitingLevels(double budget, bool takesLarge = true);
    /// How many levels wait for `makeWaitingLevels`.
    static std::size_t waitingLevelCount();
    /// Queues for `makeWaitingLevels` the level for `density` of a picture that has no level of that kind made yet, as
    /// for one about to be shown for the first time, so that the frame that shows it finds one to draw with. Where
    /// `density` was a guess, the level made stands in until the one wanted is made. A drawing's level larger than
    /// `quickSide` is rasterised on a worker, and `makeWaitingLevels` only hands its pixels to the atlas.
    void prepare(float density, bool repeating = false);
    /// Whether a level of it waits for `makeWaitingLevels`.
    bool isWaiting() const;
    /// Queues for `makeWaitingLevels` the levels that were made once and whose pixels the atlas has let go since (as
    /// when a scene went), for a picture that is about to be shown again: made a little each frame rather than all in
    /// the frame that shows it first; a large drawing's on a worker, as for `prepare`.
    void remakeReleasedLevels();
    /// Adds to `textures` those that its made levels are on.
    void addMadeTextures(std::vector<const Texture*>& textures) const;
    /// Adds to `textures` the one that it is drawn from at `density` screen pixels to each of its own: that level's,
    /// or while it is not made the made level's nearest it. Nothing while no level is made.
    void addShownTexture(float density, std::vector<const Texture*>& textures) const;

    Handle<Asset> companion() override { return texture(); }
    void onLoaded() override;
    QEL_FIELDS(required(texture_), rect_, pivot_, pixelsPerUnit_, border_)

private:
    friend class Texture;
    /// A level's pixels and, for the clamped kind, its patches.
    struct Raster {
        Bitmap picture;
        std::vector<Patch> patches;
    };
    struct Level {
        SpriteRegion clamped, repeating;
        std::vector<Patch> patches;
        /// For the clamped and the repeating kind: wanted, and waiting for `makeWaitingLevels`; made once.
        std::array<bool, 2> waiting{};
        std::array<bool, 2> made{};
        /// For each kind, what a worker rasterises until it is taken. Letting it go waits for the worker, which reads
        /// nothing of the sprite.
        std::array<std::future<Raster>, 2> rasterizing;
    };

    bool isPicture() const { return !svg_.empty() || !bitmap_.pixels.empty(); }
    void readSvg(const std::string& file);
    Bitmap rasterize(int level) const;
    /// The drawing `svg` of `nominal` size at `level`; on any thread.
    static Bitmap rasterizeDrawing(const std::string& svg, Vector2 nominal, int level);
    int levelFor(float density) const;
    /// Whether the level, queued ahead of the frames that show it, is rasterised on a worker: a drawing's above
    /// `quickSide`. A glow of the main screen, 1,024 pixels a side, rasterised in place held a loading frame 26 ms.
    bool madeAheadApart(int level) const;
    /// Makes the level, with what its worker rasterised where one did.
    const SpriteRegion& make(int level, bool repeating);
    void startRasterizing(int level, bool repeating);
    const SpriteRegion& place(int level, bool repeating, Raster raster);

    /// The made level of that kind nearest to `level`, the sharper of two as near; null when there is none.
    const SpriteRegion* standIn(int level, bool repeating) const;

    Handle<Texture> texture_;
    Rect rect_;
    Vector2 pivot_{0.5f, 0.5f};
    float pixelsPerUnit_ = defaultPixelsPerUnit;
    Vector4 border_;

    std::string svg_;
    Bitmap bitmap_;
    bool repeats_ = false;
    int topLevel_ = 0;
    /// The highest level within `quickSide`.
    int quickLevel_ = 0;
    std::vector<Level> levels_;
    SpriteRegion textureRegion_;
};

} // namespace kestrum
