#pragma once

#include <tuple>

namespace vrk::streams {

/// Calls `f` with the last argument first, then the indices of the others, then the others.
template <class F, class... Args>
auto withLastFirst(F f, const Args&... args) {
    constexpr std::size_t last = sizeof...(Args) - 1;
    const auto all = std::tie(args...);
    return [&]<std::size_t... index>(std::index_sequence<index...> indices) {
        return f(std::get<last>(all), indices, std::get<index>(all)...);
    }
    (std::make_index_sequence<last>());
}

} // namespace vrk::streams
