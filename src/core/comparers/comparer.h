#pragma once

#include <memory>

namespace qel::lib {

/// What the registry stores: a comparer of either kind, of any type.
class ComparerBase {
public:
    virtual ~ComparerBase() = default;
};

using AnyComparer = std::shared_ptr<const ComparerBase>;

template <class T>
class EqComparer;
template <class T>
class Comparer;

template <class T>
using EqComparerPtr = std::shared_ptr<const EqComparer<T>>;
template <class T>
using ComparerPtr = std::shared_ptr<const Comparer<T>>;

template <class T>
class EqComparer : public ComparerBase {
public:
    virtual bool Equals(const T& lhs, const T& rhs) const = 0;
    virtual int GetHashCode(const T& t) const = 0;

    /// The program-wide equality of T: the registry's answer at the first read. Defined in defaults.h.
    static EqComparerPtr<T> Default();
    /// After null, the next read asks the registry again.
    static void setDefault(EqComparerPtr<T> value);
};

template <class T>
class Comparer : public ComparerBase {
public:
    /// Negative when `lhs` comes first, 0 for a tie, positive otherwise.
    virtual int Compare(const T& lhs, const T& rhs) const = 0;

    /// The program-wide ordering of T: the registry's answer at the first read. Defined in defaults.h.
    static ComparerPtr<T> Default();
    /// After null, the next read asks the registry again.
    static void setDefault(ComparerPtr<T> value);
};

} // namespace qel::lib
