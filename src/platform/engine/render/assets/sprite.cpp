#include "platform/engine/render/assets/sprite.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <deque>
#include <memory>

#include "core/fields/asset_node.h"
#include "platform/engine/content/resources.h"
#include "platform/engine/loop/frame_loop.h"
#include "platform/engine/render/assets/atlas.h"
#include "platform/engine/render/assets/svg_header.h"

namespace kestrum {
namespace {

/// A level serves until it is magnified this much, which keeps the next one from being shrunk to a flicker.
constexpr float toleratedMagnification = 1.1f;
constexpr int largestRasterSide = 2048;

/// Workers rasterising pictures at once: enough to keep ahead of the loading screen's frames, few enough to leave its
/// own work its cores.
constexpr int rasterizingWorkers = 3;

// An entry does not keep its sprite alive; `makeWaitingLevels` drops those whose handle has become
// null.
struct WaitingLevel {
    Handle<Sprite> sprite;
    int level;
    bool repeating;
    /// Rasterised on a worker.
    bool apart = false;
};

/// Workers rasterising now.
std::atomic<int> rasterizingNow = 0;
struct Counted {
    Counted() { ++rasterizingNow; }
    ~Counted() { --rasterizingNow; }
    Counted(const Counted&) = delete;
    Counted& operator=(const Counted&) = delete;
};

std::deque<WaitingLevel>& waitingLevels() {
    static auto& instance = []() -> std::deque<WaitingLevel>& {
        FrameLoop::onReset().add([] { waitingLevels().clear(); });
        return *new std::deque<WaitingLevel>;
    }();
    return instance;
}

} // namespace

Sprite::Sprite(Handle<Texture> texture, Rect rect, Vector2 pivot, float pixelsPerUnit, Vector4 border)
    : texture_(texture), rect_(rect), pivot_(pivot), pixelsPerUnit_(pixelsPerUnit), border_(border) {
    onLoaded();
}

void Sprite::onLoaded() {
    const Vector2 size(texture_->width(), texture_->height());
    // A zero `rect_` means the whole texture. The region is then a fraction: 100 by 50 pixels at
    // (50, 0) of a 200 by 100 texture become (0.25, 0) with size (0.5, 0.5).
    if (rect_.size() == Vector2::zero) rect_ = {{}, size};
    textureRegion_ = {texture_, {rect_.position() / size, rect_.size() / size}};
}

Handle<Sprite> Sprite::load(const std::string& file) {
    Owned sprite = create<Sprite>();
    if (file.ends_with(".svg")) {
        sprite->readSvg(file);
    } else {
        try {
            sprite->bitmap_ = Bitmap::decode(Resources::readFile(file));
        } catch (const Exception& error) {
            fail<AssetException>("{0}:1: {1}", file, error.message());
        }
        sprite->rect_ = Rect(0, 0, sprite->bitmap_.width, sprite->bitmap_.height);
    }
    // Level n lies at index n + 4. A sprite cut from a texture keeps this list empty, so methods
    // that index it must test `isPicture` first.
    sprite->levels_.resize(highestLevel - lowestLevel + 1);
    return sprite.release();
}

void Sprite::readSvg(const std::string& file) {
    svg_ = Resources::readFile(file);
    const auto header = SvgHeader::parse(svg_, file);
    spellGradientsInPercent(svg_);
    rect_ = {{}, header.size};
    pivot_ = header.pivot;
    pixelsPerUnit_ = header.pixelsPerUnit;
    border_ = header.border;
    repeats_ = header.repeats;
    const float side = std::max(header.size.x, header.size.y);
    // `ilogb` rounds down to a power of two. A side of 300 gives a top level of 2 (1,200 pixels)
    // and a quick level of -1 (150 pixels). One of 3,000 would give -1 and is held at 0, its
    // nominal size.
    topLevel_ = std::clamp(std::ilogb(largestRasterSide / side), 0, highestLevel);
    quickLevel_ = std::clamp(std::ilogb(quickSide / side), lowestLevel, topLevel_);
}

Handle<Texture> Sprite::texture() {
    if (!texture_ && isPicture()) {
        texture_ = new Texture(math::ceilToInt(rect_.width), math::ceilToInt(rect_.height), this);
        texture_->setName(name());
        texture_->wrapMode = repeats_ ? WrapMode::Repeat : WrapMode::Clamp;
    }
    return texture_;
}

Vector4 Sprite::innerUv() const {
    return {border_.x / rect_.width, border_.y / rect_.height, 1 - border_.z / rect_.width,
            1 - border_.w / rect_.height};
}

Bitmap Sprite::rasterize(int level) const {
    // A bitmap is halved once for each level below 0 and is not enlarged above it; its `topLevel_`
    // stays 0.
    if (svg_.empty()) return level < 0 ? rasterize(level + 1).halved() : bitmap_;
    return rasterizeDrawing(svg_, rect_.size(), level);
}

Bitmap Sprite::rasterizeDrawing(const std::string& svg, Vector2 nominal, int level) {
    // At level -3 a side of 100 would be 12.5 pixels, so level -2 is drawn at 25 and halved. The
    // climb ends at level 0 at the latest.
    const auto size = nominal * std::ldexp(1.f, level);
    // A fraction of a pixel would leave a faint edge; shrinking a larger one does not.
    if (level < 0 && (size.x != std::floor(size.x) || size.y != std::floor(size.y)))
        return rasterizeDrawing(svg, nominal, level + 1).halved();
    return Bitmap::rasterizeSvg(svg, math::ceilToInt(size.x), math::ceilToInt(size.y));
}

int Sprite::levelFor(float density) const {
    // The level is the first power of two above the wanted density: 1 gives 0.91 and level 0,
    // while 1.5 gives 1.36 and level 1. The limits also catch zero, NaN and infinity, for which
    // `ilogb` has no usable exponent.
    const float wanted = density > 1e-3f ? std::min(density, 1e3f) / toleratedMagnification : 1e-3f;
    return std::clamp(std::ilogb(wanted) + 1, lowestLevel, topLevel_);
}

const SpriteRegion& Sprite::region(float density, bool repeating, bool mayWait) {
    static const SpriteRegion waiting{.waits = true};
    if (!isPicture()) return textureRegion_;
    const int level = levelFor(density);
    auto& raster = levels_[level - lowestLevel];
    const auto& region = repeating ? raster.repeating : raster.clamped;
    if (region.texture) return region;
    const auto* stand = standIn(level, repeating);
    const bool fighting = mayWait && Fighting::active() && !svg_.empty();
    // With nothing to show and no cover to hide it, something must be made now. In a fight, a
    // drawing of 800 pixels at density 1 wants level 0, so level -2 (200 pixels) is made here and
    // level 0 goes to a worker.
    if (!stand && !(mayWait && Covered::active())) {
        if (!fighting || level <= quickLevel_) return make(level, repeating);
        stand = &make(quickLevel_, repeating);
    }
    const bool apart = fighting || (!svg_.empty() && Covered::active());
    // The flag keeps a level and kind from being queued twice.
    if (!std::exchange(raster.waiting[repeating], true)) waitingLevels().push_back({this, level, repeating, apart});
    return stand ? *stand : waiting;
}

const SpriteRegion* Sprite::standIn(int level, bool repeating) const {
    for (int distance = 1; distance <= highestLevel - lowestLevel; ++distance) {
        for (const int near : {level + distance, level - distance}) {
            if (near < lowestLevel || near > topLevel_) continue;
            const auto& raster = levels_[near - lowestLevel];
            const auto& made = repeating ? raster.repeating : raster.clamped;
            if (made.texture) return &made;
        }
    }
    return nullptr;
}

void Sprite::makeWaitingLevels(double budget, bool takesLarge) {
    using Clock = std::chrono::steady_clock;
    const auto until = Clock::now() + std::chrono::duration<double>(budget);
    // Without `takesLarge`, the one large hand-over of this call counts as already used.
    auto& waiting = waitingLevels();
    // By index: making one may queue more.
    bool made = false, tookLarge = !takesLarge;
    // The budget counts only once something was made; entries still with a worker are passed over
    // and do not end the scan.
    for (std::size_t i = 0; i < waiting.size() && (!made || Clock::now() < until);) {
        const auto [sprite, level, repeating, apart] = waiting[i];
        Sprite* alive = sprite.get();
        // A frame that could not wait made it meanwhile: no worker makes it again.
        const Level* raster = alive ? &alive->levels_[level - lowestLevel] : nullptr;
        const bool madeMeanwhile = raster && (repeating ? raster->repeating : raster->clamped).texture;
        if (alive && apart && !madeMeanwhile) {
            auto& rasterizing = alive->levels_[level - lowestLevel].rasterizing[repeating];
            if (!rasterizing.valid() && rasterizingNow < rasterizingWorkers) alive->startRasterizing(level, repeating);
            // A large one's storage and upload come in the frame that first draws it, however quick its hand-over:
            // two of 3,200 by 900 pixels took that frame 20 ms.
            const bool large = alive->madeAheadApart(level);
            // `valid` is tested before `wait_for`, which must not be called on an empty future. An
            // entry without a free worker also stays queued, in its place.
            if ((large && tookLarge) || !rasterizing.valid() ||
                rasterizing.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
                ++i;
                continue;
            }
            tookLarge = tookLarge || large;
        }
        // The next entry slides into `i`, so the index stays. The flag is cleared below so that
        // the level can be queued again after the atlas lets it go.
        waiting.erase(waiting.begin() + static_cast<std::ptrdiff_t>(i));
        if (!alive) continue;
        alive->levels_[level - lowestLevel].waiting[repeating] = false;
        alive->make(level, repeating);
        made = true;
    }
}

void Sprite::startRasterizing(int level, bool repeating) {
    auto& rasterizing = levels_[level - lowestLevel].rasterizing[repeating];
    // Counted from here, so that the next one looked at sees this one.
    auto counted = std::make_shared<Counted>();
    // `std::launch::async` is needed: a deferred task would never report `ready`, and its entry
    // would wait forever.
    rasterizing = std::async(std::launch::async, [svg = svg_, nominal = rect_.size(), level, inner = innerUv(),
                                                  patched = !repeating, counted = std::move(counted)]() mutable {
        Raster raster{rasterizeDrawing(svg, nominal, level), {}};
        if (patched) raster.patches = findPatches(raster.picture, inner);
        // Frees the worker's slot as soon as the work ends; the finished task itself may live on
        // until its future is taken.
        counted.reset();
        return raster;
    });
}

bool Sprite::madeAheadApart(int level) const { return !svg_.empty() && level > quickLevel_; }

std::size_t Sprite::waitingLevelCount() { return waitingLevels().size(); }

void Sprite::prepare(float density, bool repeating) {
    if (!isPicture()) return;
    const int level = levelFor(density);
    auto& raster = levels_[level - lowestLevel];
    const auto& region = repeating ? raster.repeating : raster.clamped;
    // The exchange must come last. Setting the flag when an earlier test already returns would
    // mark the level as waiting without an entry, and it would not be queued again.
    if (region.texture || standIn(level, repeating) || std::exchange(raster.waiting[repeating], true)) return;
    waitingLevels().push_back({this, level, repeating, madeAheadApart(level)});
}

bool Sprite::isWaiting() const {
    return std::ranges::any_of(levels_, [](const Level& level) { return level.waiting[0] || level.waiting[1]; });
}

void Sprite::remakeReleasedLevels() {
    if (!isPicture()) return;
    for (int level = lowestLevel; level <= highestLevel; ++level) {
        auto& raster = levels_[level - lowestLevel];
        for (const bool repeating : {false, true}) {
            const auto& region = repeating ? raster.repeating : raster.clamped;
            // `made` outlives the pixels, so a level with `made` set and no texture is one that
            // was released.
            if (!raster.made[repeating] || region.texture || std::exchange(raster.waiting[repeating], true)) continue;
            waitingLevels().push_back({this, level, repeating, madeAheadApart(level)});
        }
    }
}

void Sprite::addMadeTextures(std::vector<const Texture*>& textures) const {
    for (const auto& level : levels_) {
        for (const auto* region : {&level.clamped, &level.repeating}) {
            // Levels packed on the same texture add it more than once.
            if (region->texture) textures.push_back(region->texture.get());
        }
    }
}

void Sprite::addShownTexture(float density, std::vector<const Texture*>& textures) const {
    if (!isPicture()) return;
    const int level = levelFor(density);
    const auto& raster = levels_[level - lowestLevel];
    const auto* shown = repeats_ ? &raster.repeating : &raster.clamped;
    // Only looks: unlike `region`, it neither makes nor queues a level.
    if (!shown->texture) shown = standIn(level, repeats_);
    if (shown && shown->texture) textures.push_back(shown->texture.get());
}

// `get` blocks until the worker ends, rethrows what it threw and empties the future, so a level
// released later is rasterised afresh.
const SpriteRegion& Sprite::make(int level, bool repeating) {
    auto& raster = levels_[level - lowestLevel];
    auto& region = repeating ? raster.repeating : raster.clamped;
    if (region.texture) return region;
    // Waits for the worker where one rasterises it.
    if (auto& rasterizing = raster.rasterizing[repeating]; rasterizing.valid())
        return place(level, repeating, rasterizing.get());
    Raster made{rasterize(level), {}};
    if (!repeating) made.patches = findPatches(made.picture, innerUv());
    return place(level, repeating, std::move(made));
}

const SpriteRegion& Sprite::place(int level, bool repeating, Raster made) {
    auto& raster = levels_[level - lowestLevel];
    auto& region = repeating ? raster.repeating : raster.clamped;
    raster.made[repeating] = true;
    if (!repeating) raster.patches = std::move(made.patches);
    // This replaces the whole region, so its patches are set afterwards. They are a span over
    // `raster.patches`, which must therefore be filled first and live as long as the region.
    region = Atlas::add(std::move(made.picture), repeating);
    if (!repeating) region.patches = raster.patches;
    return region;
}

} // namespace kestrum
