/*
 * Parses the short texts that stand for values in asset files, such as durations, angles, ranges,
 * layers and colours. A unit suffix is taken off first and decides how the number before it is
 * read; the range types build on the parser of their single value. Text that does not fit ends in
 * an exception.
 */
#include <limits>

#include "core/exts/number_parsing.h"
#include "sim/values/colors.h"
#include "sim/values/layers.h"
#include "sim/values/ranges.h"

// How the value types are written in asset files.

namespace detrix {
namespace {

// Shortens `text` only on a match, so the caller can go on parsing it either way.
bool takeSuffix(std::string_view& text, std::string_view suffix) {
    if (!text.ends_with(suffix)) return false;
    text.remove_suffix(suffix.size());
    return true;
}

template <class Int>
Int expectWhole(std::string_view text) {
    using Limits = std::numeric_limits<Int>;
    const Option<Int> value = parseWhole<Int>(text);
    if (!value)
        fail<FormatException>("expected a whole number from {0} to {1}, found '{2}'", Limits::min(), Limits::max(),
                              text);
    return value.get();
}

/// Keeps a later product from wrapping.
FP parseModest(std::string_view text) {
    const FP value = FP::parse(text);
    // At this bound a time in seconds becomes 60 million frames, well within 32 bits.
    if (FPMath::abs(value) > 1'000'000) fail<FormatException>("{0} is too large", text);
    return value;
}

} // namespace

Duration Duration::fromFieldText(std::string_view text) {
    // `1.5s` becomes 60 × 1.5 = 90 frames, the same as a plain `90`.
    if (takeSuffix(text, "s")) return Duration(FPS) * parseModest(text);
    return Duration(expectWhole<std::int32_t>(text));
}

Percentage Percentage::fromFieldText(std::string_view text) {
    const bool inHundredths = takeSuffix(text, "%");
    // `25%` and `0.25` give the same value.
    return Percentage(FP::parse(text) / (inHundredths ? 100 : 1));
}

Rotation Rotation::fromFieldText(std::string_view text) {
    if (takeSuffix(text, "rad")) return Rotation(FP::parse(text));
    // Without a suffix the number is in degrees, so `180` gives pi.
    return Rotation(parseModest(text) * FP::pi / 180);
}

FPRange FPRange::fromFieldText(std::string_view text) { return FPRange(FP::parse(text)); }

RotationRange RotationRange::fromFieldText(std::string_view text) {
    return RotationRange(Rotation::fromFieldText(text));
}

IntRange IntRange::fromFieldText(std::string_view text) { return IntRange(expectWhole<std::int32_t>(text)); }

// A single number sets both ends, so `5` gives the range from 5 to 5.
UShortRange UShortRange::fromFieldText(std::string_view text) {
    const auto both = expectWhole<std::uint16_t>(text);
    return {both, both};
}

DurationRange DurationRange::fromFieldText(std::string_view text) {
    return DurationRange(Duration::fromFieldText(text));
}

Layer Layer::fromFieldText(std::string_view text) {
    using namespace Layers;
    static constexpr std::pair<std::string_view, Layer> named[] = {
        {"FRONT", FRONT},
        {"BACK", BACK},
        {"BOTH", BOTH},
        {"ONE_WAY_PLATFORM_FRONT", ONE_WAY_PLATFORM_FRONT},
        {"ONE_WAY_PLATFORM_BACK", ONE_WAY_PLATFORM_BACK},
        {"ONE_WAY_PLATFORM_BOTH", ONE_WAY_PLATFORM_BOTH},
        {"PLAYER_FRONT", PLAYER_FRONT},
        {"PLAYER_BACK", PLAYER_BACK},
        {"PLAYER_BOTH", PLAYER_BOTH},
        {"MOBS", MOBS},
        {"ITEMS", ITEMS},
    };
    // Names must match exactly, capitals included; other text has to be a number.
    for (const auto& [name, layer] : named) {
        if (name == text) return layer;
    }
    const Option<std::uint8_t> number = parseWhole<std::uint8_t>(text);
    // Parsing alone would let numbers up to 255 through.
    if (!number || number.get() > 31)
        fail<FormatException>("expected a layer's name or a number up to 31, found '{0}'", text);
    return Layer(number.get());
}

UColor UColor::fromFieldText(std::string_view text) {
    const Option<std::uint32_t> digits = parseWhole<std::uint32_t>(text, 16);
    // The length is checked as well, since a short text such as `ff` is also a valid hexadecimal
    // number.
    if (!digits || (text.size() != 6 && text.size() != 8))
        fail<FormatException>("expected rrggbb or rrggbbaa, found '{0}'", text);
    // Six digits get an opaque alpha appended: `ff8000` becomes 0xFF8000FF, read as 255, 128, 0,
    // 255.
    const std::uint32_t rgba = text.size() == 6 ? digits.get() << 8 | 0xFF : digits.get();
    const auto channel = [rgba](int shift) { return static_cast<std::uint8_t>(rgba >> shift); };
    return {channel(24), channel(16), channel(8), channel(0)};
}

} // namespace detrix
