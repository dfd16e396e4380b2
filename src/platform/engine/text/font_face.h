#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/math/rect.h"
#include "platform/engine/base.h"

struct FT_FaceRec_;

namespace kestrum {

/// A picture of a glyph in which a byte is the distance from its edge: 128 on the edge, more inside. One such picture
/// draws sharply at any size, and an outline is the same picture cut at a lower value.
struct DistanceField {
    static constexpr int pixelsPerEm = 64;
    /// The pixels from the edge at which the values reach 0 and 255. The sprite shader counts on it.
    static constexpr int spread = 10;
    /// The fall of the value, on a scale of 0..1, over one em.
    static constexpr float slope = 0.5f * pixelsPerEm / spread;

    int width = 0, height = 0;
    /// Rows from the bottom up.
    std::vector<uint8_t> pixels;
    /// In ems from the pen's place on the baseline.
    Rect bounds;
};

/// One font file, loaded once and kept for good. Lengths are in ems.
class FontFace {
public:
    struct Glyph {
        /// 0 when the face lacks the character.
        unsigned index = 0;
        float advance = 0;
    };

    /// `file` is a path below the assets folder, or the bare name of an installed font's file. Throws when there is no
    /// such font.
    static FontFace& named(const std::string& file);

    FontFace(const FontFace&) = delete;
    FontFace& operator=(const FontFace&) = delete;
    ~FontFace();

    Glyph glyph(char32_t code);
    float kerning(unsigned left, unsigned right) const;
    /// The height of a capital letter.
    float capHeight() const { return capHeight_; }
    const DistanceField& field(unsigned glyph);

private:
    friend struct FontFaceTest;
    struct FileStream;

    /// The path of a font installed on the system.
    struct Installed {
        std::string path;
    };
    FontFace(const std::string& name, std::string bytes);
    explicit FontFace(const Installed& file);
    /// Throws unless the face opened and is made of outlines.
    void setUp(const std::string& name, bool opened);
    DistanceField render(unsigned glyph);

    /// The file's bytes, when it comes from the assets; empty for an installed one.
    std::string bytes_;
    /// Reads an installed font's file as the font library asks, for as long as the face lives.
    std::unique_ptr<FileStream> stream_;
    FT_FaceRec_* face_ = nullptr;
    float unitsPerEm_ = 1;
    float capHeight_ = 0.7f;
    std::unordered_map<char32_t, Glyph> glyphs_;
    std::unordered_map<unsigned, DistanceField> fields_;
};

} // namespace kestrum
