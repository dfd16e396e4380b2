#pragma once

#include "core/data/comparable.h"

namespace qel::lib {

template <class A = void>
class Numeric;

/// The arithmetic of `A`, passed as a value. Nothing fails: whole numbers wrap, and their division by 0 gives 0.
template <class A>
class Numeric : public Comparable<A> {
public:
    struct Operations {
        A (*add)(A, A);
        A (*subtract)(A, A);
        A (*mult)(A, A);
        A (*div)(A, A);
        A (*fromInt)(std::int32_t);
    };

    Numeric() = default;
    /// Order and equality are the type's own.
    explicit Numeric(Operations operations)
        : Comparable<A>([](const A& a1, const A& a2) { return CompareResultExts::asCmpRes(compareValues(a1, a2)); },
                        [](const A& a1, const A& a2) { return a1 == a2; }),
          operations_(operations) {}

    A add(A a1, A a2) const { return operations_.add(a1, a2); }
    A subtract(A a1, A a2) const { return operations_.subtract(a1, a2); }
    A mult(A a1, A a2) const { return operations_.mult(a1, a2); }
    A div(A a1, A a2) const { return operations_.div(a1, a2); }
    A fromInt(std::int32_t i) const { return operations_.fromInt(i); }
    /// Only the sign counts: 16-bit numbers give their difference.
    int Compare(const A& x, const A& y) const { return compareValues(x, y); }

private:
    Operations operations_{};
};

template <>
class Numeric<> {
public:
    static const Numeric<std::int32_t>& integer();
    static const Numeric<std::uint32_t>& uInteger();
    static const Numeric<std::uint16_t>& ushort_();
    static const Numeric<float>& flt();
    static const Numeric<double>& dbl();
};

namespace NumericOps {

template <class A>
A add(const Numeric<A>& n, std::type_identity_t<A> a1, std::int32_t a2) {
    return n.add(a1, n.fromInt(a2));
}

template <class A>
A subtrAction(const Numeric<A>& n, std::type_identity_t<A> a1, std::int32_t a2) {
    return n.subtract(a1, n.fromInt(a2));
}

} // namespace NumericOps
} // namespace qel::lib
