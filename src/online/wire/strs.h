#pragma once

#include "core/text/str.h"
#include "online/base.h"
#include "platform/relay/region.h"
#include "progression/metagame/economy/depends_on_vip.h"
#include "sim/values/game_mode.h"

// The fixed wire texts of a few enumerations. Each throws `ArgumentOutOfRangeException` on "s" for a value outside
// its table.
namespace online {

/// The player's verdict in the feedback popup.
enum class FeedbackRating : std::int32_t { Bad = 0, Meh = 1, Good = 2 };
QEL_ENUM_NAMES(FeedbackRating, Bad, Meh, Good)

} // namespace online

namespace online::Strs {

/// "eu", "us", ... "none" is 4, between "jp" and "au".
const Str<corvex::CloudRegionCode>& cloudRegionCode();
/// "bombing-run", "capture-the-flag", "payload", "harvest", "team-deathmatch", "conquest".
const Str<TeamGameMode>& teamGameMode();
/// "0", "1", "2".
const Str<VipLevel>& vipLevel();
/// "bad", "meh", "good".
const Str<FeedbackRating>& feedbackRating();

} // namespace online::Strs
