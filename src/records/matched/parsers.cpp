/*
 * Turns the JSON of a match into typed values by combining small parsers into larger ones. Each
 * public function hands out one long-lived parser, built on the first call and reused afterwards,
 * so parsers can refer to each other whatever order they are first called in. The read functions
 * in the unnamed namespace handle values that span several keys or need their own check; a refusal
 * is thrown there, which is why they are plugged in through flatMapTry.
 */
#include "records/matched/parsers.h"

#include "core/exts/encodings.h"
#include "core/json/collection_parsers.h"
#include "sim/values/game_mode_names.h"

namespace qel::replays::Parsers {
namespace {

SkinData readSkinData(const Config& config) {
    CharacterDataLink character = config.getString("character");
    // Read as a set, so a guid listed twice counts once. It stays in a local because both
    // iterators below must come from the same collection.
    const auto items = config.get("skinItems", qGuidHS());
    return {std::move(character), {items.begin(), items.end()}};
}

FP readFixedPoint(const std::string& text) {
    FP value;
    if (!FP::tryParse(text, value)) fail<FormatException>("'{0}' is not a decimal number.", text);
    return value;
}

TechnologyValues readTechnologyValues(const Config& config) {
    TechnologyValues values = TechnologyValues::empty;
    // Given a parser, makes the visitor for one kind of meta value: it reads the key called
    // `meta.name` and returns `values` with that entry changed. `values` is captured by reference,
    // so each visitor builds on the entries read before it.
    const auto by = [&](const auto& parser) {
        return [&](const auto& meta) { return meta.update(values, config.get(meta.name, parser)); };
    };
    for (const IValue* meta : technologyMetaValues()) {
        // The parsers stand in the order in which ValueExts::match takes its cases: percentage,
        // ushort, bool, ThreeAType.
        values = ValueExts::match(*meta, by(percentageFP()), by(Config::ushortParser()), by(Config::boolParser()),
                                  by(ThreeAType_::parser()));
    }
    return values;
}

GameMode readGameMode(const std::string& name) {
    if (const auto mode = gameModeNamed(name)) return mode.get();
    throw ArgumentOutOfRangeException("unknown value", "s", name);
}

OverridenTechValues readOverrides(const Config& config) {
    const auto at = [&](std::string_view key) { return config.get(key, percentageFPOpt()); };
    // Filled by position, and all six have the same type, so a swapped pair of keys would still
    // compile. Keep this order equal to the field order of OverridenTechValues.
    return {at("psm"), at("dmg"), at("md"), at("es"), at("ms"), at("rd")};
}

} // namespace

const ConfigParser<Bytes>& base64ByteArray() {
    static const auto& parser =
        immortal(Config::stringParser().flatMapTry([](const std::string& text) { return Base64::decode(text); }));
    return parser;
}

const ConfigParser<Nonce>& nonce() {
    static const auto& parser = immortal(base64ByteArray().mapTo<Nonce>());
    return parser;
}

const ConfigParser<MapLink>& mapLink() {
    static const auto& parser = immortal(Config::stringParser().mapTo<MapLink>());
    return parser;
}

const ConfigParser<QGuid>& qGuid() {
    static const auto& parser = immortal(Config::stringParser().flatMapTry(QGuid::fromStringAllocatingThrowing));
    return parser;
}

const ConfigParser<UShortOption>& ushortNullable() {
    static const auto& parser = immortal(Config::opt(Config::ushortParser()));
    return parser;
}

const ConfigParser<DurationOption>& durationNullable() {
    static const auto& parser = immortal(Config::opt(Config::intParser().mapTo<Duration>()));
    return parser;
}

const ConfigParser<ImmutableHashSet<QGuid>>& qGuidHS() {
    static const auto& parser = immortal(Config::immutableHashSetParser(qGuid()));
    return parser;
}

const ConfigParser<SkinData>& skinData() {
    static const auto& parser = immortal(Config::configParser().flatMapTry(readSkinData));
    return parser;
}

const ConfigParser<FP>& fp() {
    static const auto& parser = immortal(Config::stringParser().flatMapTry(readFixedPoint));
    return parser;
}

const ConfigParser<Percentage>& percentageFP() {
    // The parsed number goes to Percentage as it is; no scaling happens here.
    static const auto& parser = immortal(fp().mapTo<Percentage>());
    return parser;
}

const ConfigParser<PercentageOption>& percentageFPOpt() {
    static const auto& parser = immortal(Config::opt(percentageFP()));
    return parser;
}

const ConfigParser<TechnologyValues>& technologyValues() {
    static const auto& parser = immortal(Config::configParser().flatMapTry(readTechnologyValues));
    return parser;
}

const ConfigParser<GameMode>& gameMode() {
    static const auto& parser = immortal(Config::stringParser().flatMapTry(readGameMode));
    return parser;
}

const ConfigParser<TeamGameMode>& teamGameMode() {
    // Two steps can refuse a text: gameMode() when the name is unknown, then the narrowing when
    // the mode is not a team mode.
    static const auto& parser = immortal(gameMode().flatMap(GameModeExts::toTeamGameMode));
    return parser;
}

const ConfigParser<NonTeamGameMode>& nonTeamGameMode() {
    static const auto& parser = immortal(gameMode().flatMap(GameModeExts::toNonTeamGameMode));
    return parser;
}

const ConfigParser<UpgradableGuid>& upgradableGuid() {
    static const auto& parser = immortal(qGuid().mapTo<UpgradableGuid>());
    return parser;
}

const ConfigParser<OverridenTechValues>& overridenTechValues() {
    static const auto& parser = immortal(Config::configParser().flatMapTry(readOverrides));
    return parser;
}

} // namespace qel::replays::Parsers
