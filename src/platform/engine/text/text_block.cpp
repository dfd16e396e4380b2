/*
 * Turns a text and its style into a mesh in stages that run only when needed. Shaping parses the
 * markup and looks up glyphs, placing sets them in a box, and meshing adds their quads. Setters
 * that affect the shape undo the first two stages; the others only notify the derived class.
 * Outline and shadow are copies of the finished glyphs, while inline sprites stay out of the mesh
 * and are painted after it.
 */
#include "platform/engine/text/text_block.h"

#include "platform/engine/render/painter.h"
#include "platform/engine/text/font_face.h"
#include "platform/engine/text/glyph_atlas.h"

namespace kestrum {
namespace {

constexpr float maxOutline = 0.14f;
// Ends the retries for a text whose glyphs never fit the atlas together.
constexpr int maxAtlasRestarts = 4;
// Sideways shift per unit of height above the baseline.
constexpr float italicSlant = 0.2f;
/// The distance-field value on a glyph's edge.
constexpr float edge = 0.5f;

} // namespace

// The flags go first, so that a handler that asks for the size at once gets the new one.
void TextBlock::reshape() {
    shaped_ = placed_ = false;
    onTextChanged(true);
}

void TextBlock::setText(std::string_view text) {
    if (text == text_) return;
    text_ = text;
    reshape();
}

void TextBlock::setFont(Handle<Font> font) {
    font_ = font;
    reshape();
}

void TextBlock::setSetting(const TextSetting& setting) {
    if (setting == setting_) return;
    setting_ = setting;
    reshape();
}

void TextBlock::setFontSize(float size) {
    if (std::exchange(setting_.size, size) != size) reshape();
}

void TextBlock::setAlignment(Alignment align) {
    if (std::exchange(setting_.align, align) != align) reshape();
}

void TextBlock::setRichText(bool rich) {
    if (std::exchange(richText_, rich) != rich) reshape();
}

// Affects vertex colours only, so the shaped text stays valid.
void TextBlock::setGradient(Handle<TextGradient> gradient) {
    gradient_ = gradient;
    onTextChanged(false);
}

void TextBlock::setOutlineColor(Color color) {
    outlineColor_ = color;
    onTextChanged(false);
}

void TextBlock::setOutline(float ems) {
    outline_ = ems;
    onTextChanged(false);
}

void TextBlock::ensureShaped() {
    if (shaped_) return;
    parsed_.parse(text_, richText_);
    // The layout keeps a pointer to `parsed_`, which is why that is a member and is parsed before
    // this.
    layout_.shape(parsed_, font(), setting_);
    gradients_.clear();
    // Kept parallel to `parsed_.gradients`, so that a character's gradient index works in both.
    for (const auto& name : parsed_.gradients) gradients_.push_back(TextGradient::named(name));
    shaped_ = true;
}

Vector2 TextBlock::preferredSize(float width) {
    // No room at all, although the layout would give an empty text the height of one line.
    if (text_.empty()) return {};
    ensureShaped();
    // Measuring breaks the lines anew in the same layout, which spoils any placement.
    placed_ = false;
    return layout_.measure(setting_, width);
}

const std::vector<std::string>& TextBlock::links() {
    ensureShaped();
    return parsed_.links;
}

const TextLayout& TextBlock::layoutIn(Rect box) {
    ensureShaped();
    if (!placed_ || box != placedIn_) layout_.place(setting_, box);
    placed_ = true;
    placedIn_ = box;
    return layout_;
}

int TextBlock::linkAt(Vector2 localPoint, Rect box) {
    const int index = layoutIn(box).charAt(localPoint);
    // Placed and parsed characters share their indexes; an ellipsis has the link of the character
    // it replaced.
    return index < 0 ? -1 : parsed_.chars[index].link;
}

void TextBlock::addGlyph(MeshBuilder& mesh, const TextLayout::Char& placed, const StyledChar& style, Color color) {
    const auto glyph = GlyphAtlas::find(*placed.face, placed.glyph);
    if (glyph.bounds.width == 0) return;
    if (style.hasColor) color = Color(1, 1, 1, color.a) * style.color;
    const auto* gradient = (style.gradient >= 0 ? gradients_[style.gradient] : gradient_).get();

    const Rect quad(placed.pen + glyph.bounds.min() * placed.size, glyph.bounds.size() * placed.size);
    for (auto& vertex : mesh.addQuad(quad, color, glyph.uv)) {
        const float height = vertex.position.y - placed.pen.y;
        // A corner 10 above the baseline moves 2 to the right, one below it to the left.
        if (style.italic) vertex.position.x += height * italicSlant;
        vertex.uv1 = {edge, 0};
        if (!gradient) continue;
        // Against the capitals' height, so that small letters and commas match their neighbours.
        const float along = height / (placed.face->capHeight() * placed.size);
        vertex.color = color * Color::lerp(gradient->bottom, gradient->top, along);
    }
}

void TextBlock::addGlyphs(MeshBuilder& mesh, Rect box, Color color) {
    // A glyph that does not fit makes the atlas start over, and the text with it.
    for (int attempt = 0; attempt < maxAtlasRestarts && (attempt == 0 || areGlyphsStale()); ++attempt) {
        // Noted before the lookups, so that a restart during them shows as a different texture.
        atlas_ = GlyphAtlas::texture();
        // Quads from the last attempt point into the old atlas.
        mesh.clear();
        addChars(mesh, layoutIn(box).chars(), color);
    }
}

void TextBlock::addChars(MeshBuilder& mesh, std::span<const TextLayout::Char> chars, Color color) {
    sprites_.clear();
    for (size_t i = 0; i < chars.size(); ++i) {
        const auto& placed = chars[i];
        const auto& style = parsed_.chars[i];
        if (placed.size <= 0) continue;
        if (placed.face) {
            addGlyph(mesh, placed, style, color);
        } else if (style.sprite >= 0 && style.sprite < static_cast<int>(font().sprites.size())) {
            // An index beyond the font's sprites leaves a gap.
            const float side = TextLayout::spriteSize * placed.size;
            // Centres the sprite on the capitals: at size 10 with capitals 7 high, the side is 11
            // and the drop 2, so it reaches from 2 below the baseline to 9 above.
            const float drop = (side - font().face(setting_.bold).capHeight() * placed.size) / 2;
            sprites_.push_back({font().sprites[style.sprite], {placed.pen.x, placed.pen.y - drop, side, side}});
        }
    }
}

void TextBlock::addBackdrop(MeshBuilder& mesh) const {
    // Taken before any layer is added, so that the shadow copies the glyphs and not the outline
    // too.
    const auto glyphs = mesh.extent();
    const auto addLayer = [&](Color color, Vector2 offset) {
        for (auto& vertex : mesh.addCopyBehind(glyphs)) {
            vertex.position += offset * layout_.fontSize();
            // Replaces the glyph's colour, gradient included, but fades with its alpha.
            vertex.color = color * Color(1, 1, 1, Color(vertex.color).a);
            // The shadow moves its edge by the outline as well, to match the outlined letters.
            vertex.uv1.x = edge - math::clamp(outline_, 0.f, maxOutline) * DistanceField::slope;
        }
    };
    if (outline_ > 0) addLayer(outlineColor_, {});
    if (shadow_ != Vector2()) addLayer(shadowColor_, shadow_);
}

bool TextBlock::areGlyphsStale() const { return atlas_ != GlyphAtlas::texture(); }

void TextBlock::paintText(Painter& painter, const MeshBuilder& mesh, const Matrix& transform, const Material* material,
                          float alpha) const {
    painter.draw({.vertices = mesh.vertices,
                  .indices = mesh.indices,
                  .transform = &transform,
                  .texture = atlas_.get(),
                  .material = material,
                  .distanceField = true});
    for (const auto& [sprite, place] : sprites_) {
        if (!sprite) continue;
        const auto own = sprite->localRect();
        // The longer side fills the square: a sprite of 200 by 100 in a side of 11 is scaled by
        // 0.055 to 11 by 5.5.
        const float scale = place.height / std::max(own.width, own.height);
        const auto fit = Matrix::trs(place.center() - own.center() * scale, {}, Vector3::one * scale);
        painter.drawSprite(*sprite, transform * fit, {1, 1, 1, alpha});
    }
}

} // namespace kestrum
