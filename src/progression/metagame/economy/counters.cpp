/*
 * Supplies the config parsers, the binary form and the checked subtraction of the small counter
 * types. Plain counts rely on countParser, and vipParser builds on the ChestKeys parser to read
 * one amount per VIP level.
 */
#include "progression/metagame/economy/counters.h"

#include "core/binary/serialized_rw.h"
#include "progression/metagame/economy/depends_on_vip.h"
#include "progression/metagame/parsing.h"
#include "reactive/log/log.h"

namespace game {

const ConfigParser<CampaignStage>& CampaignStage::parser() { return countParser<CampaignStage>(); }

const ISerializedRW<CampaignStage>& CampaignStage::rw() {
    // Stored as a bare unsigned integer. Reading accepts whatever number arrives, without
    // comparing it to a highest stage.
    static const auto& rw =
        immortal(SerializedRW::uInteger().mapNoFail([](std::uint32_t number) { return CampaignStage{number}; },
                                                    [](const CampaignStage& stage) { return stage.s; }));
    return rw;
}

const ConfigParser<ExpandedStorageLevel>& ExpandedStorageLevel::parser() { return countParser<ExpandedStorageLevel>(); }

const ConfigParser<ChestKeys>& ChestKeys::parser() { return countParser<ChestKeys>(); }

const ConfigParser<DependsOnVIP<ChestKeys>>& ChestKeys::vipParser() {
    static const auto& byLevel = immortal(DependsOnVIP<ChestKeys>::parser(parser()));
    return byLevel;
}

ChestKeys ChestKeys::operator-(ChestKeys other) const {
    // Unsigned subtraction would wrap, so it runs only when enough keys exist: 5 - 3 gives 2,
    // while 3 - 5 logs and gives 0.
    if (keys >= other.keys) return {keys - other.keys};
    vrk::Log::d().error(format("Tried {0} - {1}, returning 0!", *this, other));
    return {};
}

} // namespace game
