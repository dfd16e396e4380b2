#pragma once

#include "core/math/color.h"
#include "core/values/option.h"

namespace qel::lib::ColorExts {

constexpr Color mult(Color color, float r = 1, float g = 1, float b = 1, float a = 1) {
    return color * Color(r, g, b, a);
}

/// A negative argument keeps its channel.
constexpr Color with(Color color, float r = -1, float g = -1, float b = -1, float a = -1) {
    return {r < 0 ? color.r : r, g < 0 ? color.g : g, b < 0 ? color.b : b, a < 0 ? color.a : a};
}
constexpr Color withAlpha(Color color, float alpha) { return with(color, -1, -1, -1, alpha); }

Color32 with32(Color32 color, Option<uint8_t> r = None, Option<uint8_t> g = None, Option<uint8_t> b = None,
               Option<uint8_t> a = None);
constexpr Color32 with32Alpha(Color32 color, uint8_t alpha) { return {color.r, color.g, color.b, alpha}; }

/// Hue, saturation and value travel in r, g and b; the alpha is 0.
Color RGBToHSV(Color rgb);
Color RGBToHSVHelper(float offset, float dominantcolor, float colorone, float colortwo);
/// The result is opaque.
Color HSVToRGB(Color hsv);

template <class F>
Color modifyBrightness(Color rgb, F&& f) {
    const auto hsv = RGBToHSV(rgb);
    return HSVToRGB({hsv.r, hsv.g, f(hsv.b)});
}

template <class F>
Color modifySaturation(Color rgb, F&& f) {
    const auto hsv = RGBToHSV(rgb);
    return HSVToRGB({hsv.r, f(hsv.g), hsv.b});
}

/// "RRGGBB".
std::string toHex(Color32 color);

} // namespace qel::lib::ColorExts
