#include "platform/engine/render/assets/atlas.h"

#include <algorithm>

#include "platform/engine/loop/frame_loop.h"
#include "platform/engine/loop/time.h"
#include "platform/engine/render/device/graphics_device.h"

namespace kestrum {
namespace {

constexpr int whiteSide = 4;
/// Every page is of one side: the device holds a page's whole storage from its making, however little is packed on it,
/// and at 1920x1080 the menu's pictures kept one of 2,048 pixels a side, 16 MB, where two of these hold them, 8 MB.
/// Four pictures of 512 pixels a side with their rims fit beside the white pixels, where a page of 1,024 held one: the
/// 71 that the main menu packed took five of those, 20 MB, and take three of these.
constexpr int pageSide = whiteSide + 2 * (512 + 2);
constexpr int largestPackedSide = 640;
static_assert(largestPackedSide + 2 <= pageSide - whiteSide);
/// As many pixels as ten pages of 2,048 a side.
constexpr int64_t pixelBudget = int64_t{10} * 2048 * 2048;
/// Engine frames that a texture may go undrawn outside a fight before it goes: the pictures of a screen shown for a
/// while, such as the rewards after a match or the first scene, kept a page of 16 MB each at the menu until the next
/// scene went.
constexpr int idleFrames = 300;

/// Each picture goes where its bottom lies lowest, the leftmost of those as low, on top of what is packed: pictures
/// of any height fill in beside each other. Shelves of one height each (a multiple of 16 pixels) left a page full at
/// half its pixels, and the main menu at 1920x1080 took a second page of 16 MB for seven pictures.
struct Page {
    /// Columns from `x` on, `width` wide, packed up to row `top`.
    struct Span {
        int x, width, top;
    };
    Handle<Texture> texture;
    /// The phase that it was opened in, the only one whose pictures it takes (`Atlas::setApart`).
    int phase = 0;
    /// From left to right across the page; the first begins with the white pixels.
    std::vector<Span> skyline{{0, whiteSide, whiteSide}, {whiteSide, pageSide - whiteSide, 0}};

    Option<PixelRect> claim(int width, int height) {
        auto lowest = skyline.end();
        int bottom = pageSide;
        for (auto span = skyline.begin(); span != skyline.end() && span->x + width <= pageSide; ++span) {
            int top = 0;
            for (auto under = span; under != skyline.end() && under->x < span->x + width; ++under)
                top = std::max(top, under->top);
            if (top < bottom && top + height <= pageSide) {
                lowest = span;
                bottom = top;
            }
        }
        if (lowest == skyline.end()) return None;
        const int x = lowest->x, right = x + width;
        auto covered = lowest;
        while (covered != skyline.end() && covered->x + covered->width <= right) ++covered;
        if (covered != skyline.end() && covered->x < right) {
            covered->width -= right - covered->x;
            covered->x = right;
        }
        auto placed = skyline.insert(skyline.erase(lowest, covered), {x, width, bottom + height});
        if (const auto next = placed + 1; next != skyline.end() && next->top == placed->top) {
            placed->width += next->width;
            skyline.erase(next);
        }
        if (placed != skyline.begin() && (placed - 1)->top == placed->top) {
            (placed - 1)->width += placed->width;
            skyline.erase(placed);
        }
        return some(PixelRect{x, bottom, width, height});
    }
};

/// A texture and the engine frames in which a picture was last put on it and in which `setHeld` last named it.
struct Kept {
    Handle<Texture> texture;
    int packedInFrame = 0;
    int heldInFrame = 0;

    /// Whether a painter drew with it, a picture was put on it or it was named held since `frame`.
    bool usedSince(int frame) const {
        return texture && std::max({texture->lastDrawnFrame(), packedInFrame, heldInFrame}) >= frame;
    }
};

struct Store {
    std::vector<Page> pages;
    std::vector<Kept> textures;
    int64_t pixels = 0;
};

/// Outlasts the textures, which `clear` lets go.
bool& renewing() {
    static bool renews = false;
    return renews;
}

/// As `renewing`: 0 outside `setApart`, and while set a number of its own for each time that it was set.
int& phase() {
    static int current = 0;
    return current;
}

/// As `renewing`.
std::function<std::vector<const Texture*>()>& held() {
    static auto& instance = *new std::function<std::vector<const Texture*>()>;
    return instance;
}

Store& store() {
    static auto& instance = []() -> Store& {
        FrameLoop::onReset().add([] {
            store() = Store();
            renewing() = false;
            phase() = 0;
            held() = {};
        });
        return *new Store;
    }();
    return instance;
}

/// The atlas's textures are only drawn, so their pixels live on the device alone once they are uploaded.
Handle<Texture> keep(Handle<Texture> texture) {
    texture->keepPixelsOnDeviceOnly();
    store().pixels += int64_t{texture->width()} * texture->height();
    return store().textures.emplace_back(texture, Time::frameCount()).texture;
}

/// Notes that a picture was put on `texture` now.
void touch(const Handle<Texture>& texture) {
    auto& textures = store().textures;
    const auto kept = std::ranges::find(textures, texture, &Kept::texture);
    if (kept != textures.end()) kept->packedInFrame = Time::frameCount();
}

/// Repeats the outermost pixels, so that filtering never reaches a neighbour on the page.
Bitmap withRim(const Bitmap& picture) {
    Bitmap framed(picture.width + 2, picture.height + 2);
    for (int y = 0; y < framed.height; ++y) {
        const int row = std::clamp(y - 1, 0, picture.height - 1);
        for (int x = 0; x < framed.width; ++x)
            framed.at(x, y) = picture.at(std::clamp(x - 1, 0, picture.width - 1), row);
    }
    return framed;
}

void pack(const Bitmap& picture, SpriteRegion& region) {
    const auto framed = withRim(picture);
    auto& pages = store().pages;
    for (size_t i = 0;; ++i) {
        if (i == pages.size()) {
            // Four megabytes, never held here: what is packed waits for the device as pieces.
            pages.push_back({keep(create<Texture>(pageSide, pageSide)), phase()});
            pages.back().texture->setRenewsWhileDrawn(renewing());
            pages.back().texture->paste(Bitmap(whiteSide, whiteSide, Color::white), 0, 0);
        }
        if (pages[i].phase != phase()) continue;
        const auto place = pages[i].claim(framed.width, framed.height);
        if (place.isNone()) continue;
        region.texture = pages[i].texture;
        region.texture->paste(framed, place.get().x, place.get().y);
        touch(region.texture);
        constexpr auto side = static_cast<float>(pageSide);
        region.uv = {Vector2(place.get().x + 1, place.get().y + 1) / side,
                     Vector2(picture.width, picture.height) / side};
        return;
    }
}

} // namespace

SpriteRegion Atlas::add(Bitmap picture, bool repeating) {
    SpriteRegion region;
    region.isOpaque = std::ranges::all_of(picture.pixels, [](Color32 pixel) { return pixel.a == 255; });
    region.isPlainWhite =
        std::ranges::all_of(picture.pixels, [](Color32 pixel) { return pixel == Color32(Color::white); });
    if (repeating || std::max(picture.width, picture.height) > largestPackedSide) {
        // Plain white samples the same from a few pixels as from all; mostly drawn with none, the white panel's 800 by
        // 800 pixels stayed in memory at the menu, never sent to the device.
        if (region.isPlainWhite) picture = Bitmap(whiteSide, whiteSide, Color::white);
        region.texture = keep(create<Texture>(std::move(picture)));
        region.texture->wrapMode = repeating ? WrapMode::Repeat : WrapMode::Clamp;
    } else {
        pack(picture, region);
    }
    return region;
}

Vector2 Atlas::whitePixel() { return Vector2::one * (whiteSide / 2.f / pageSide); }

void Atlas::setRenewing(bool renews) {
    renewing() = renews;
    for (const auto& page : store().pages) page.texture->setRenewsWhileDrawn(renews);
}

bool Atlas::isRenewing() { return renewing(); }

void Atlas::setApart(bool apart) {
    static int opened = 0;
    if (!apart) {
        phase() = 0;
    } else if (phase() == 0) {
        phase() = ++opened;
    }
}

bool Atlas::isApart() { return phase() != 0; }

bool Atlas::prepareRenewal() {
    auto* device = GraphicsDevice::current();
    return device && std::ranges::any_of(store().pages,
                                         [device](const Page& page) { return device->prepareRenewal(*page.texture); });
}

Texture* Atlas::firstPage() { return store().pages.empty() ? nullptr : store().pages.front().texture.get(); }

bool Atlas::isPage(const Texture* texture) {
    return texture &&
           std::ranges::any_of(store().pages, [&](const Page& page) { return page.texture.get() == texture; });
}

void Atlas::trim() {
    if (store().pixels > pixelBudget) return clear();
    const int since = Time::frameCount() - idleFrames;
    const auto idle = [since](const Kept& kept) { return !kept.usedSince(since); };
    auto& textures = store().textures;
    if (renewing() || std::ranges::none_of(textures, idle)) return;
    if (const auto& naming = held()) {
        for (const Texture* texture : naming()) {
            const auto kept =
                std::ranges::find(textures, texture, [](const Kept& entry) { return entry.texture.get(); });
            if (kept != textures.end()) kept->heldInFrame = Time::frameCount();
        }
    }
    if (std::ranges::any_of(textures, idle)) releaseUndrawnSince(since);
}

void Atlas::setHeld(std::function<std::vector<const Texture*>()> naming) { held() = std::move(naming); }

void Atlas::releaseUndrawnSince(int frame) {
    auto& kept = store();
    std::erase_if(kept.pages, [&](const Page& page) {
        const auto own = std::ranges::find(kept.textures, page.texture, &Kept::texture);
        return own == kept.textures.end() || !own->usedSince(frame);
    });
    kept.pixels = 0;
    for (auto& entry : kept.textures) {
        if (entry.usedSince(frame)) {
            kept.pixels += int64_t{entry.texture->width()} * entry.texture->height();
        } else {
            destroyImmediate(std::exchange(entry.texture, nullptr));
        }
    }
    std::erase_if(kept.textures, [](const Kept& entry) { return !entry.texture; });
}

void Atlas::clear() {
    for (const auto& kept : std::exchange(store(), Store()).textures) destroyImmediate(kept.texture);
}

} // namespace kestrum
