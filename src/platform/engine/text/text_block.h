#pragma once

#include "platform/engine/text/text_layout.h"
#include "platform/engine/ui/graphics/mesh_builder.h"

namespace kestrum {

class Material;
class Painter;
class Texture;

/// What a label in the UI and one in the world share: the text, its style, and the work of turning them into meshes.
class TextBlock {
protected:
    std::string text_;
    Handle<Font> font_;
    TextSetting setting_;
    bool richText_ = true;
    Handle<TextGradient> gradient_;
    Color outlineColor_ = Color::black, shadowColor_{0, 0, 0, 0.5f};
    /// Ems, so that they shrink with the text. An outline is at most 0.14 wide.
    float outline_ = 0;
    Vector2 shadow_;

public:
    QEL_FIELDS(text_, font_, storedAs(setting_.size, "size"), storedAs(setting_.minSize, "minSize"),
               storedAs(setting_.align, "align"), storedAs(setting_.wrap, "wrap"),
               storedAs(setting_.ellipsis, "ellipsis"), storedAs(setting_.bold, "bold"),
               storedAs(setting_.lineSpacing, "lineSpacing"), storedAs(setting_.letterSpacing, "letterSpacing"),
               richText_, gradient_, outline_, outlineColor_, shadow_, shadowColor_)

    /// As it was set, with its markup.
    const std::string& text() const { return text_; }
    void setText(std::string_view text);
    Font& font() const { return font_ ? *font_ : Font::standard(); }
    void setFont(Handle<Font> font);
    const TextSetting& setting() const { return setting_; }
    void setSetting(const TextSetting& setting);
    float fontSize() const { return setting_.size; }
    void setFontSize(float size);
    void setAlignment(Alignment align);
    /// Whether tags are read or shown; see `RichText`.
    bool richText() const { return richText_; }
    void setRichText(bool rich);
    /// For the letters outside any `<gradient>`.
    void setGradient(Handle<TextGradient> gradient);
    Color outlineColor() const { return outlineColor_; }
    void setOutlineColor(Color color);
    void setOutline(float ems);

    /// The size of the text when lines may be that long.
    Vector2 preferredSize(float width = math::infinity);
    /// The `id` of each `<link="id">`, in order.
    const std::vector<std::string>& links();

protected:
    ~TextBlock() = default;
    /// The meshes are out of date, and with `resized` the preferred size too.
    virtual void onTextChanged(bool resized) = 0;

    const TextLayout& layoutIn(Rect box);
    int linkAt(Vector2 localPoint, Rect box);
    /// Adds a quad for each glyph and lists the sprites. A `<color>` replaces all of `color` but its alpha.
    void addGlyphs(MeshBuilder& mesh, Rect box, Color color);
    /// Puts the outline and the shadow behind the finished glyphs.
    void addBackdrop(MeshBuilder& mesh) const;
    /// The atlas started over since `addGlyphs`.
    bool areGlyphsStale() const;
    /// `alpha` is for the inline sprites, which take no colour.
    void paintText(Painter& painter, const MeshBuilder& mesh, const Matrix& transform, const Material* material,
                   float alpha) const;

private:
    struct InlineSprite {
        Handle<Sprite> sprite;
        Rect place;
    };

    void addChars(MeshBuilder& mesh, std::span<const TextLayout::Char> chars, Color color);
    void reshape();
    void ensureShaped();
    void addGlyph(MeshBuilder& mesh, const TextLayout::Char& placed, const StyledChar& style, Color color);

    RichText parsed_;
    TextLayout layout_;
    std::vector<Handle<TextGradient>> gradients_;
    Rect placedIn_;
    std::vector<InlineSprite> sprites_;
    Handle<Texture> atlas_;
    bool shaped_ = false, placed_ = false;
};

} // namespace kestrum
