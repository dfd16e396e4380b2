#pragma once

#include <cstdint>
#include <string_view>

#include "core/math/vector.h"

namespace qel::lib {

/// Channels are nominally 0..1; alpha is not premultiplied.
struct Color {
    float r = 0, g = 0, b = 0, a = 0;

    constexpr Color() = default;
    constexpr Color(float r, float g, float b, float a = 1) : r(r), g(g), b(b), a(a) {}
    static const Color clear, white, black, gray, red, green, blue, yellow, cyan, magenta;

    constexpr Color operator+(Color c) const { return {r + c.r, g + c.g, b + c.b, a + c.a}; }
    constexpr Color operator-(Color c) const { return {r - c.r, g - c.g, b - c.b, a - c.a}; }
    constexpr Color operator*(Color c) const { return {r * c.r, g * c.g, b * c.b, a * c.a}; }
    constexpr Color operator*(float s) const { return {r * s, g * s, b * s, a * s}; }
    constexpr Color& operator*=(Color c) { return *this = *this * c; }
    constexpr bool operator==(const Color& c) const { return components() == c.components(); }
    constexpr Vector4 components() const { return {r, g, b, a}; }

    static constexpr Color lerpUnclamped(Color from, Color to, float t) { return from + (to - from) * t; }
    static constexpr Color lerp(Color from, Color to, float t) { return lerpUnclamped(from, to, math::clamp01(t)); }

    /// Hexadecimal digits with or without "#", a name, or a list of three or four channels.
    void readField(const AssetNode& node, const FieldContext& context);
    bool Equals(const Color& c) const { return components().Equals(c.components()); }
    int GetHashCode() const { return components().GetHashCode(); }
    std::string ToString() const;
};

inline constexpr Color Color::clear{0, 0, 0, 0}, Color::white{1, 1, 1}, Color::black{0, 0, 0},
    Color::gray{0.5f, 0.5f, 0.5f}, Color::red{1, 0, 0}, Color::green{0, 1, 0}, Color::blue{0, 0, 1},
    Color::yellow{1, 235 / 255.f, 4 / 255.f}, Color::cyan{0, 1, 1}, Color::magenta{1, 0, 1};

/// Converts to and from `Color` by itself.
struct Color32 {
    uint8_t r = 0, g = 0, b = 0, a = 0;

    constexpr Color32() = default;
    constexpr Color32(uint8_t r, uint8_t g, uint8_t b, uint8_t a) : r(r), g(g), b(b), a(a) {}
    constexpr Color32(Color c) : r(toByte(c.r)), g(toByte(c.g)), b(toByte(c.b)), a(toByte(c.a)) {}
    constexpr operator Color() const { return {r / 255.f, g / 255.f, b / 255.f, a / 255.f}; }

    constexpr bool operator==(const Color32&) const = default;
    static Color32 lerp(Color32 from, Color32 to, float t);
    /// 0..1 to 0..255, clamped; NaN gives 0.
    static constexpr uint8_t toByte(float channel) {
        return static_cast<uint8_t>((channel > 0 ? channel < 1 ? channel : 1 : 0) * 255 + 0.5f);
    }

    /// As `Color`.
    void readField(const AssetNode& node, const FieldContext& context);
    /// The four bytes as one big-endian word.
    constexpr int GetHashCode() const { return r << 24 | g << 16 | b << 8 | a; }
    std::string ToString() const;
};

/// Reads "#RGB", "#RGBA", "#RRGGBB", "#RRGGBBAA" or a colour's name, in either case. Failure leaves `color` alone.
bool tryParseHtmlColor(std::string_view text, Color& color);

} // namespace qel::lib
