#pragma once

#include <span>

#include "core/math/color.h"
#include "game/base.h"

/// A repeated box blur, a horizontal and a vertical pass at a time, for pictures stored row by row. Each job is one
/// piece of work: run `Execute` on a worker (`runOnWorker`) and touch the pixels only after it is done. Pixels outside
/// the picture repeat the nearest edge pixel, so a uniform picture stays uniform.
namespace game::LinearBlur {

struct RGB24 {
    std::uint8_t r = 0, g = 0, b = 0;
    bool operator==(const RGB24&) const = default;
};
struct RGBA32 {
    std::uint8_t r = 0, g = 0, b = 0, a = 0;
    bool operator==(const RGBA32&) const = default;
};

/// Index of (x, y) in a picture `width` wide.
constexpr std::size_t index(std::int32_t x, std::int32_t y, std::int32_t width) {
    return static_cast<std::size_t>(x) + static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
}

/// The pixel at (x, y), with both clamped into the picture.
template <class Pixel>
const Pixel& value(std::span<const Pixel> pixels, std::int32_t x, std::int32_t y, std::int32_t width,
                   std::int32_t height) {
    return pixels[index(std::clamp(x, 0, width - 1), std::clamp(y, 0, height - 1), width)];
}

/// Blurs the caller's pixels in place; the second buffer is its own.
template <class Pixel>
class InPlaceJob {
public:
    /// Throws `ArgumentException` unless `rawData` holds width * height pixels.
    InPlaceJob(std::span<Pixel> rawData, std::int32_t width, std::int32_t height, std::int32_t radius,
               std::int32_t iterations);

    void Execute();
    /// Releases the second buffer; the pixels stay the caller's.
    void Close() { copy_ = {}; }
    void Dispose() { Close(); }

    std::int32_t boxSize() const { return 2 * radius_ + 1; }

private:
    std::span<Pixel> results_;
    std::vector<Pixel> copy_;
    std::int32_t width_, height_, radius_, iterations_;
};

/// Eight-bit RGB, summed in floats and truncated after each pass.
using NativeRGB24Job = InPlaceJob<RGB24>;
using NativeRGBA32Job = InPlaceJob<RGBA32>;
/// One 16-bit channel, summed in integers and divided as integers.
using NativeR16Job = InPlaceJob<std::uint16_t>;

extern template class InPlaceJob<RGB24>;
extern template class InPlaceJob<RGBA32>;
extern template class InPlaceJob<std::uint16_t>;

/// Blurs a copy of colours in floats.
class ColorArrayJob {
public:
    ColorArrayJob(std::span<const Color> source, std::int32_t width, std::int32_t height, std::int32_t radius,
                  std::int32_t iterations);

    void Execute();
    /// The finished picture; both buffers are released.
    std::vector<Color> GetResultsAndClose();

private:
    std::vector<Color> source_, blurred_;
    std::int32_t width_, height_, radius_, iterations_;
};

/// Runs `job.Execute()` on a worker thread and waits for it, as one unit of work.
template <class Job>
void runOnWorker(Job& job);

/// Views a texture's raw bytes as pixels: three bytes each for RGB24. Throws `ArgumentException` for a length that is
/// not a whole number of pixels.
std::span<RGB24> asRgb24(std::span<std::uint8_t> bytes);

} // namespace game::LinearBlur
