/*
 * Holds a texture's pixels in memory, filled only when first needed, and tracks the rectangle that
 * the device's copy lacks. Reads go through `bitmap()`, which draws the picture file if there is
 * one. Writes go through `edit`, which makes the pixels present, detaches the picture and widens
 * the outdated area. The exception is a paste into a device-only texture with nothing in memory,
 * which is queued as a piece instead.
 */
#include "platform/engine/render/assets/texture.h"

#include <algorithm>
#include <bit>

#include "platform/engine/render/assets/sprite.h"
#include "platform/engine/render/device/graphics_device.h"

namespace kestrum {
namespace {

int checkedSide(int side) {
    if (side < 1 || side > Bitmap::maxSide) fail<ArgumentException>("A texture's side can't be {0} pixels.", side);
    return side;
}

// Adding `size` brings negative remainders back into range: with size 4, index -1 repeats as 3 and
// clamps to 0.
int wrapped(int index, int size, WrapMode mode) {
    return mode == WrapMode::Clamp ? std::clamp(index, 0, size - 1) : (index % size + size) % size;
}

PixelRect unionOf(PixelRect a, PixelRect b) {
    // An empty rectangle must not count, or its corner would stretch the result.
    if (a.isEmpty() || b.isEmpty()) return a.isEmpty() ? b : a;
    const int left = std::min(a.x, b.x), bottom = std::min(a.y, b.y);
    return {left, bottom, std::max(a.x + a.width, b.x + b.width) - left,
            std::max(a.y + a.height, b.y + b.height) - bottom};
}

} // namespace

Texture::Texture(int width, int height, TextureFormat format, bool mipmaps)
    : width_(checkedSide(width)), height_(checkedSide(height)), format_(format), mipmaps_(mipmaps) {}

Texture::Texture(Bitmap bitmap) : Texture(bitmap.width, bitmap.height) { bitmap_ = std::move(bitmap); }

Texture::Texture(int width, int height, Handle<Sprite> picture) : Texture(width, height) { picture_ = picture; }

Texture::~Texture() {
    if (auto* device = GraphicsDevice::current()) device->release(*this);
    bitmap_.letGo();
    for (auto& piece : pieces_) piece.pixels.letGo();
}

// Halving down to 1 takes as many levels as the longer side has bits: 100 gives 7 (100, 50, 25,
// 12, 6, 3, 1).
int Texture::mipmapCount() const { return mipmaps_ ? std::bit_width<unsigned>(std::max(width_, height_)) : 1; }

const Bitmap& Texture::bitmap() const {
    // Empty pixels mean "not in memory", so this also runs again after they were let go.
    if (bitmap_.pixels.empty()) {
        bitmap_ = Bitmap(width_, height_);
        if (picture_) bitmap_.paste(picture_->rasterize(0), 0, 0);
    }
    return bitmap_;
}

Bitmap& Texture::edit(PixelRect area) {
    // Must come before the picture is dropped, since it may still have to be drawn from it.
    // Callers may write only inside `area`; changes elsewhere aren't marked for the device.
    bitmap();
    picture_ = nullptr;
    resident_.outdated = unionOf(resident_.outdated, area.intersection({0, 0, width_, height_}));
    return bitmap_;
}

Color Texture::getPixel(int x, int y) const {
    return bitmap().at(wrapped(x, width_, wrapMode), wrapped(y, height_, wrapMode));
}

Color Texture::getPixelBilinear(float u, float v) const {
    // Pixel centres lie at halves. At width 4, u = 0.5 gives x = 1.5, an even mix of pixels 1 and
    // 2; u = 0 gives -0.5, where the wrap mode picks the left neighbour.
    const float x = u * width_ - 0.5f, y = v * height_ - 0.5f;
    const int left = math::floorToInt(x), bottom = math::floorToInt(y);
    const auto row = [&](int at) {
        return Color::lerp(getPixel(left, at), getPixel(wrappingAdd(left, 1), at), x - left);
    };
    return Color::lerp(row(bottom), row(wrappingAdd(bottom, 1)), y - bottom);
}

std::vector<Color> Texture::getPixels() const { return {bitmap().pixels.begin(), bitmap().pixels.end()}; }

void Texture::setPixel(int x, int y, Color color) {
    // Tested before `edit`, so that a miss neither fills the bitmap nor detaches the picture.
    if (x >= 0 && y >= 0 && x < width_ && y < height_) edit({x, y, 1, 1}).at(x, y) = color;
}

void Texture::setPixels(std::span<const Color> colors) {
    if (std::ssize(colors) != width_ * height_)
        fail<ArgumentException>("{0} colours don't fit {1}.", colors.size(), *this);
    std::ranges::copy(colors, edit({0, 0, width_, height_}).pixels.begin());
}

void Texture::paste(const Bitmap& source, int x, int y) {
    // Queuing avoids a full-size bitmap here. A pending picture rules it out, as the paste has to
    // land on top of that picture.
    if (deviceOnly_ && bitmap_.pixels.empty() && !picture_) {
        pieces_.push_back({source, x, y});
        return;
    }
    edit({x, y, source.width, source.height}).paste(source, x, y);
}

void Texture::setBitmap(Bitmap bitmap) {
    checkedSide(std::min(bitmap.width, bitmap.height));
    bitmap_ = std::move(bitmap);
    width_ = bitmap_.width;
    height_ = bitmap_.height;
    // The old area was measured in the old size; `edit` then marks the whole new one and drops the
    // picture.
    resident_.outdated = {};
    edit({0, 0, width_, height_});
}

std::vector<uint8_t> Texture::getRgb24() const {
    std::vector<uint8_t> bytes;
    bytes.reserve(bitmap().pixels.size() * 3);
    for (const auto pixel : bitmap().pixels) bytes.insert(bytes.end(), {pixel.r, pixel.g, pixel.b});
    return bytes;
}

void Texture::loadRgb24(std::span<const uint8_t> bytes) {
    if (std::ssize(bytes) != width_ * height_ * 3)
        fail<ArgumentException>("{0} bytes don't fit {1}.", bytes.size(), *this);
    auto& pixels = edit({0, 0, width_, height_}).pixels;
    // Alpha becomes opaque; pixel 1 takes bytes 3, 4 and 5.
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = {bytes[3 * i], bytes[3 * i + 1], bytes[3 * i + 2], 255};
}

} // namespace kestrum
