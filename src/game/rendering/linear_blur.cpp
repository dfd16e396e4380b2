/*
 * Blurs by sliding a box along every row and then every column with a running sum, so the work per
 * pixel does not grow with the radius. `Channels` tells `pass` how to sum one kind of pixel and
 * turn the sum back into a pixel. `blur` swaps between two buffers, and each iteration ends in the
 * first. The jobs hold those buffers and check the sizes when made; `runOnWorker` executes a job
 * on a thread of its own.
 */
#include "game/rendering/linear_blur.h"

#include <array>
#include <thread>

namespace game::LinearBlur {
namespace {

// `asRgb24` lays RGB24 over raw bytes, which works only without padding.
static_assert(sizeof(RGB24) == 3 && sizeof(RGBA32) == 4);

// How each kind of pixel is summed over a window and turned back into a pixel.

template <class Pixel>
struct Channels;

template <>
struct Channels<RGB24> {
    using Sum = std::array<float, 3>;
    static void add(Sum& sum, const RGB24& p, float sign) {
        sum[0] += sign * p.r;
        sum[1] += sign * p.g;
        sum[2] += sign * p.b;
    }
    static RGB24 out(const Sum& sum, std::int32_t box) {
        return {byte(sum[0], box), byte(sum[1], box), byte(sum[2], box)};
    }
    // Truncates, not rounds: a sum of 11 over a box of 3 gives 3. The clamp comes before the cast
    // because converting a float that does not fit a byte is undefined.
    static std::uint8_t byte(float sum, std::int32_t box) {
        return static_cast<std::uint8_t>(std::clamp(sum / static_cast<float>(box), 0.f, 255.f));
    }
};

template <>
struct Channels<RGBA32> {
    using Sum = std::array<float, 4>;
    static void add(Sum& sum, const RGBA32& p, float sign) {
        sum[0] += sign * p.r;
        sum[1] += sign * p.g;
        sum[2] += sign * p.b;
        sum[3] += sign * p.a;
    }
    static RGBA32 out(const Sum& sum, std::int32_t box) {
        const auto byte = Channels<RGB24>::byte;
        return {byte(sum[0], box), byte(sum[1], box), byte(sum[2], box), byte(sum[3], box)};
    }
};

template <>
struct Channels<std::uint16_t> {
    /// Wide enough for 65535 in each of 2^31 places.
    using Sum = std::int64_t;
    // Only whether `sign` is positive matters; the sum stays an exact integer along the whole
    // line.
    static void add(Sum& sum, std::uint16_t p, float sign) { sum += sign > 0 ? p : -static_cast<Sum>(p); }
    static std::uint16_t out(Sum sum, std::int32_t box) { return static_cast<std::uint16_t>(sum / box); }
};

template <>
struct Channels<Color> {
    using Sum = Color;
    static void add(Sum& sum, const Color& p, float sign) { sum = sum + p * sign; }
    static Color out(const Sum& sum, std::int32_t box) { return sum * (1.f / static_cast<float>(box)); }
};

/// One pass along rows (`horizontal`) or columns, from `input` into `output`. Each output pixel costs one addition and
/// one subtraction of the running sum.
template <class Pixel>
void pass(std::span<const Pixel> input, std::span<Pixel> output, std::int32_t width, std::int32_t height,
          std::int32_t radius, bool horizontal) {
    using C = Channels<Pixel>;
    const std::int32_t box = 2 * radius + 1;
    const std::int32_t lines = horizontal ? height : width, length = horizontal ? width : height;
    for (std::int32_t line = 0; line < lines; ++line) {
        // Swaps the coordinates for a vertical pass, so the loop below serves both directions;
        // `value` clamps places beyond the line's ends.
        const auto at = [&](std::int32_t i) -> const Pixel& {
            return horizontal ? value(input, i, line, width, height) : value(input, line, i, width, height);
        };
        typename C::Sum sum{};
        // The window around place 0, where places before the line count as its first pixel: for
        // 10, 20, 60 and radius 1 the sum is 10 + 10 + 20 = 40.
        for (std::int32_t k = -radius; k <= radius; ++k) C::add(sum, at(k), 1);
        for (std::int32_t i = 0; i < length; ++i) {
            output[horizontal ? index(i, line, width) : index(line, i, width)] = C::out(sum, box);
            // Moves the window one place on. In the example 40 + 60 - 10 = 90, then 90 + 60 - 10 =
            // 140, so 16-bit pixels come out as 13, 30 and 46. The pixel that leaves is read after
            // its place in the output was written, so input and output must be different buffers.
            C::add(sum, at(i + 1 + radius), 1);
            C::add(sum, at(i - radius), -1);
        }
    }
}

template <class Pixel>
void blur(std::span<Pixel> results, std::span<Pixel> copy, std::int32_t width, std::int32_t height, std::int32_t radius,
          std::int32_t iterations) {
    // The second pass writes back to `results`, so the picture is there after any number of
    // iterations; with none it is unchanged.
    for (std::int32_t i = 0; i < iterations; ++i) {
        pass<Pixel>(results, copy, width, height, radius, true);
        pass<Pixel>(copy, results, width, height, radius, false);
    }
}

void checkSize(std::size_t pixels, std::int32_t width, std::int32_t height, std::int32_t radius) {
    // Widened before multiplying, as 65536 x 65536 would overflow 32 bits. `pass` relies on this
    // check, since it indexes the spans by width and height alone.
    if (width < 1 || height < 1 || pixels != static_cast<std::size_t>(width) * static_cast<std::size_t>(height)) {
        throw ArgumentException(format("{0} pixels do not make a picture of {1}x{2}", pixels, width, height));
    }
    if (radius < 0) throw ArgumentOutOfRangeException("The radius is negative", "radius", toText(radius));
}

} // namespace

template <class Pixel>
InPlaceJob<Pixel>::InPlaceJob(std::span<Pixel> rawData, std::int32_t width, std::int32_t height, std::int32_t radius,
                              std::int32_t iterations)
    : results_(rawData), width_(width), height_(height), radius_(radius), iterations_(iterations) {
    checkSize(rawData.size(), width, height, radius);
    copy_.assign(rawData.begin(), rawData.end());
}

template <class Pixel>
void InPlaceJob<Pixel>::Execute() {
    // A picture has at least one pixel, so an empty copy can only mean that `Close` was called.
    if (copy_.size() != results_.size()) throw InvalidOperationException("The job was closed");
    blur<Pixel>(results_, copy_, width_, height_, radius_, iterations_);
}

// The member templates are defined in this source file, so each pixel type that others use must be
// instantiated here.
template class InPlaceJob<RGB24>;
template class InPlaceJob<RGBA32>;
template class InPlaceJob<std::uint16_t>;

ColorArrayJob::ColorArrayJob(std::span<const Color> source, std::int32_t width, std::int32_t height,
                             std::int32_t radius, std::int32_t iterations)
    : source_(source.begin(), source.end()),
      blurred_(source_),
      width_(width),
      height_(height),
      radius_(radius),
      iterations_(iterations) {
    checkSize(source.size(), width, height, radius);
}

void ColorArrayJob::Execute() { blur<Color>(source_, blurred_, width_, height_, radius_, iterations_); }

// The result is in `source_`, because `blur` ends in its first buffer; `blurred_` only holds the
// picture between the two passes.
std::vector<Color> ColorArrayJob::GetResultsAndClose() {
    blurred_ = {};
    return std::exchange(source_, {});
}

template <class Job>
void runOnWorker(Job& job) {
    // An exception that left the thread's function would end the program, so it is carried over
    // and thrown again in the caller.
    std::exception_ptr failure;
    std::thread worker([&job, &failure] {
        try {
            job.Execute();
        } catch (...) {
            failure = std::current_exception();
        }
    });
    // Only after the join may `failure` be read, and `job` and `failure` must outlive the thread
    // that refers to them.
    worker.join();
    if (failure) std::rethrow_exception(failure);
}

template void runOnWorker(NativeRGB24Job&);
template void runOnWorker(NativeRGBA32Job&);
template void runOnWorker(NativeR16Job&);
template void runOnWorker(ColorArrayJob&);

std::span<RGB24> asRgb24(std::span<std::uint8_t> bytes) {
    if (bytes.size() % 3 != 0) throw ArgumentException(format("{0} bytes are not whole RGB pixels", bytes.size()));
    return {reinterpret_cast<RGB24*>(bytes.data()), bytes.size() / 3};
}

} // namespace game::LinearBlur
