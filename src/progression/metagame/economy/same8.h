/*
 * Holds exactly eight values of one type and an index that can only be made from a number when it
 * is in range. The parser accepts a list of eight and nothing else, and operator[] converts the
 * index through toInt.
 */
#pragma once

#include <array>

#include "core/json/config.h"
#include "progression/base.h"
#include "sim/values/out_of_range.h"

namespace game {

// The default argument makes Same8<> a home for Index, so that one index type fits every element
// type.
template <class A = void>
struct Same8;

template <>
struct Same8<> {
    enum class Index : std::uint8_t { _0, _1, _2, _3, _4, _5, _6, _7 };
    QEL_NESTED_ENUM_NAMES(Index, _0, _1, _2, _3, _4, _5, _6, _7)

    struct Index_ {
        static Option<Index> fromUInt(std::uint32_t number) {
            // The range is checked before the cast: 7 gives _7, 8 gives None.
            return number < 8 ? some(static_cast<Index>(number)) : None;
        }
        static const ConfigParser<Index>& parser() {
            static const auto& parser = immortal(Config::uintParser().flatMap(fromUInt));
            return parser;
        }
    };

    static int toInt(Index i) {
        if (i > Index::_7) failUnknownValue("i", i);
        return static_cast<int>(i);
    }
};

/// The eight fields of the wheel of fortune.
template <class A>
struct Same8 {
    A _0{}, _1{}, _2{}, _3{}, _4{}, _5{}, _6{}, _7{};
    QEL_RECORD(Same8, _0, _1, _2, _3, _4, _5, _6, _7)

    std::array<A, 8> toArray() const { return {_0, _1, _2, _3, _4, _5, _6, _7}; }
    // Builds an array of copies and returns one of them, so changing the result does not change
    // this object.
    A operator[](Same8<>::Index i) const { return toArray()[Same8<>::toInt(i)]; }

    static ConfigParser<Same8> parser(ConfigParser<A> each) {
        return Config::listParser(each).flatMapTry([](const std::vector<A>& all) {
            if (all.size() != 8) fail("Expected a list of 8 items, had {0}!", all.size());
            return Same8{all[0], all[1], all[2], all[3], all[4], all[5], all[6], all[7]};
        });
    }
};

} // namespace game
