#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

namespace qel::lib {

namespace detail {
[[noreturn]] void failEmptyDelegate();
}

template <class Signature>
class Delegate;

/// A shared function object that, unlike `std::function`, can be compared. Copies of one delegate are equal, and so
/// are delegates of the same free function or of the same member of the same object.
template <class R, class... Args>
class Delegate<R(Args...)> {
public:
    Delegate() = default;
    Delegate(std::nullptr_t) {}

    template <class Fn>
    requires(!std::is_same_v<Fn, Delegate> && std::is_invocable_r_v<R, Fn&, Args...>) Delegate(Fn fn) {
        if constexpr (std::is_pointer_v<Fn>) {
            if (fn) target_ = std::make_shared<Comparable<Fn>>(fn);
        } else if constexpr (requires { fn.target_type(); }) {
            if (fn) target_ = std::make_shared<Callable<Fn>>(std::move(fn));
        } else {
            target_ = std::make_shared<Callable<Fn>>(std::move(fn));
        }
    }

    /// Calls `member` of `object`, a raw pointer that must outlive the delegate or a `shared_ptr` that it keeps.
    template <class Pointer, class Member>
    requires std::is_member_function_pointer_v<Member> Delegate(Pointer object, Member member)
        : target_(
              std::make_shared<Comparable<Bound<Pointer, Member>>>(Bound<Pointer, Member>{std::move(object), member})) {
    }

    /// Throws `NullReferenceException` when empty.
    R operator()(Args... args) const {
        if (!target_) detail::failEmptyDelegate();
        // The call may overwrite this very delegate.
        const auto pinned = target_;
        return pinned->call(std::forward<Args>(args)...);
    }

    explicit operator bool() const { return target_ != nullptr; }

    friend bool operator==(const Delegate& a, const Delegate& b) {
        return a.target_ == b.target_ || (a.target_ && b.target_ && a.target_->sameAs(*b.target_));
    }

    int GetHashCode() const { return target_ ? static_cast<int>(target_->identity() >> 3) : 0; }

private:
    struct Target {
        virtual ~Target() = default;
        virtual R call(Args&&... args) = 0;
        virtual bool sameAs(const Target&) const { return false; }
        virtual std::uintptr_t identity() const { return reinterpret_cast<std::uintptr_t>(this); }
    };

    template <class Fn>
    struct Callable : Target {
        explicit Callable(Fn function) : fn(std::move(function)) {}
        R call(Args&&... args) final { return static_cast<R>(std::invoke(fn, std::forward<Args>(args)...)); }
        Fn fn;
    };

    template <class Pointer, class Member>
    struct Bound {
        decltype(auto) operator()(Args&&... args) const { return ((*object).*member)(std::forward<Args>(args)...); }
        bool operator==(const Bound&) const = default;
        Pointer object;
        Member member;
    };

    template <class Fn>
    struct Comparable final : Callable<Fn> {
        using Callable<Fn>::Callable;

        bool sameAs(const Target& other) const override {
            const auto* twin = dynamic_cast<const Comparable*>(&other);
            return twin && twin->fn == this->fn;
        }

        std::uintptr_t identity() const override {
            if constexpr (std::is_pointer_v<Fn>) {
                return reinterpret_cast<std::uintptr_t>(this->fn);
            } else {
                return reinterpret_cast<std::uintptr_t>(std::to_address(this->fn.object));
            }
        }
    };

    std::shared_ptr<Target> target_;
};

} // namespace qel::lib
