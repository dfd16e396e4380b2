#pragma once

#include <string_view>
#include <vector>

#include "platform/lockstep/session/tick_input.h"
#include "server/base.h"
#include "sim/data/match/runtime_player.h"

namespace server {

/// The confirmed inputs of a finished match as its client recorded them and reports them under "inputs": Base64 of a
/// gzip stream of tick blocks, each a big-endian length and then ticks in their bit form, one after another.
struct ReportedInputs {
    std::vector<lockstep::DeterministicTickInputSet> ticks;

    /// The joins in the name of `userId`, the first of each slot that holds one, in the order the match took them:
    /// one is that player's own, and others may be of other players who sent one in its name.
    std::vector<detrix::RuntimePlayer> joinsOf(const detrix::QGuid& userId) const;
    /// The players whose joins the slots hold, by slot: the player of a slot's first join, whose slot it stays while
    /// the match refuses any later join there, of whichever player; none for a slot that holds none.
    std::vector<Option<detrix::RuntimePlayer>> slotOwners() const;
};

/// Reads what a client reported. Throws `FormatException` for text that is no such recording, one of more than
/// `maxTicks` ticks, or ticks that do not follow each other.
ReportedInputs readReportedInputs(std::string_view base64, std::size_t maxTicks);

} // namespace server
