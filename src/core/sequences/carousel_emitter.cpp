#include "core/sequences/carousel_emitter.h"

#include <random>

namespace qel::lib::detail {

int unseededRandomBelow(int bound) {
    std::random_device entropy;
    return bound > 0 ? std::uniform_int_distribution(0, bound - 1)(entropy) : 0;
}

} // namespace qel::lib::detail
