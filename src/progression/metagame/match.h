#pragma once

#include <variant>

namespace game {

/// Takes one function for each case of a closed family, each naming its type, and calls the one that fits.
template <class... Cases, class... Functions>
requires(sizeof...(Cases) == sizeof...(Functions)) auto match(const std::variant<Cases...>& value,
                                                              Functions... onCase) {
    struct Overloads : Functions... {
        using Functions::operator()...;
    };
    return std::visit(Overloads{onCase...}, value);
}

} // namespace game
