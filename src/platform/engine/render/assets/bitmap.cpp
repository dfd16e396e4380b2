#include "platform/engine/render/assets/bitmap.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <memory>

#include <SDL_image.h>

namespace kestrum {
namespace {

using Surface = std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)>;

SDL_RWops* streamOver(std::string_view bytes) {
    return SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
}

/// Surfaces keep their top row first.
char* rowOf(const SDL_Surface& surface, int y) {
    return static_cast<char*>(surface.pixels) + (surface.h - 1 - y) * surface.pitch;
}

Bitmap adopt(SDL_Surface* loaded) {
    const Surface original(loaded, SDL_FreeSurface);
    const Surface surface(loaded ? SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0) : nullptr,
                          SDL_FreeSurface);
    if (!surface) fail<FormatException>("the picture can't be read: {0}", SDL_GetError());
    Bitmap bitmap(surface->w, surface->h);
    for (int y = 0; y < bitmap.height; ++y) {
        std::memcpy(&bitmap.at(0, y), rowOf(*surface, y), bitmap.width * sizeof(Color32));
    }
    return bitmap;
}

} // namespace

PixelRect PixelRect::intersection(PixelRect other) const {
    const int left = std::max(x, other.x), bottom = std::max(y, other.y);
    return {left, bottom, std::max(0, std::min(x + width, other.x + other.width) - left),
            std::max(0, std::min(y + height, other.y + other.height) - bottom)};
}

Bitmap::Bitmap(int width, int height, Color32 fill) : width(width), height(height) {
    if (std::min(width, height) < 0 || std::max(width, height) > maxSide) {
        fail<ArgumentException>("A picture can't be {0} by {1} pixels.", width, height);
    }
    pixels.assign(static_cast<size_t>(width) * height, fill);
}

Bitmap Bitmap::decode(std::string_view bytes) { return adopt(IMG_Load_RW(streamOver(bytes), true)); }

Bitmap Bitmap::rasterizeSvg(std::string_view svg, int width, int height) {
    auto* stream = streamOver(svg);
    auto* surface = IMG_LoadSizedSVG_RW(stream, width, height);
    SDL_RWclose(stream);
    return adopt(surface);
}

std::string Bitmap::encodePng() const {
    const Surface surface(SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32),
                          SDL_FreeSurface);
    if (!surface || pixels.empty()) fail<InvalidOperationException>("Can't encode an empty picture.");
    for (int y = 0; y < height; ++y) std::memcpy(rowOf(*surface, y), &pixels[y * width], width * sizeof(Color32));
    // Room for pixels that do not compress at all.
    std::string bytes(pixels.size() * 6 + 1024, '\0');
    auto* stream = SDL_RWFromMem(bytes.data(), static_cast<int>(bytes.size()));
    const bool saved = IMG_SavePNG_RW(surface.get(), stream, false) == 0;
    bytes.resize(SDL_RWtell(stream));
    SDL_RWclose(stream);
    if (!saved) fail("Can't encode the picture: {0}", SDL_GetError());
    return bytes;
}

void Bitmap::savePng(const std::string& file) const {
    std::ofstream stream(file, std::ios::binary);
    if (!(stream << encodePng()).flush()) fail("Can't write {0}.", file);
}

void Bitmap::paste(const Bitmap& source, int x, int y) {
    const auto area = PixelRect{x, y, source.width, source.height}.intersection({0, 0, width, height});
    if (area.isEmpty()) return;
    for (int row = area.y; row < area.y + area.height; ++row) {
        std::copy_n(&source.pixels[(row - y) * source.width + area.x - x], area.width, &at(area.x, row));
    }
}

Bitmap Bitmap::halved() const {
    Bitmap half((width + 1) / 2, (height + 1) / 2);
    for (int y = 0; y < half.height; ++y) {
        for (int x = 0; x < half.width; ++x) {
            // Weighted by alpha, so that the colour of clear pixels does not bleed.
            Color sum;
            for (int corner = 0; corner < 4; ++corner) {
                const Color pixel =
                    at(std::min(2 * x + corner % 2, width - 1), std::min(2 * y + corner / 2, height - 1));
                sum = sum + Color(pixel.r, pixel.g, pixel.b) * pixel.a;
            }
            if (sum.a > 0) half.at(x, y) = Color(sum.r / sum.a, sum.g / sum.a, sum.b / sum.a, sum.a / 4);
        }
    }
    return half;
}

} // namespace kestrum
