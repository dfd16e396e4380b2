#pragma once

#include <map>

#include "platform/engine/render/assets/texture.h"

namespace kestrum {

enum class BlendMode { Normal, Additive, Multiply, Opaque };
QEL_ENUM_NAMES(BlendMode, Normal, Additive, Multiply, Opaque)

/// Named values for shaders. A getter answers zero or null for a name that was never set.
class ShaderProperties {
public:
    float getFloat(std::string_view name) const { return getVector(name).x; }
    Color getColor(std::string_view name) const;
    Vector4 getVector(std::string_view name) const;
    Handle<Texture> getTexture(std::string_view name) const;
    bool hasProperty(std::string_view name) const { return vectors_.contains(name) || textures_.contains(name); }
    bool isKeywordEnabled(std::string_view keyword) const;

    void setFloat(std::string_view name, float value) { setVector(name, {value, 0, 0, 0}); }
    void setColor(std::string_view name, Color value) { setVector(name, value.components()); }
    void setVector(std::string_view name, Vector4 value);
    void setTexture(std::string_view name, Handle<Texture> texture);
    void enableKeyword(std::string_view keyword);
    void disableKeyword(std::string_view keyword);

    /// Changes with every setter.
    uint32_t version() const { return version_; }

protected:
    std::map<std::string, Vector4, std::less<>> vectors_;
    std::map<std::string, Handle<Texture>, std::less<>> textures_;
    std::vector<std::string> keywords_;
    uint32_t version_ = 1;
};

/// The properties that all materials see: those of the fog.
ShaderProperties& globalShaderProperties();

/// The names that the sprite shader reads.
namespace ShaderNames {

/// Multiplies.
constexpr std::string_view tint = "_Color";
/// Mixed in by its alpha.
constexpr std::string_view colorLerp = "_ColorLerpColor";
/// Added by its alpha.
constexpr std::string_view overlay = "_Overlay";
/// With the keyword, the picture crumbles as the value runs from minus the size (whole) to 1 (gone).
constexpr std::string_view disintegrateValue = "_DisintegrateValue", disintegrateSize = "_DisintegrateSize",
                           disintegrateKeyword = "VRK_DISINTEGRATE";
/// Global. With either keyword, the gradients are read at (world z - min) / size, and a colour becomes
/// mix(colour * multiply * 2, normal, normal alpha).
constexpr std::string_view fogMin = "_VRK_Fog_Min", fogSize = "_VRK_Fog_Size", fogNormal = "_VRK_Fog_Gradient_Normal",
                           fogMultiply = "_VRK_Fog_Gradient_Multiply", fogVertexKeyword = "VRK_FOG_VERTEX",
                           fogPixelKeyword = "VRK_FOG_PIXEL";

} // namespace ShaderNames

/// How something is drawn with the sprite shader. Materials that differ only in tint share a draw call.
class Material final : public Asset, public ShaderProperties {
public:
    Material();
    /// A new material like `original`, or a default one when that is null.
    static Handle<Material> copyOf(Handle<Material> original);

    Color color() const { return getColor(ShaderNames::tint); }
    void setColor(Color color) { setColor(ShaderNames::tint, color); }
    using ShaderProperties::setColor;

    /// Used by what brings no sprite or texture of its own.
    Handle<Texture> mainTexture;
    Vector2 mainTextureOffset, mainTextureScale = Vector2::one;
    BlendMode blend = BlendMode::Normal;
    bool receivesFog = true;
    /// GLSL that replaces the texture lookup: `vec4 shade(vec2 uv, vec2 uv1, vec4 color)` answers a premultiplied
    /// colour. It may sample `mainTexture` and declare `float` and `vec4` uniforms named like the properties.
    std::string shader;

    /// The properties that the sprite shader reads, without the lookups.
    struct Resolved {
        Color tint = Color::white, colorLerp, overlay;
        bool disintegrates = false;
        float disintegrateValue = 0, disintegrateSize = 0;
    };
    const Resolved& resolved() const;

    void onLoaded() override;
    QEL_FIELDS(color_, storedAs(mainTexture, "texture"), storedAs(mainTextureOffset, "offset"),
               storedAs(mainTextureScale, "scale"), blend, receivesFog, shader, floats_, colors_, keywords_)

private:
    // As a file gives them.
    Color color_ = Color::white;
    std::map<std::string, float> floats_;
    std::map<std::string, Color> colors_;

    mutable Resolved resolved_;
    mutable uint32_t resolvedVersion_ = 0;
};

} // namespace kestrum
