/*
 * Lets a value differ by VIP level. A DependsOnVIP is read from a config object by its parser and
 * later indexed with a VipLevel, which has a number parser of its own.
 */
#pragma once

#include "core/json/config.h"
#include "progression/base.h"
#include "sim/values/out_of_range.h"

namespace game {

/// `_0` is no VIP.
enum class VipLevel : std::uint8_t { _0, _1, _2 };
QEL_ENUM_NAMES(VipLevel, _0, _1, _2)

namespace VipLevel_ {

// Accepts the numbers 0, 1 and 2, the ones listed in the mapping.
inline const ConfigParser<VipLevel>& parser() {
    static const auto& parser =
        immortal(Config::mappingParser<VipLevel>({{0u, VipLevel::_0}, {1u, VipLevel::_1}, {2u, VipLevel::_2}}));
    return parser;
}

} // namespace VipLevel_

template <class A>
struct DependsOnVIP {
    A noVip{}, vip1{}, vip2{};
    QEL_RECORD(DependsOnVIP, noVip, vip1, vip2)

    const A& operator[](VipLevel level) const {
        // The result refers to a member, so it must not outlive this object.
        switch (level) {
            case VipLevel::_0: return noVip;
            case VipLevel::_1: return vip1;
            case VipLevel::_2: return vip2;
        }
        failUnknownValue("level", level);
    }

    // The keys are default, vip1 and vip2, in member order. The element parser is captured by
    // value because the returned parser uses it after this call has ended.
    static ConfigParser<DependsOnVIP> parser(ConfigParser<A> each) {
        return Config::configParser().flatMapTry([each](const Config& c) {
            return DependsOnVIP{c.get("default", each), c.get("vip1", each), c.get("vip2", each)};
        });
    }
};

} // namespace game
