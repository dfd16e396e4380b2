#pragma once

#include <variant>

#include "core/equality.h"

// Equality, hash and text of a closed family held in a member `v`: those of the case it holds.
#define STRAVELLE_VARIANT_VALUE(Type)                                                          \
    bool operator==(const Type& other_) const { return v == other_.v; }                        \
    std::int32_t GetHashCode() const {                                                         \
        return std::visit([](const auto& case_) { return ::qel::lib::hashOf(case_); }, v);     \
    }                                                                                          \
    std::string ToString() const {                                                             \
        return std::visit([](const auto& case_) { return std::string(case_.ToString()); }, v); \
    }
