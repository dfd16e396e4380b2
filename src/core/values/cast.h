#pragma once

#include <any>
#include <memory>
#include <optional>

#include "core/values/either.h"
#include "core/values/null.h"

namespace qel::lib {

/// A down-cast tested at run time, of a pointer, a `shared_ptr` or a `std::any`. `To` is the whole target type:
/// `to<std::shared_ptr<Derived>>()`. A `std::any` passes only as exactly what it holds; null never passes.
template <class From>
class CastBuilder {
public:
    explicit CastBuilder(From from) : from_(std::move(from)) {}

    /// Throws `InvalidCastException`.
    template <class To>
    To to() const {
        Option<To> result = attempt<To>();
        if (!result) throw InvalidCastException(errorMsg<To>());
        return std::move(result).get();
    }

    template <class To>
    Either<std::string, To> toE() const {
        using Result = Either<std::string, To>;
        return attempt<To>().fold([&] { return Result::Left(errorMsg<To>()); }, &Result::Right);
    }

    /// The value's text; a `std::any` of a type not listed below shows as that type's name.
    std::string valueText() const {
        if constexpr (std::is_same_v<From, std::any>) {
            return anyText<std::string, bool, std::int32_t, std::uint32_t, std::int64_t, std::uint64_t, float,
                           double>();
        } else {
            return toText(from_);
        }
    }

    /// A `std::any` can print only the types that are asked for by name; any other shows as its type.
    template <class... Known>
    std::string anyText() const {
        std::string text = typeName(from_.type());
        ((from_.type() == typeid(Known) ? void(text = toText(std::any_cast<Known>(from_))) : void()), ...);
        return text;
    }

private:
    bool holdsNothing() const {
        if constexpr (std::is_same_v<From, std::any>) {
            return !from_.has_value();
        } else {
            return isNullValue(from_);
        }
    }

    template <class To>
    Option<To> attempt() const {
        if (holdsNothing()) return None;
        if constexpr (std::is_same_v<From, To>) {
            return Option<To>(from_);
        } else if constexpr (std::is_same_v<From, std::any>) {
            const To* held = std::any_cast<To>(&from_);
            return held ? Option<To>(*held) : None;
        } else if constexpr (std::is_pointer_v<From>) {
            const To target = dynamic_cast<To>(from_);
            return target ? Option<To>(target) : None;
        } else if constexpr (SmartPointer<From>) {
            const To target = std::dynamic_pointer_cast<typename To::element_type>(from_);
            return target ? Option<To>(target) : None;
        } else {
            return None;
        }
    }

    template <class To>
    std::string errorMsg() const {
        return format("Can't cast {0} (value='{1}') to {2}", typeid(From), holdsNothing() ? "<null>" : valueText(),
                      typeid(To));
    }

    From from_;
};

namespace exts::AnyExts {

template <class A>
CastBuilder<A> cast(A a) {
    return CastBuilder<A>(std::move(a));
}

} // namespace exts::AnyExts

namespace exts::NullableExts {

/// Writes the value, or the default one when there is none.
template <class A>
bool valueOut(const std::optional<A>& nullable, A& val) {
    val = nullable.value_or(A{});
    return nullable.has_value();
}

template <class A, class Mapper>
std::optional<HeldResult<Mapper, const A&>> map(const std::optional<A>& nullable, Mapper&& mapper) {
    if (!nullable) return std::nullopt;
    return mapper(*nullable);
}

template <class A, class Param, class Mapper>
auto map(const std::optional<A>& nullable, const Param& param, Mapper&& mapper) {
    return map(nullable, [&](const A& a) { return mapper(a, param); });
}

template <class A>
Option<A> toOption(const std::optional<A>& opt) {
    return Option<>::fromNullable(opt);
}

} // namespace exts::NullableExts

} // namespace qel::lib
