/*
 * Converts colours between RGB and HSV, replaces byte channels and writes hex. `RGBToHSV` picks
 * the largest channel and lets the helper place the hue around it; `HSVToRGB` goes back by cutting
 * the hue circle into six sectors. Hue runs over 0..1, so a sector is 1/6 wide.
 */
#include "core/math/color_exts.h"

#include "core/text/format.h"

namespace qel::lib::ColorExts {

// An absent option keeps its channel, so 0 can still be set.
Color32 with32(Color32 color, Option<uint8_t> r, Option<uint8_t> g, Option<uint8_t> b, Option<uint8_t> a) {
    return {r.getOrElse(color.r), g.getOrElse(color.g), b.getOrElse(color.b), a.getOrElse(color.a)};
}

Color RGBToHSV(Color rgb) {
    if (rgb.b > rgb.g && rgb.b > rgb.r) return RGBToHSVHelper(4, rgb.b, rgb.r, rgb.g);
    if (rgb.g > rgb.r) return RGBToHSVHelper(2, rgb.g, rgb.b, rgb.r);
    return RGBToHSVHelper(0, rgb.r, rgb.g, rgb.b);
}

Color RGBToHSVHelper(float offset, float dominantcolor, float colorone, float colortwo) {
    if (dominantcolor == 0) return {0, 0, dominantcolor, 0};
    const float spread = dominantcolor - (colorone <= colortwo ? colorone : colortwo);
    const float saturation = spread != 0 ? spread / dominantcolor : 0;
    // Magenta (1, 0, 1) comes here with offset 0, colours 0 and 1 and spread 1: the hue is -1/6,
    // which wraps to 5/6. Greys have no spread, and dividing by 1 instead avoids 0/0.
    const float hue = (offset + (colorone - colortwo) / (spread != 0 ? spread : 1)) / 6;
    return {hue >= 0 ? hue : hue + 1, saturation, dominantcolor, 0};
}

Color HSVToRGB(Color hsv) {
    const float s = hsv.g, v = hsv.b;
    if (s == 0) return {v, v, v};
    if (v == 0) return Color::black;
    // Hue 0.5 at full saturation and value gives sector 3 with f = 0, hence p = 0, q = 1 and cyan
    // (0, 1, 1).
    const int sector = math::floorToInt(hsv.r * 6);
    const double f = hsv.r * 6 - static_cast<float>(sector);
    const float p = v * (1 - s);
    const float q = v * static_cast<float>(1 - s * f);
    const float t = v * static_cast<float>(1 - s * (1 - f));
    const auto clamped = [](float r, float g, float b) {
        return Color(math::clamp01(r), math::clamp01(g), math::clamp01(b));
    };
    switch (sector) {
        // Hue 1 lands in sector 6 with f = 0 and gives the same red as hue 0; a hue just below 0
        // likewise joins sector 5.
        case 0:
        case 6: return clamped(v, t, p);
        case 1: return clamped(q, v, p);
        case 2: return clamped(p, v, t);
        case 3: return clamped(p, q, v);
        case 4: return clamped(t, p, v);
        case 5:
        case -1: return clamped(v, p, q);
        default: return Color::black;
    }
}

std::string toHex(Color32 color) { return format("{0:X2}{1:X2}{2:X2}", +color.r, +color.g, +color.b); }

} // namespace qel::lib::ColorExts
