#pragma once

#include "sim/values/ranges.h"
#include "sim/values/team.h"

// The settings that an asset may leave unset. `Option` has padding, so none of these belongs in a frame.

namespace detrix {

using BoolOption = Option<bool>;
using ByteOption = Option<std::uint8_t>;
using UShortOption = Option<std::uint16_t>;
using IntOption = Option<std::int32_t>;
using UIntOption = Option<std::uint32_t>;
using FPOption = Option<FP>;
using FPRangeOption = Option<FPRange>;
using FPVector2Option = Option<FPVector2>;
using PercentageOption = Option<Percentage>;
using DurationOption = Option<Duration>;
using TeamOption = Option<Team>;

namespace SerializableOption {

/// The text of a frame's own optional records: "Some(name: value)" or "None(name)".
template <class A>
std::string toString(std::string_view name, bool isSome, const A& value) {
    return isSome ? format("Some({0}: {1})", name, value) : format("None({0})", name);
}

} // namespace SerializableOption

/// One of two settings. Both are stored; `isRight` says which counts.
template <class A, class B>
struct SerializableEither {
    bool isRight = false;
    A left{};
    B right{};

    bool isLeft() const { return !isRight; }
    static std::string leftName() { return shortTypeName<A>(); }
    static std::string rightName() { return shortTypeName<B>(); }

    /// Writes the side's value whether or not it counts, and tells whether it does.
    bool leftValueOut(A& out) const {
        out = left;
        return isLeft();
    }
    bool rightValueOut(B& out) const {
        out = right;
        return isRight;
    }

    std::string ToString() const {
        return isRight ? format("Right({0}: {1})", rightName(), right) : format("Left({0}: {1})", leftName(), left);
    }
    QEL_FIELDS(isRight, left, right)
};

} // namespace detrix
