#include "platform/lockstep/math/fp_math.h"

#include <algorithm>
#include <array>
#include <bit>
#include <utility>

namespace lockstep::FPMath {
namespace {

// The series are summed with 30 fractional bits and rounded once.
constexpr int fineBits = 30;
constexpr int extraBits = fineBits - FP::fractionBits;
constexpr int64_t fineOne = int64_t{1} << fineBits;
constexpr int64_t finePiOver2 = 1686629713;
constexpr int64_t fineTanPiOver8 = 444758426;

constexpr int64_t fineProduct(int64_t a, int64_t b) { return (a * b) >> fineBits; }

/// Halves round away from zero, so that odd functions stay odd.
constexpr FP fromFine(int64_t fine) {
    return FP::fromRaw((fine + (int64_t{1} << (extraBits - 1)) - (fine < 0)) >> extraBits);
}

/// The series 1/d₀ - x²/d₁ + x⁴/d₂ - ..., given x².
template <int64_t Divisor, int64_t... Rest>
constexpr int64_t alternatingSeries(int64_t square) {
    if constexpr (sizeof...(Rest) == 0) {
        return fineOne / Divisor;
    } else {
        return fineOne / Divisor - fineProduct(square, alternatingSeries<Rest...>(square));
    }
}

/// For a ratio from 0 to 1.
int64_t fineAtan(int64_t ratio) {
    const bool folded = ratio > fineTanPiOver8;
    if (folded) ratio = ((ratio - fineOne) << fineBits) / (ratio + fineOne);
    const int64_t angle = fineProduct(ratio, alternatingSeries<1, 3, 5, 7, 9, 11>(fineProduct(ratio, ratio)));
    return folded ? finePiOver2 / 2 + angle : angle;
}

/// Sixteen times the root of each index plus one, rounded up: a first guess that is never too small.
constexpr auto rootGuesses = [] {
    std::array<uint16_t, 256> guesses{};
    uint16_t root = 0;
    for (int index = 0; index < 256; ++index) {
        while (root * root < (index + 1) * 256) ++root;
        guesses[index] = root;
    }
    return guesses;
}();

uint64_t magnitudeOf(FP value) { return static_cast<uint64_t>(abs(value).raw); }

} // namespace

uint64_t integerSqrt(uint64_t value) {
    if (value == 0) return 0;
    const int shift = std::countl_zero(value) & ~1;
    const uint64_t scaled = value << shift;
    uint64_t root = uint64_t{rootGuesses[scaled >> 56]} << 24;
    root = (root + scaled / root) / 2;
    root = (root + scaled / root) / 2;
    root = std::min<uint64_t>(root, UINT32_MAX) >> (shift / 2);
    while (root * root > value) --root;
    return root;
}

FP sqrt(FP value) {
    if (value.raw <= 0) return 0;
    const auto raw = static_cast<uint64_t>(value.raw);
    const int shift = std::min(FP::fractionBits, std::countl_zero(raw) & ~1);
    return FP::fromRaw(static_cast<int64_t>(integerSqrt(raw << shift) << ((FP::fractionBits - shift) / 2)));
}

SinCos sinCos(FP angle) {
    if (angle.raw == 0) return {};
    const int64_t fine = static_cast<int64_t>(magnitudeOf(angle) << extraBits & (INT64_MAX >> 1));
    const int64_t quarters = (fine + finePiOver2 / 2) / finePiOver2;
    int64_t rest = fine - quarters * finePiOver2;
    // The constants are cut, so a multiple of one falls short by less than a raw unit for each quarter turn.
    if (quarters <= 4 && rest < 0 && -rest < quarters * (3 << extraBits) / 4) rest = 0;

    const int64_t square = fineProduct(rest, rest);
    FP sin = fromFine(fineProduct(rest, alternatingSeries<1, 6, 120, 5040>(square)));
    FP cos = fromFine(alternatingSeries<1, 2, 24, 720, 40320>(square));
    if (quarters & 1) sin = std::exchange(cos, -sin);
    if (quarters & 2) {
        sin = -sin;
        cos = -cos;
    }
    return {angle.raw < 0 ? -sin : sin, cos};
}

FP sin(FP angle) { return sinCos(angle).sin; }

FP cos(FP angle) { return sinCos(angle).cos; }

FP atan2(FP y, FP x) {
    if (y == 0) return x < 0 ? FP::pi : 0;
    if (x == 0) return y < 0 ? -FP::piOver2 : FP::piOver2;

    const uint64_t rise = magnitudeOf(y);
    const uint64_t run = magnitudeOf(x);
    const int excess = std::max(0, 32 - std::countl_zero(rise | run));
    const uint64_t ratio = ((std::min(rise, run) >> excess) << fineBits) / (std::max(rise, run) >> excess);
    int64_t angle = fineAtan(static_cast<int64_t>(ratio));
    if (rise > run) angle = finePiOver2 - angle;
    if (x < 0) angle = 2 * finePiOver2 - angle;
    return fromFine(y < 0 ? -angle : angle);
}

} // namespace lockstep::FPMath
