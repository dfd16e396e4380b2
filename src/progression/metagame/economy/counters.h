#pragma once

#include "core/data/forward.h"
#include "progression/base.h"

namespace game {

template <class A>
struct DependsOnVIP;

struct CampaignStage {
    std::uint32_t s = 0;
    QEL_RECORD(CampaignStage, s)

    static CampaignStage zero() { return {}; }
    static const ConfigParser<CampaignStage>& parser();
    static const ISerializedRW<CampaignStage>& rw();

    CampaignStage addOne(std::uint32_t maxStage) const { return {s < maxStage ? s + 1 : maxStage}; }
    CampaignStage subOne() const { return {s == 0 ? 0 : s - 1}; }
    auto operator<=>(const CampaignStage& other) const { return s <=> other.s; }
    std::string asString() const { return toText(s); }
};

/// How many extensions of the chest keys' storage were bought.
struct ExpandedStorageLevel {
    std::uint32_t level = 0;
    QEL_RECORD(ExpandedStorageLevel, level)

    static const ConfigParser<ExpandedStorageLevel>& parser();

    ExpandedStorageLevel next() const { return {level + 1}; }
    std::string asString() const { return toText(level); }
};

struct ChestKeys {
    std::uint32_t keys = 0;
    QEL_RECORD(ChestKeys, keys)

    static const ConfigParser<ChestKeys>& parser();
    static const ConfigParser<DependsOnVIP<ChestKeys>>& vipParser();

    ChestKeys operator+(ChestKeys other) const { return {keys + other.keys}; }
    /// None left, and an error in the log, when there are too few.
    ChestKeys operator-(ChestKeys other) const;
    ChestKeys operator*(std::uint32_t factor) const { return {keys * factor}; }
    ChestKeys doubled() const { return *this * 2; }
    std::string asString() const { return toText(keys); }
};

/// A value that is changed in place, with a counter by which a state differs from its earlier self.
template <class A>
struct Version {
    std::uint32_t version = 0;
    A value{};
    QEL_RECORD(Version, version, value)

    static Version a(A value) { return {0, std::move(value)}; }
    static void bump(Version& variable) { ++variable.version; }
    [[nodiscard]] Version bump() const { return {version + 1, value}; }
};

} // namespace game
