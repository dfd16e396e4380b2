/*
 * Supplies the shared readers for small wire values, put together from the general config parsers.
 * Each accessor that builds its own reader keeps it in a function-local static, which the language
 * initialises once even when several threads arrive together, and returns that same reader on
 * every call. The helpers at the top add the checks and shapes that several readers have in
 * common.
 */
#include "online/wire/parsers_u.h"

#include "core/exts/string_exts.h"
#include "core/json/collection_parsers.h"
#include "records/matched/parsers.h"

namespace online::ParsersU {
namespace {

namespace Parsers = qel::replays::Parsers;

// An empty collection gives None, which makes the flatMap it is used in refuse the input.
template <class C>
Option<NonEmpty<C>> nonEmpty(const C& collection) {
    return NonEmpty<>::toNonEmpty(collection);
}

Option<corvex::CloudRegionCode> regionOf(const std::string& text) {
    // The text is lowered before the lookup, so "EU" is looked up as "eu". The names in the enum's
    // table must therefore be lower case to be found.
    const auto* entry = enumEntries<corvex::CloudRegionCode>().find(Extensions::StringExts::toLowerAscii(text));
    // An unknown region gives None and so fails the parse; there is no default region.
    return entry ? some(static_cast<corvex::CloudRegionCode>(entry->value)) : None;
}

// Fixes the key side to plain text, so the dictionary readers below differ in their value reader
// alone.
template <class V>
auto textKeyedDict(const ConfigParser<V>& values) {
    return Config::immutableDictParser(Config::stringParser(), values);
}

} // namespace

const ConfigParser<Option<QGuid>>& qGuidOpt() {
    static const auto& parser = immortal(Config::opt(Parsers::qGuid()));
    return parser;
}

const ConfigParser<NonEmpty<ImmutableHashSet<QGuid>>>& qGuidHSNe() {
    // The check runs on the finished set, after duplicates have merged: a list with the same id
    // twice passes as a set of one.
    static const auto& parser = immortal(Parsers::qGuidHS().flatMap(nonEmpty<ImmutableHashSet<QGuid>>));
    return parser;
}

const ConfigParser<QGuid>& qGuidShort() {
    // This conversion reports a bad text by throwing, hence flatMapTry where the other readers use
    // flatMap with an Option. 16 bytes make 24 base64 characters, so without the two "=" a valid
    // text has 22.
    static const auto& parser = immortal(Config::stringParser().flatMapTry(QGuid::fromShortStringAllocatingThrowing));
    return parser;
}

const ConfigParser<ImmutableDictionary<UpgradableGuid, std::uint32_t>>& upgradableGuidToUint() {
    static const auto& parser = immortal(Config::immutableDictParser(Parsers::upgradableGuid(), Config::uintParser()));
    return parser;
}

const ConfigParser<Option<std::string>>& strOpt() {
    static const auto& parser = immortal(Config::opt(Config::stringParser()));
    return parser;
}

// Passes on the existing reader, so it needs no static of its own.
const ConfigParser<GameMode>& gameMode() { return Parsers::gameMode(); }

const ConfigParser<ImmutableHashSet<TeamGameMode>>& teamGameModesHashSet() {
    static const auto& parser = immortal(Config::immutableHashSetParser(Parsers::teamGameMode()));
    return parser;
}

const ConfigParser<NonEmpty<ImmutableHashSet<TeamGameMode>>>& teamGameModesNonEmptyHashSet() {
    // Calls another accessor while its own static is being initialised. That works as long as the
    // calls never lead back here, since re-entering a static's initialisation is undefined
    // behaviour.
    static const auto& parser = immortal(teamGameModesHashSet().flatMap(nonEmpty<ImmutableHashSet<TeamGameMode>>));
    return parser;
}

const ConfigParser<corvex::CloudRegionCode>& cloudRegionCode() {
    static const auto& parser = immortal(Config::stringParser().flatMap(regionOf));
    return parser;
}

const ConfigParser<ImmutableDictionary<std::string, std::string>>& strStrDict() {
    static const auto& parser = immortal(textKeyedDict(Config::stringParser()));
    return parser;
}

const ConfigParser<ImmutableDictionary<std::string, std::int32_t>>& strIntDict() {
    static const auto& parser = immortal(textKeyedDict(Config::intParser()));
    return parser;
}

const ConfigParser<ImmutableDictionary<std::string, float>>& strFloatDict() {
    static const auto& parser = immortal(textKeyedDict(Config::floatParser()));
    return parser;
}

const ConfigParser<ImmutableDictionary<std::string, double>>& strDoubleDict() {
    static const auto& parser = immortal(textKeyedDict(Config::doubleParser()));
    return parser;
}

const ConfigParser<ImmutableDictionary<std::string, bool>>& strBoolDict() {
    static const auto& parser = immortal(textKeyedDict(Config::boolParser()));
    return parser;
}

const ConfigParser<ImmutableHashSet<std::int16_t>>& shortHS() {
    static const auto& parser = immortal(Config::immutableHashSetParser(Config::shortParser()));
    return parser;
}

// Yields a Dictionary, where the other keyed readers here yield an ImmutableDictionary. Keys and
// values go through the same id reader.
const ConfigParser<Dictionary<UpgradableGuid, UpgradableGuid>>& weaponsDictParser() {
    static const auto& parser = immortal(Config::dictParser(Parsers::upgradableGuid(), Parsers::upgradableGuid()));
    return parser;
}

} // namespace online::ParsersU
