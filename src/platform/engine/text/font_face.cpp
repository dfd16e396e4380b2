#include "platform/engine/text/font_face.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <map>
#include <span>

#include <fcntl.h>
#include <freetype/freetype.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/text/format.h"
#include "platform/engine/content/resources.h"

namespace kestrum {
namespace {

namespace fs = std::filesystem;

/// Glyphs are rasterised this much finer than their fields, which smooths the curves.
constexpr int oversampling = 2;
constexpr float farAway = 1e9f;

FT_Library library() {
    static const FT_Library instance = [] {
        FT_Library made = nullptr;
        if (FT_Init_FreeType(&made)) fail<InvalidOperationException>("Can't start the font library.");
        return made;
    }();
    return instance;
}

std::string findInstalledFont(const std::string& file) {
    for (const char* folder : {"/usr/share/fonts", "/usr/local/share/fonts"}) {
        std::error_code error;
        for (fs::recursive_directory_iterator entry(folder, error), end; entry != end; entry.increment(error)) {
            if (entry->path().filename() == file) return entry->path().string();
        }
    }
    fail<KeyNotFoundException>("The font '{0}' is not installed.", file);
}

/// Turns squared distances to sources into squared distances to the nearest source, a line at a time, by finding the
/// lower envelope of the parabolas that stand on the line's cells.
class DistanceSweep {
public:
    DistanceSweep(int width, int height)
        : width_(width),
          height_(height),
          values_(std::max(width, height)),
          starts_(values_.size() + 1),
          feet_(values_.size()) {}

    void run(std::span<float> grid) {
        for (int x = 0; x < width_; ++x) sweep(&grid[x], width_, height_);
        for (int y = 0; y < height_; ++y) sweep(&grid[y * width_], 1, width_);
    }

private:
    float crossing(int a, int b) const {
        return (values_[b] - values_[a] + static_cast<float>(b * b - a * a)) / static_cast<float>(2 * (b - a));
    }

    void sweep(float* line, int stride, int length) {
        for (int i = 0; i < length; ++i) values_[i] = line[i * stride];
        int top = 0;
        feet_[0] = 0;
        starts_[0] = -math::infinity;
        for (int i = 1; i < length; ++i) {
            float start = crossing(feet_[top], i);
            while (start <= starts_[top]) start = crossing(feet_[--top], i);
            feet_[++top] = i;
            starts_[top] = start;
        }
        starts_[top + 1] = math::infinity;
        for (int i = 0, k = 0; i < length; ++i) {
            while (starts_[k + 1] < static_cast<float>(i)) ++k;
            line[i * stride] = values_[feet_[k]] + static_cast<float>((i - feet_[k]) * (i - feet_[k]));
        }
    }

    int width_, height_;
    std::vector<float> values_, starts_;
    std::vector<int> feet_;
};

/// The signed distance of each pixel of a padded, upturned copy of the bitmap from the glyph's edge.
std::vector<float> signedDistances(const FT_Bitmap& bitmap, int width, int height, int padding) {
    std::vector<float> toInside(width * height, farAway), toOutside(width * height, 0);
    const int rows = static_cast<int>(bitmap.rows);
    for (int y = 0; y < rows; ++y) {
        for (int x = 0; x < static_cast<int>(bitmap.width); ++x) {
            const int coverage = bitmap.buffer[y * bitmap.pitch + x];
            if (coverage == 0) continue;
            // The edge passes a partly covered pixel at about this distance from its centre.
            const float depth = static_cast<float>(coverage) / 255 - 0.5f;
            const int at = (padding + rows - 1 - y) * width + padding + x;
            toInside[at] = depth < 0 ? depth * depth : 0;
            toOutside[at] = coverage == 255 ? farAway : depth > 0 ? depth * depth : 0;
        }
    }
    DistanceSweep sweep(width, height);
    sweep.run(toInside);
    sweep.run(toOutside);
    for (size_t i = 0; i < toOutside.size(); ++i) toOutside[i] = std::sqrt(toOutside[i]) - std::sqrt(toInside[i]);
    return toOutside;
}

/// Reads `count` bytes at `offset`, or moves there when `count` is 0 (then 0 means done). A file cut short since it was
/// opened gives fewer bytes, which the font library reports as a failed read.
unsigned long readAt(FT_Stream stream, unsigned long offset, unsigned char* buffer, unsigned long count) {
    if (count == 0) return offset > stream->size;
    unsigned long done = 0;
    while (done < count) {
        const auto got =
            ::pread(stream->descriptor.value, buffer + done, count - done, static_cast<off_t>(offset + done));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        done += static_cast<unsigned long>(got);
    }
    return done;
}

void closeFile(FT_Stream stream) { ::close(stream->descriptor.value); }

} // namespace

struct FontFace::FileStream {
    FT_StreamRec record{};
};

FontFace& FontFace::named(const std::string& file) {
    static auto& faces = *new std::map<std::string, FontFace*>;
    auto& face = faces[file];
    if (!face) {
        face = file.find('/') != file.npos ? new FontFace(file, Resources::readFile(file))
                                           : new FontFace(Installed{findInstalledFont(file)});
    }
    return *face;
}

FontFace::FontFace(const std::string& name, std::string bytes) : bytes_(std::move(bytes)) {
    const auto* data = reinterpret_cast<const FT_Byte*>(bytes_.data());
    const bool opened = !FT_New_Memory_Face(library(), data, static_cast<FT_Long>(bytes_.size()), 0, &face_);
    setUp(name, opened);
}

// The font library reads only the tables and outlines that are asked for, where a copy would hold the whole file, as
// much as 3 MB for a fallback whose few glyphs are used. It reads through a stream of ours rather than mapping the
// file, so that a file cut short while the game runs fails a read instead of killing the process.
FontFace::FontFace(const Installed& file) {
    const int descriptor = ::open(file.path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat status {};
    if (descriptor < 0 || ::fstat(descriptor, &status) != 0) {
        if (descriptor >= 0) ::close(descriptor);
        setUp(file.path, false);
    }
    stream_ = std::make_unique<FileStream>();
    auto& stream = stream_->record;
    stream.size = static_cast<unsigned long>(status.st_size);
    stream.descriptor.value = descriptor;
    stream.read = readAt;
    // The font library closes the stream with the face, or at once when the face fails to open.
    stream.close = closeFile;
    FT_Open_Args args{};
    args.flags = FT_OPEN_STREAM;
    args.stream = &stream;
    setUp(file.path, !FT_Open_Face(library(), &args, 0, &face_));
}

FontFace::~FontFace() { FT_Done_Face(face_); }

void FontFace::setUp(const std::string& name, bool opened) {
    if (!opened || !FT_IS_SCALABLE(face_)) {
        // The destructor won't run for a face that throws here.
        FT_Done_Face(face_);
        fail<FormatException>("'{0}' is not an outline font.", name);
    }
    unitsPerEm_ = face_->units_per_EM;
    FT_Set_Pixel_Sizes(face_, 0, DistanceField::pixelsPerEm * oversampling);
    if (FT_Get_Char_Index(face_, 'H') && !FT_Load_Char(face_, 'H', FT_LOAD_NO_SCALE)) {
        capHeight_ = static_cast<float>(face_->glyph->metrics.horiBearingY) / unitsPerEm_;
    }
}

FontFace::Glyph FontFace::glyph(char32_t code) {
    const auto [entry, isNew] = glyphs_.try_emplace(code);
    auto& glyph = entry->second;
    if (!isNew) return glyph;
    glyph.index = FT_Get_Char_Index(face_, code);
    bool loaded = !FT_Load_Glyph(face_, glyph.index, FT_LOAD_NO_SCALE);
    if (!loaded && glyph.index != 0) {
        // An outline that can't be read, as from a file cut short after it was opened, is a missing glyph.
        glyph.index = 0;
        loaded = !FT_Load_Glyph(face_, 0, FT_LOAD_NO_SCALE);
    }
    if (loaded) {
        glyph.advance = static_cast<float>(face_->glyph->metrics.horiAdvance) / unitsPerEm_;
    }
    return glyph;
}

float FontFace::kerning(unsigned left, unsigned right) const {
    FT_Vector shift{};
    if (FT_HAS_KERNING(face_)) FT_Get_Kerning(face_, left, right, FT_KERNING_UNSCALED, &shift);
    return static_cast<float>(shift.x) / unitsPerEm_;
}

const DistanceField& FontFace::field(unsigned glyph) {
    const auto [entry, isNew] = fields_.try_emplace(glyph);
    if (isNew) entry->second = render(glyph);
    return entry->second;
}

DistanceField FontFace::render(unsigned glyph) {
    if (FT_Load_Glyph(face_, glyph, FT_LOAD_RENDER | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP)) return {};
    const auto& slot = *face_->glyph;
    if (slot.bitmap.width == 0 || slot.bitmap.rows == 0) return {};

    DistanceField field;
    const int padding = DistanceField::spread * oversampling;
    field.width = (static_cast<int>(slot.bitmap.width) + 2 * padding + oversampling - 1) / oversampling;
    field.height = (static_cast<int>(slot.bitmap.rows) + 2 * padding + oversampling - 1) / oversampling;
    const int fineWidth = field.width * oversampling;
    const auto fine = signedDistances(slot.bitmap, fineWidth, field.height * oversampling, padding);

    std::vector<float> sums(field.width * field.height);
    for (int y = 0; y < field.height * oversampling; ++y) {
        for (int x = 0; x < fineWidth; ++x) {
            sums[y / oversampling * field.width + x / oversampling] += fine[y * fineWidth + x];
        }
    }
    const auto range = static_cast<float>(2 * padding * oversampling * oversampling);
    for (const float sum : sums) field.pixels.push_back(Color32::toByte(0.5f + sum / range));

    const Vector2 corner(slot.bitmap_left - padding, slot.bitmap_top - static_cast<int>(slot.bitmap.rows) - padding);
    field.bounds = {corner / (DistanceField::pixelsPerEm * oversampling),
                    Vector2(field.width, field.height) / DistanceField::pixelsPerEm};
    return field;
}

} // namespace kestrum
