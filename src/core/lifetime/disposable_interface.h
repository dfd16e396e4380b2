#pragma once

#include <memory>

namespace qel::lib {

template <class A = void>
class IDisposable;

/// Something that is ended by an explicit call.
template <>
class IDisposable<void> {
public:
    virtual ~IDisposable() = default;
    virtual void Dispose() = 0;
};

/// A value that is given back by disposing of it.
template <class A>
class IDisposable : public IDisposable<> {
public:
    virtual A& value() = 0;
};

using DisposablePtr = std::shared_ptr<IDisposable<>>;

} // namespace qel::lib
