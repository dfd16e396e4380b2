#pragma once

#include <span>
#include <vector>

#include "platform/engine/content/asset.h"
#include "platform/engine/render/assets/bitmap.h"

namespace kestrum {

class Sprite;

/// Pixels are always held as four bytes; the format is what the texture reports. Other numbers up to 65 are allowed.
/// The graphics device holds an `Alpha8` texture as its alpha alone, a byte a pixel: it draws as black of that alpha.
enum class TextureFormat { Alpha8 = 1, ARGB4444 = 2, RGB24 = 3, RGBA32 = 4, ARGB32 = 5, RGB565 = 7 };
QEL_ENUM_NAMES(TextureFormat, Alpha8, ARGB4444, RGB24, RGBA32, ARGB32, RGB565)

enum class WrapMode { Repeat, Clamp };
enum class FilterMode { Point, Bilinear };

/// A picture to draw with. Changes to its pixels show from the next time it is drawn.
class Texture : public Asset {
public:
    Texture(int width, int height, TextureFormat format = TextureFormat::RGBA32, bool mipmaps = false);
    explicit Texture(Bitmap bitmap);
    ~Texture() override;

    int width() const { return width_; }
    int height() const { return height_; }
    TextureFormat format() const { return format_; }
    /// The levels that were asked for, the full size included.
    int mipmapCount() const;

    const Bitmap& bitmap() const;
    /// Coordinates outside follow the wrap mode.
    Color getPixel(int x, int y) const;
    Color getPixelBilinear(float u, float v) const;
    /// Bottom row first.
    std::vector<Color> getPixels() const;
    /// Outside the texture it does nothing.
    void setPixel(int x, int y, Color color);
    /// Throws unless there is one colour for each pixel.
    void setPixels(std::span<const Color> colors);
    /// Overwrites the area whose lower left corner is (x, y); only that is uploaded again.
    void paste(const Bitmap& source, int x, int y);
    /// Replaces pixels and size.
    void setBitmap(Bitmap bitmap);
    /// Three bytes a pixel, bottom row first.
    std::vector<uint8_t> getRgb24() const;
    void loadRgb24(std::span<const uint8_t> bytes);

    /// Lets the pixels go once the graphics device holds them, and keeps what is pasted only until it is uploaded; one
    /// that has no pixels here yet starts clear on the device. For pictures that are only drawn, such as shared pages
    /// of sprites: read back, they are blank.
    void keepPixelsOnDeviceOnly() { deviceOnly_ = true; }
    /// Whether the pixels are in memory here, besides the device's copy.
    bool holdsPixels() const { return !bitmap_.pixels.empty(); }
    /// The engine frame in which a painter last drew with it, or -1.
    int lastDrawnFrame() const { return drawnInFrame_; }
    /// Where the device can, a change made while a frame still draws with it goes into other storage on the device,
    /// brought up to date from the one in use, rather than waiting for that frame to be drawn; for pictures that grow
    /// while they are drawn, such as the pages of sprites first seen in a fight. Once so written it holds two copies
    /// there; of one kept on the device only, the second holds what was pasted, and the rest of it is undefined.
    void setRenewsWhileDrawn(bool renews) { renews_ = renews; }
    bool renewsWhileDrawn() const { return renews_; }

    WrapMode wrapMode = WrapMode::Clamp;
    FilterMode filterMode = FilterMode::Bilinear;

protected:
    Texture(int width, int height, Handle<Sprite> picture);

private:
    friend class GraphicsDevice;
    friend class Painter;
    friend class Sprite;
    Bitmap& edit(PixelRect area);

    int width_, height_;
    TextureFormat format_ = TextureFormat::RGBA32;
    bool mipmaps_ = false;
    /// Filled on first use.
    mutable Bitmap bitmap_;
    /// The picture file it shows, until its pixels are changed.
    Handle<Sprite> picture_;
    bool deviceOnly_ = false;
    bool renews_ = false;
    int drawnInFrame_ = -1;
    /// Pastes that wait for the device while the pixels are held there only.
    struct Piece {
        Bitmap pixels;
        int x = 0, y = 0;
    };
    std::vector<Piece> pieces_;

    /// Storage on the device that waits for its turn while the frames that drew from it are drawn.
    struct Spare {
        unsigned name = 0;
        int usedInFrame = -1;
        /// What was written into the storage in use since this one was.
        std::vector<PixelRect> lacking;
    };
    /// The copy on the graphics device.
    struct Resident {
        unsigned name = 0, framebuffer = 0;
        int device = 0, width = 0, height = 0;
        PixelRect outdated;
        WrapMode wrapMode;
        FilterMode filterMode;
        /// The device's frame that last drew with `name`.
        int usedInFrame = -1;
        std::vector<Spare> spares;
        /// Of a texture held on the device only: the areas given pixels, all that a new spare copies.
        std::vector<PixelRect> content;
    };
    Resident resident_;
};

/// A texture that cameras and `Graphics::blit` draw into. Its pixels are read with `Graphics::readPixels`.
class RenderTexture final : public Texture {
public:
    /// Drawn into on the device, which holds its only pixels: a copy here would be as large and never current.
    RenderTexture(int width, int height) : Texture(width, height) { keepPixelsOnDeviceOnly(); }

    /// Targets hold eight bits a channel, with alpha.
    static bool isFormatSupported(TextureFormat format) {
        return format == TextureFormat::RGBA32 || format == TextureFormat::ARGB32;
    }
};

} // namespace kestrum
