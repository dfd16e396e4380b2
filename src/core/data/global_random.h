#pragma once

#include <cstdint>

/// The one random source of presentation, which the engine seeds. The simulation never uses it.
namespace qel::lib::GlobalRandom {

void seed(std::uint64_t seed);
std::uint64_t nextBits();
/// Both bounds are possible, in either order.
std::int64_t between(std::int64_t from, std::int64_t to);
float betweenReals(float from, float to);

} // namespace qel::lib::GlobalRandom
