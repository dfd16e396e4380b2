#pragma once

#include "core/collections/immutable_set.h"
#include "core/data/forward.h"
#include "platform/lockstep/physics/map.h"
#include "records/base.h"
#include "sim/data/match/server_game_data.h"

/// How the game server writes the values of a match in JSON. Safe on any thread.
namespace qel::replays::Parsers {

const ConfigParser<Bytes>& base64ByteArray();
const ConfigParser<Nonce>& nonce();
const ConfigParser<MapLink>& mapLink();
const ConfigParser<QGuid>& qGuid();
const ConfigParser<UShortOption>& ushortNullable();
/// In frames.
const ConfigParser<DurationOption>& durationNullable();
const ConfigParser<ImmutableHashSet<QGuid>>& qGuidHS();
const ConfigParser<SkinData>& skinData();
/// From a decimal text, so that every peer gets the same bits.
const ConfigParser<FP>& fp();
const ConfigParser<Percentage>& percentageFP();
const ConfigParser<PercentageOption>& percentageFPOpt();
const ConfigParser<TechnologyValues>& technologyValues();
/// By the server's names, such as "capture-the-flag". Defender and the tutorial have none.
const ConfigParser<GameMode>& gameMode();
const ConfigParser<TeamGameMode>& teamGameMode();
const ConfigParser<NonTeamGameMode>& nonTeamGameMode();
const ConfigParser<UpgradableGuid>& upgradableGuid();
const ConfigParser<OverridenTechValues>& overridenTechValues();

} // namespace qel::replays::Parsers
