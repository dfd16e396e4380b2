#pragma once

#include <string>
#include <vector>

#include "core/math/color.h"
#include "platform/engine/base.h"

namespace kestrum {

/// A rectangle of pixels, counted from the bottom left.
struct PixelRect {
    int x = 0, y = 0, width = 0, height = 0;

    bool isEmpty() const { return width <= 0 || height <= 0; }
    PixelRect intersection(PixelRect other) const;
    bool operator==(const PixelRect&) const = default;
};

/// Pixels in memory, bottom row first, with straight alpha.
struct Bitmap {
    static constexpr int maxSide = 4096;

    Bitmap() = default;
    /// Throws for a side that is negative or above `maxSide`.
    Bitmap(int width, int height, Color32 fill = {});

    /// Decodes a PNG or JPEG; throws `FormatException`.
    static Bitmap decode(std::string_view bytes);
    static Bitmap rasterizeSvg(std::string_view svg, int width, int height);
    std::string encodePng() const;
    void savePng(const std::string& file) const;

    /// Unchecked.
    Color32& at(int x, int y) { return pixels[static_cast<size_t>(y) * width + x]; }
    Color32 at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
    /// Copies `source` with its lower left corner at (x, y), as far as it fits.
    void paste(const Bitmap& source, int x, int y);
    /// Half as wide and high, by averaging.
    Bitmap halved() const;
    /// Empties it, and frees pixels of a megabyte and more on a background thread: the system takes back such a block
    /// as it is freed, which cost the frame that let go of a large picture 3 to 6 ms.
    void letGo();

    int width = 0, height = 0;
    std::vector<Color32> pixels;
};

} // namespace kestrum
