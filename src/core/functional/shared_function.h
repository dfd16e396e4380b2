#pragma once

#include <memory>
#include <utility>

#include "core/errors.h"

namespace qel::lib {

template <class Signature>
class SharedFunction;

/// An immutable function that its copies share. Far cheaper to instantiate than `std::function`, which matters for
/// the hundreds of parsers and serializers that are composed from lambdas.
template <class R, class... Args>
class SharedFunction<R(Args...)> {
public:
    SharedFunction() = default;
    template <class F>
    requires(!std::is_same_v<F, SharedFunction> && std::is_invocable_v<const F&, Args...>) SharedFunction(F function)
        : state_(static_cast<const void*>(new F(std::move(function))), &destroy<F>), call_(&call<F>) {}

    R operator()(Args... args) const {
        if (!state_) throwException("An empty function was called");
        return call_(state_.get(), std::forward<Args>(args)...);
    }

private:
    template <class F>
    static void destroy(const void* function) {
        delete static_cast<const F*>(function);
    }
    template <class F>
    static R call(const void* function, Args... args) {
        return (*static_cast<const F*>(function))(std::forward<Args>(args)...);
    }

    std::shared_ptr<const void> state_;
    R (*call_)(const void*, Args...) = nullptr;
};

/// Moves `value` to where it lives until the process ends, for a function-local static that threads may use late:
/// `static const auto& parser = immortal(...)`.
template <class T>
const T& immortal(T value) {
    return *new T(std::move(value));
}

} // namespace qel::lib
