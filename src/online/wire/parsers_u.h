#pragma once

#include "core/collections/dictionary.h"
#include "core/collections/immutable_dictionary.h"
#include "core/collections/immutable_set.h"
#include "core/collections/non_empty.h"
#include "core/data/forward.h"
#include "online/base.h"
#include "platform/relay/region.h"
#include "sim/data/match/match_values.h"
#include "sim/values/game_mode.h"

// The small values that many records of the game server and the friend service read alike. Each reader is built on
// first use, by whichever thread comes first, and is safe on any thread.
namespace online::ParsersU {

/// A `QGuid` text, or null for none.
const ConfigParser<Option<QGuid>>& qGuidOpt();
/// A list of `QGuid` texts that holds at least one.
const ConfigParser<NonEmpty<ImmutableHashSet<QGuid>>>& qGuidHSNe();
/// Base64 of the id's 16 bytes without the two trailing "=".
const ConfigParser<QGuid>& qGuidShort();
/// An object from upgradable ids to unsigned numbers.
const ConfigParser<ImmutableDictionary<UpgradableGuid, std::uint32_t>>& upgradableGuidToUint();
/// A text, or null for none.
const ConfigParser<Option<std::string>>& strOpt();
const ConfigParser<GameMode>& gameMode();
const ConfigParser<ImmutableHashSet<TeamGameMode>>& teamGameModesHashSet();
/// The same, refusing an empty list.
const ConfigParser<NonEmpty<ImmutableHashSet<TeamGameMode>>>& teamGameModesNonEmptyHashSet();
/// A region's text in any case: "EU" and "eu" alike.
const ConfigParser<corvex::CloudRegionCode>& cloudRegionCode();

const ConfigParser<ImmutableDictionary<std::string, std::string>>& strStrDict();
const ConfigParser<ImmutableDictionary<std::string, std::int32_t>>& strIntDict();
const ConfigParser<ImmutableDictionary<std::string, float>>& strFloatDict();
/// Integers are numbers too.
const ConfigParser<ImmutableDictionary<std::string, double>>& strDoubleDict();
const ConfigParser<ImmutableDictionary<std::string, bool>>& strBoolDict();
const ConfigParser<ImmutableHashSet<std::int16_t>>& shortHS();
/// An object from character ids to the ids of their starting weapons.
const ConfigParser<Dictionary<UpgradableGuid, UpgradableGuid>>& weaponsDictParser();

} // namespace online::ParsersU
