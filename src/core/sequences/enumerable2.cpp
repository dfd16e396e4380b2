#include "core/sequences/enumerable2.h"

namespace qel::lib::Enumerable2 {

Sequence<int> from(int startingNumber) {
    return Sequence<int>::generate(
        [next = startingNumber]() mutable { return next < INT32_MAX ? some(next++) : None; });
}

std::vector<std::uint32_t> distribution(std::uint32_t total, std::uint32_t slots) {
    if (slots == 0) return {};
    std::vector<std::uint32_t> parts(slots, total / slots);
    for (std::uint32_t i = 0; i < total % slots; ++i) ++parts[i];
    return parts;
}

} // namespace qel::lib::Enumerable2
