/*
 * Describes the byte layout of a replay's header by joining small serializers into larger ones, up
 * to `MatchStart`. Each description serves both directions: a list of part serializers in stream
 * order, a function that builds the value from the parts, and getters that take it apart again.
 * These three must agree in order, and moving a part changes the stored form. Each accessor builds
 * its serializer on the first call and returns that same one afterwards.
 */
#include "records/replays/rws.h"

#include "core/binary/collection_rws.h"
#include "platform/lockstep/stream/bit_stream.h"
#include "records/weapon_lookup.h"
#include "sim/data/assets/weapon_data.h"

namespace qel::replays {

using namespace SerializedRW;

namespace RWs {
namespace {

constexpr std::size_t maxSessionConfigBytes = 1024;

using AllTechnologies = std::pair<WeaponTechnologies, TechnologyValues>;
using GameDataKind = Either<TeamBasedPtr, NonTeamBasedPtr>;

// Makes a shared, read-only `T` from the fields, which arrive in the order of their serializers.
template <class T>
constexpr auto constructShared = [](auto... fields) { return std::make_shared<const T>(std::move(fields)...); };

// Puts the name of the part before its read errors. Prefixes nest, so a bad player id in the
// header is reported as "MatchStart: QGuid: " and the cause. The lambda keeps only the pointer, so
// the text must outlive the serializer, as a literal does.
template <class A>
ISerializedRW<A> prefixed(const char* prefix, const ISerializedRW<A>& rw) {
    return rw.mapError([prefix](const std::string& error) { return prefix + error; });
}

/// A value with a byte form of its own, held in a byte array.
template <class A>
ISerializedRW<A> embedded(A (*read)(ByteView), Bytes (*write)(A)) {
    // `read` signals bad bytes by throwing, while a serializer returns its error as a value.
    // Catching here lets the error pass through `mapError` and gain its prefixes like any other.
    const auto guarded = [read](const Bytes& bytes) -> Either<std::string, A> {
        try {
            return read(bytes);
        } catch (const Exception& error) {
            return toText(error);
        }
    };
    return byteArray().map(guarded, write);
}

template <class Enum>
ISerializedRW<Enum> enumByte() {
    const auto read = [](std::uint8_t number) -> Either<std::string, Enum> {
        // A cast alone would accept any byte and give an enum value that no case handles, so the
        // number must be one of the known entries.
        if (enumEntries<Enum>().find(number)) return Enum{number};
        return format("{0} is no {1}", number, shortTypeName<Enum>());
    };
    return byte_().map(read, [](Enum value) { return static_cast<std::uint8_t>(value); });
}

// `Serialize` works in both directions, depending on the stream it is given. Reading and writing
// therefore share one field order.
DeterministicSessionConfig readSessionConfig(ByteView bytes) {
    auto stream = BitStream::reader(bytes);
    DeterministicSessionConfig config;
    config.Serialize(stream);
    return config;
}

Bytes writeSessionConfig(DeterministicSessionConfig config) {
    auto stream = BitStream::writer(maxSessionConfigBytes);
    config.Serialize(stream);
    return stream.toBytes();
}

/// Calls `use` with the typed description of one technology value and the serializer of its kind.
auto withKind(const IValue* meta, const auto& use) {
    // `by` binds a serializer to the kind of value it belongs to. Reading and writing both choose
    // through this one table, so they cannot disagree about how a kind is stored.
    const auto by = [&](const auto& rw) { return [&](const auto& value) { return use(value, rw); }; };
    return ValueExts::match(*meta, by(percentage()), by(uShort()), by(boolean()), by(ThreeAType_::rw()));
}

ByteRope writeTechValue(const TechnologyValues& values, const IValue* meta) {
    return withKind(meta, [&](const auto& value, const auto& rw) { return rw.serialize(value.extract(values)); });
}

// Gives a new set that is `values` with this one value replaced, together with the bytes consumed,
// so that the next value can start where this one ended.
ReadResult<TechnologyValues> readTechValue(ByteSpan data, int offset, const IValue* meta,
                                           const TechnologyValues& values) {
    return withKind(meta, [&](const auto& value, const auto& rw) {
        return rw.deserialize(data, offset).mapRight([&](const auto& read) {
            return DeserializeInfo<TechnologyValues>{value.update(values, read.value), read.bytesRead};
        });
    });
}

// The parameters follow the order of the serializers in `serverBotData`. A changed order here must
// be matched by the serializers and the getters there.
ServerBotData makeBot(SkinData skin, std::string name, BotDifficulty difficulty, AssetRefRangedWeaponData weapon,
                      WeaponTechnologies weaponTechs, const TechnologyValues& characterTechs,
                      const OverridenTechValues& overrides) {
    ServerBotData bot;
    bot.skinnedCharacter = std::move(skin);
    bot.name = std::move(name);
    bot.botDifficulty = difficulty;
    bot.startingWeapon = weapon;
    bot.weaponTechnologies = std::move(weaponTechs);
    bot.characterTechnology = characterTechs;
    bot.overridenTechValues = overrides;
    // The header has no rating for bots, so two reads of the same bytes can give bots that differ
    // here.
    bot.mmr = MMR::random();
    return bot;
}

ServerPlayerData makeUser(SkinData skin, std::string name, Level level, MMR mmr, Bytes nonceHash,
                          AssetRefRangedWeaponData weapon, BotDifficulty difficulty, AllTechnologies technologies) {
    ServerPlayerData user;
    user.skinnedCharacter = std::move(skin);
    user.name = std::move(name);
    user.level = level;
    user.mmr = mmr;
    user.nonceHash = std::move(nonceHash);
    user.startingWeapon = weapon;
    user.botDifficulty = difficulty;
    // The pair holds the weapon technologies first and the character's second, as
    // `serverPlayerData` joins them.
    std::tie(user.weaponTechnologies, user.characterTechnology) = std::move(technologies);
    return user;
}

IServerGameData::Ptr fromKind(const GameDataKind& kind) {
    if (kind.isLeft()) return kind.unsafeGetLeft();
    return kind.unsafeGetRight();
}

// Both branches use the aliasing constructor of `shared_ptr`: the result points at the concrete
// data but shares ownership with `data`. It needs no copy, and the object stays alive as long as
// either pointer does.
GameDataKind toKind(const IServerGameData::Ptr& data) {
    if (data->isTeamBased()) return TeamBasedPtr(data, data->asTeamBased());
    return NonTeamBasedPtr(data, data->asNonTeamBased());
}

} // namespace

const ISerializedRW<QGuid>& qGuid() {
    // Two integers, the most significant half first.
    static const auto& rw =
        immortal(prefixed("QGuid: ", and_(lng(), lng(), construct<QGuid>, &QGuid::mostSigBits, &QGuid::leastSigBits)));
    return rw;
}

const ISerializedRW<DeterministicSessionConfig>& deterministicSessionConfig() {
    static const auto& rw =
        immortal(prefixed("DeterministicSessionConfig: ", embedded(readSessionConfig, writeSessionConfig)));
    return rw;
}

const ISerializedRW<RuntimeConfig>& runtimeConfig() {
    static const auto& rw =
        immortal(prefixed("RuntimeConfig: ", embedded(RuntimeConfig::FromByteArray, RuntimeConfig::ToByteArray)));
    return rw;
}

const ISerializedRW<TeamGameMode>& teamGameMode() {
    static const auto& rw = immortal(enumByte<TeamGameMode>());
    return rw;
}

const ISerializedRW<NonTeamGameMode>& nonTeamGameMode() {
    static const auto& rw = immortal(enumByte<NonTeamGameMode>());
    return rw;
}

const ISerializedRW<FP>& fp() {
    static const auto& rw = immortal(lng().mapNoFail(FP::fromRaw, &FP::raw));
    return rw;
}

const ISerializedRW<UShortOption>& ushortNullable() {
    static const auto& rw = immortal(opt(uShort()));
    return rw;
}

const ISerializedRW<Duration>& duration() {
    static const auto& rw = immortal(integer().mapNoFail(construct<Duration>, &Duration::frames));
    return rw;
}

const ISerializedRW<DurationOption>& durationNullable() {
    static const auto& rw = immortal(opt(duration()));
    return rw;
}

// A percentage has the bytes of `fp`, so a change there would also move the override multipliers
// and the technology values of this kind.
const ISerializedRW<Percentage>& percentage() {
    static const auto& rw = immortal(fp().mapNoFail(construct<Percentage>, &Percentage::percentage));
    return rw;
}

const ISerializedRW<PercentageOption>& percentageOpt() {
    static const auto& rw = immortal(opt(percentage()));
    return rw;
}

const ISerializedRW<TechnologyValues>& techValues() {
    // Reading starts from the empty set and passes it through `readTechValue` once for each meta
    // value, each step adding one. Since no count or key is stored, adding, removing or moving a
    // meta value shifts all the bytes after it and makes older headers unreadable.
    static const auto& rw =
        immortal(aggregate(technologyMetaValues(), TechnologyValues::empty, writeTechValue, readTechValue));
    return rw;
}

const ISerializedRW<OverridenTechValues>& overridenTechValues() {
    using T = OverridenTechValues;
    // The six optional percentages have the same type and differ by position alone. Swapping two
    // of the getters would still compile, but would write one multiplier into the place of
    // another.
    const auto& value = percentageOpt();
    static const auto& rw =
        immortal(and_(value, value, value, value, value, value, construct<T>, &T::projectileSpeedMultiplier,
                      &T::damageMultiplier, &T::meleeDamageMultiplier, &T::effectStrengthMultiplier,
                      &T::moveSpeedMultiplier, &T::receivedDamageMultiplier));
    return rw;
}

const ISerializedRW<AssetRefRangedWeaponData>& assetRefRangedWeaponData() {
    // The lookup is mapped as a step that cannot fail, so an unknown guid does not stop the
    // reading of the header.
    static const auto& rw =
        immortal(str().mapNoFail(findRangedWeapon, [](AssetRefRangedWeaponData weapon) { return weapon->guid; }));
    return rw;
}

const ISerializedRW<CharacterDataLink>& characterDataLink() {
    // Unlike a weapon, a character is kept as a link by guid and is not looked up while reading.
    static const auto& rw = immortal(str().mapNoFail(construct<CharacterDataLink>, &CharacterDataLink::guid));
    return rw;
}

const ISerializedRW<SkinData>& skinData() {
    static const auto& rw = immortal(
        and_(characterDataLink(), array(qGuid()), construct<SkinData>, &SkinData::character, &SkinData::skinItems));
    return rw;
}

const ISerializedRW<WeaponTechnologies>& weaponTechnologies() {
    static const auto& rw = immortal(dictionary(assetRefRangedWeaponData(), techValues()));
    return rw;
}

const ISerializedRW<ServerBotData>& serverBotData() {
    using T = ServerBotData;
    // The getters name seven of the bot's fields; the rating is missing because `makeBot` sets it
    // by itself.
    static const auto& rw =
        immortal(and_(skinData(), str(), BotDifficulty::rw(), assetRefRangedWeaponData(), weaponTechnologies(),
                      techValues(), overridenTechValues(), makeBot, &T::skinnedCharacter, &T::name, &T::botDifficulty,
                      &T::startingWeapon, &T::weaponTechnologies, &T::characterTechnology, &T::overridenTechValues));
    return rw;
}

const ISerializedRW<ServerPlayerData>& serverPlayerData() {
    using T = ServerPlayerData;
    // The two technology parts are handled as one pair, which `makeUser` splits again. The last
    // getter below builds the same pair for writing.
    const auto technologies = and_(weaponTechnologies(), techValues(), construct<AllTechnologies>,
                                   &AllTechnologies::first, &AllTechnologies::second);
    static const auto& rw =
        immortal(and_(skinData(), str(), Level::rw(), MMR::rw(), byteArray(), assetRefRangedWeaponData(),
                      BotDifficulty::rw(), technologies, makeUser, &T::skinnedCharacter, &T::name, &T::level, &T::mmr,
                      &T::nonceHash, &T::startingWeapon, &T::botDifficulty, [](const T& user) {
                          return AllTechnologies(user.weaponTechnologies, user.characterTechnology);
                      }));
    return rw;
}

const ISerializedRW<Dictionary<QGuid, ServerPlayerData>>& usersDict() {
    static const auto& rw = immortal(dictionary(qGuid(), serverPlayerData()));
    return rw;
}

const ISerializedRW<Dictionary<QGuid, ServerBotData>>& botDict() {
    static const auto& rw = immortal(dictionary(qGuid(), serverBotData()));
    return rw;
}

const ISerializedRW<ServerTeamComposition>& serverTeamComposition() {
    using T = ServerTeamComposition;
    static const auto& rw = immortal(and_(usersDict(), botDict(), construct<T>, &T::users, &T::bots));
    return rw;
}

const ISerializedRW<TeamBasedPtr>& teamBasedServerGameData() {
    using T = ServerGameData::TeamBased;
    // Team A comes before team B. Both have the same type, so the order here is all that tells
    // them apart in the stream.
    static const auto& rw = immortal(and_(teamGameMode(), serverTeamComposition(), serverTeamComposition(),
                                          ushortNullable(), durationNullable(), constructShared<T>, &T::teamGameMode,
                                          &T::teamA, &T::teamB, &T::pointsLimitOverride, &T::timeLimitOverride));
    return rw;
}

const ISerializedRW<NonTeamBasedPtr>& nonTeamBasedServerGameData() {
    using T = ServerGameData::NonTeamBased;
    static const auto& rw = immortal(and_(nonTeamGameMode(), serverTeamComposition(), ushortNullable(),
                                          durationNullable(), constructShared<T>, &T::nonTeamGameMode, &T::composition,
                                          &T::pointsLimitOverride, &T::timeLimitOverride));
    return rw;
}

const ISerializedRW<IServerGameData::Ptr>& serverGameData() {
    // The team-based form is the left case, and `toKind` must choose the same side that the
    // serializer reads back. Exchanging the two would change the meaning of stored headers.
    static const auto& rw =
        immortal(prefixed("IServerGameData: ",
                          either(teamBasedServerGameData(), nonTeamBasedServerGameData()).mapNoFail(fromKind, toKind)));
    return rw;
}

} // namespace RWs

const ISerializedRW<ReplayRecorder::MatchStart>& ReplayRecorder::MatchStart::rw() {
    using T = MatchStart;
    // The boolean comes last and tells how to read the records after the header: with a tag before
    // each one, or as bare tick blocks.
    static const auto& rw = immortal(RWs::prefixed(
        "MatchStart: ", and_(RWs::deterministicSessionConfig(), RWs::runtimeConfig(), RWs::serverGameData(),
                             RWs::qGuid(), boolean(), construct<T>, &T::sessionConfig, &T::runtimeConfig,
                             &T::serverGameData, &T::localPlayerId, &T::inputsWithDiscriminator)));
    return rw;
}

} // namespace qel::replays
