#include "core/equality.h"

#include <bit>

namespace qel::lib {
namespace {

template <class Bits, class Real>
std::int32_t hashBitsOf(Real value) {
    // Values that `equals` does not tell apart: the two zeros, and every NaN.
    if (value == 0) return 0;
    if (value != value) value = std::numeric_limits<Real>::quiet_NaN();
    return hashOf(std::bit_cast<Bits>(value));
}

} // namespace

std::int32_t detail::hashText(std::string_view text) {
    std::uint32_t hash = 2166136261u; // FNV-1a: the same on every machine and in every run
    for (const char byte : text) hash = (hash ^ static_cast<unsigned char>(byte)) * 16777619u;
    return static_cast<std::int32_t>(hash);
}

std::int32_t detail::hashReal(float value) { return hashBitsOf<std::uint32_t>(value); }

std::int32_t detail::hashReal(double value) { return hashBitsOf<std::uint64_t>(value); }

void EqCmp<>::report(const std::type_info& type) {
    if (const auto hook = typeDoesNotImplementEquatable) hook(type);
}

} // namespace qel::lib
