/*
 * Supplies one shared arithmetic table for each supported number type, built at the first request
 * and returned by reference from then on. Whole types get the wrapping functions, and real types
 * get the plain operators.
 */
#include "core/data/numeric.h"

namespace qel::lib {
namespace {

// A negative number wraps in an unsigned type: -1 becomes 65535 in 16 bits.
template <class A>
A converted(std::int32_t i) {
    return static_cast<A>(i);
}

template <class A>
const Numeric<A>& whole() {
    static const auto& numeric =
        immortal(Numeric<A>({wrappingAdd<A>, wrappingSub<A>, wrappingMul<A>, safeDivide<A>, converted<A>}));
    return numeric;
}

template <class A>
const Numeric<A>& real() {
    // The lambdas capture nothing, which lets them convert to the plain function pointers of
    // Operations.
    static const auto& numeric =
        immortal(Numeric<A>({[](A a, A b) { return a + b; }, [](A a, A b) { return a - b; },
                             [](A a, A b) { return a * b; }, [](A a, A b) { return a / b; }, converted<A>}));
    return numeric;
}

} // namespace

const Numeric<std::int32_t>& Numeric<>::integer() { return whole<std::int32_t>(); }
const Numeric<std::uint32_t>& Numeric<>::uInteger() { return whole<std::uint32_t>(); }
const Numeric<std::uint16_t>& Numeric<>::ushort_() { return whole<std::uint16_t>(); }
const Numeric<float>& Numeric<>::flt() { return real<float>(); }
const Numeric<double>& Numeric<>::dbl() { return real<double>(); }

} // namespace qel::lib
