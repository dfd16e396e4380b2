#pragma once

#include <string>
#include <type_traits>
#include <vector>

#include "core/errors.h"

namespace support {

/// The message of the `Error` that `action` throws, after "parameter: " when the error names one.
template <class Error, class Action>
std::string thrown(Action&& action) {
    try {
        static_cast<void>(action());
    } catch (const Error& error) {
        if constexpr (std::is_base_of_v<qel::lib::ArgumentException, Error>) {
            if (!error.paramName().empty()) return error.paramName() + ": " + error.message();
        }
        return error.message();
    }
    return "(nothing thrown)";
}

/// The elements of any range, for comparing and printing.
template <class Range>
auto items(const Range& range) {
    std::vector<std::decay_t<decltype(*range.begin())>> result;
    for (const auto& item : range) result.push_back(item);
    return result;
}

} // namespace support

#define THROWN(Error, ...) ::support::thrown<Error>([&] { return __VA_ARGS__; })
