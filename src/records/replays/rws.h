#pragma once

#include "core/binary/serializer.h"
#include "records/replays/replay_records.h"

/// The parts of a replay's header. Stored replays depend on every byte of these layouts.
namespace qel::replays::RWs {

using TeamBasedPtr = std::shared_ptr<const ServerGameData::TeamBased>;
using NonTeamBasedPtr = std::shared_ptr<const ServerGameData::NonTeamBased>;

const ISerializedRW<QGuid>& qGuid();
const ISerializedRW<DeterministicSessionConfig>& deterministicSessionConfig();
const ISerializedRW<RuntimeConfig>& runtimeConfig();
const ISerializedRW<TeamGameMode>& teamGameMode();
const ISerializedRW<NonTeamGameMode>& nonTeamGameMode();
const ISerializedRW<FP>& fp();
const ISerializedRW<UShortOption>& ushortNullable();
const ISerializedRW<Duration>& duration();
const ISerializedRW<DurationOption>& durationNullable();
const ISerializedRW<Percentage>& percentage();
const ISerializedRW<PercentageOption>& percentageOpt();
/// Every value in the order of `technologyMetaValues`, with no count.
const ISerializedRW<TechnologyValues>& techValues();
const ISerializedRW<OverridenTechValues>& overridenTechValues();
/// By guid. An unknown one reads as the empty reference, which cannot be written.
const ISerializedRW<AssetRefRangedWeaponData>& assetRefRangedWeaponData();
const ISerializedRW<CharacterDataLink>& characterDataLink();
const ISerializedRW<SkinData>& skinData();
const ISerializedRW<WeaponTechnologies>& weaponTechnologies();
/// Ratings and past season frames of bots are not stored: each is read with a random rating.
const ISerializedRW<ServerBotData>& serverBotData();
const ISerializedRW<ServerPlayerData>& serverPlayerData();
const ISerializedRW<Dictionary<QGuid, ServerPlayerData>>& usersDict();
const ISerializedRW<Dictionary<QGuid, ServerBotData>>& botDict();
const ISerializedRW<ServerTeamComposition>& serverTeamComposition();
const ISerializedRW<TeamBasedPtr>& teamBasedServerGameData();
const ISerializedRW<NonTeamBasedPtr>& nonTeamBasedServerGameData();
const ISerializedRW<IServerGameData::Ptr>& serverGameData();

} // namespace qel::replays::RWs
