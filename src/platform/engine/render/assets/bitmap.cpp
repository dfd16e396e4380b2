/*
 * Turns encoded pictures into pixels and back through SDL and SDL_image, and clips, pastes, halves
 * and releases pixels in memory. Decoding ends in `adopt`, which brings whatever was loaded to one
 * format; encoding goes through `surfaceOf` and `writePng`, into a file or into a string behind a
 * custom stream. Surfaces and bitmaps order their rows the opposite way, so both directions copy
 * row by row through `rowOf`.
 */
#include "platform/engine/render/assets/bitmap.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include <SDL_image.h>

#include "core/lifetime/disposable_interface.h"
#include "core/pools/disposal_queue.h"

namespace kestrum {
namespace {

/// As the allocator maps blocks of their own from (see `launch`).
constexpr size_t freedAsideBytes = size_t{1} << 20;

/// Pixels that the background thread frees as it lets go of them.
class FreedPixels final : public qel::lib::IDisposable<> {
public:
    explicit FreedPixels(std::vector<Color32> pixels) : pixels_(std::move(pixels)) {}
    // Nothing to do: the destructor frees the pixels, on whichever thread drops the last shared
    // pointer.
    void Dispose() override {}

private:
    std::vector<Color32> pixels_;
};

using Surface = std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)>;

// The stream reads `bytes` in place, so they must outlive it.
SDL_RWops* streamOver(std::string_view bytes) {
    return SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
}

/// Surfaces keep their top row first.
char* rowOf(const SDL_Surface& surface, int y) {
    // In a surface 3 rows high, row 0 of the bitmap is row 2 here. The step is `pitch`, since SDL
    // may pad its rows.
    return static_cast<char*>(surface.pixels) + (surface.h - 1 - y) * surface.pitch;
}

// Takes ownership of `loaded`, which is null when loading failed; that and a failed conversion
// both end in the exception below.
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

/// Writes into a string that grows as it is written, so that a picture takes what it needs rather than a bound on it.
namespace growing {

struct Sink {
    std::string& bytes;
    /// In bytes from the start.
    Sint64 position = 0;
};

Sink& sinkOf(SDL_RWops* stream) { return *static_cast<Sink*>(stream->hidden.unknown.data1); }
std::string& bytesOf(SDL_RWops* stream) { return sinkOf(stream).bytes; }
Sint64& positionOf(SDL_RWops* stream) { return sinkOf(stream).position; }

Sint64 size(SDL_RWops* stream) { return static_cast<Sint64>(bytesOf(stream).size()); }

Sint64 seek(SDL_RWops* stream, Sint64 offset, int whence) {
    // With 100 bytes and position 40, an offset of -10 leads to 30 from the current position and
    // to 90 from the end.
    const Sint64 from = whence == RW_SEEK_SET ? 0 : whence == RW_SEEK_CUR ? positionOf(stream) : size(stream);
    if (from + offset < 0) return SDL_SetError("Can't seek before the start.");
    // A position past the end is accepted; the string grows only with the next write, which fills
    // the gap with zeros.
    return positionOf(stream) = from + offset;
}

// The stream is for writing only, so a read delivers no items.
size_t read(SDL_RWops*, void*, size_t, size_t) { return 0; }

size_t write(SDL_RWops* stream, const void* data, size_t size, size_t count) {
    auto& bytes = bytesOf(stream);
    const auto position = static_cast<size_t>(positionOf(stream));
    const size_t length = size * count;
    // Grows but never shrinks, as the encoder may go back and overwrite: 10 bytes at position 95
    // of 100 make 105, at position 20 they leave 100.
    if (bytes.size() < position + length) bytes.resize(position + length);
    std::memcpy(bytes.data() + position, data, length);
    positionOf(stream) += static_cast<Sint64>(length);
    return count;
}

int close(SDL_RWops* stream) {
    // Frees the stream alone; the sink and its string belong to the caller.
    SDL_FreeRW(stream);
    return 0;
}

/// `sink` outlives the stream.
SDL_RWops* into(Sink& sink) {
    auto* stream = SDL_AllocRW();
    if (!stream) fail("Can't make a stream: {0}", SDL_GetError());
    stream->type = SDL_RWOPS_UNKNOWN;
    stream->hidden.unknown.data1 = &sink;
    stream->size = size;
    stream->seek = seek;
    stream->read = read;
    stream->write = write;
    stream->close = close;
    return stream;
}

} // namespace growing

/// Top row first, for encoding; throws for an empty picture.
Surface surfaceOf(const Bitmap& bitmap) {
    if (bitmap.pixels.empty()) fail<InvalidOperationException>("Can't encode an empty picture.");
    Surface surface(SDL_CreateRGBSurfaceWithFormat(0, bitmap.width, bitmap.height, 32, SDL_PIXELFORMAT_RGBA32),
                    SDL_FreeSurface);
    if (!surface) fail("Can't encode the picture: {0}", SDL_GetError());
    for (int y = 0; y < bitmap.height; ++y)
        std::memcpy(rowOf(*surface, y), &bitmap.pixels[static_cast<size_t>(y) * bitmap.width],
                    bitmap.width * sizeof(Color32));
    return surface;
}

/// Encodes `surface` into `stream`, which it closes.
void writePng(const Surface& surface, SDL_RWops* stream, std::string_view name) {
    if (IMG_SavePNG_RW(surface.get(), stream, true) != 0) fail("Can't encode {0}: {1}", name, SDL_GetError());
}

} // namespace

PixelRect PixelRect::intersection(PixelRect other) const {
    const int left = std::max(x, other.x), bottom = std::max(y, other.y);
    // Rectangles that don't meet get a side of 0 rather than a negative one: x 0 to 4 against x 6
    // to 8 gives min(4, 8) - 6 = -2, so width 0.
    return {left, bottom, std::max(0, std::min(x + width, other.x + other.width) - left),
            std::max(0, std::min(y + height, other.y + other.height) - bottom)};
}

Bitmap::Bitmap(int width, int height, Color32 fill) : width(width), height(height) {
    // Checked before anything is allocated; a side of 0 passes and gives an empty picture.
    if (std::min(width, height) < 0 || std::max(width, height) > maxSide) {
        fail<ArgumentException>("A picture can't be {0} by {1} pixels.", width, height);
    }
    pixels.assign(static_cast<size_t>(width) * height, fill);
}

// The `true` has SDL_image close the stream.
Bitmap Bitmap::decode(std::string_view bytes) { return adopt(IMG_Load_RW(streamOver(bytes), true)); }

Bitmap Bitmap::rasterizeSvg(std::string_view svg, int width, int height) {
    auto* stream = streamOver(svg);
    auto* surface = IMG_LoadSizedSVG_RW(stream, width, height);
    // The SVG loader leaves its stream open, so it is closed here, before `adopt` can throw.
    SDL_RWclose(stream);
    return adopt(surface);
}

std::string Bitmap::encodePng() const {
    const auto surface = surfaceOf(*this);
    std::string bytes;
    // Declared after `bytes` and before the stream, which writes through both until `writePng`
    // closes it.
    growing::Sink sink{bytes};
    writePng(surface, growing::into(sink), "the picture");
    return bytes;
}

void Bitmap::savePng(const std::string& file) const {
    // Comes before the file is opened, since "wb" truncates it: an empty picture throws and leaves
    // an existing file as it was.
    const auto surface = surfaceOf(*this);
    auto* stream = SDL_RWFromFile(file.c_str(), "wb");
    if (!stream) fail("Can't write {0}.", file);
    writePng(surface, stream, file);
}

void Bitmap::paste(const Bitmap& source, int x, int y) {
    // Clipping here is what makes the unchecked `at` below stay in range.
    const auto area = PixelRect{x, y, source.width, source.height}.intersection({0, 0, width, height});
    if (area.isEmpty()) return;
    for (int row = area.y; row < area.y + area.height; ++row) {
        // Replaces pixels without blending. With `x` at -2 the area starts at column 0, so copying
        // starts at column 0 - (-2) = 2 of the source.
        std::copy_n(&source.pixels[(row - y) * source.width + area.x - x], area.width, &at(area.x, row));
    }
}

Bitmap Bitmap::halved() const {
    // Odd sides round up: 5 columns become 3, and the last of them reads column 4 twice, by the
    // clamp below.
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
            // One opaque red pixel among three clear ones sums to red 1 and alpha 1, which gives
            // full red at alpha 0.25. Four clear pixels would divide by zero, so the result keeps
            // its initial fill.
            if (sum.a > 0) half.at(x, y) = Color(sum.r / sum.a, sum.g / sum.a, sum.b / sum.a, sum.a / 4);
        }
    }
    return half;
}

void Bitmap::letGo() {
    auto gone = std::exchange(*this, {});
    // Goes by capacity, which is what the block really takes. Smaller blocks are freed on the
    // calling thread as `gone` leaves scope.
    if (gone.pixels.capacity() * sizeof(Color32) < freedAsideBytes) return;
    qel::lib::DisposalQueue::Enqueue(std::make_shared<FreedPixels>(std::move(gone.pixels)));
    qel::lib::DisposalQueue::Pulse();
}

} // namespace kestrum
