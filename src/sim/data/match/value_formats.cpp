/*
 * Makes the JSON parsers and binary serializers of small wrapper types by mapping those of the
 * number inside. The public functions only choose the number's format, and the two templates build
 * each mapped object once and keep it.
 */
#include "core/binary/serialized_rw.h"
#include "core/json/config.h"
#include "sim/data/match/match_values.h"
#include "sim/data/match/technology_values.h"

// In JSON and in binary records each of these is just its number.

namespace detrix {
namespace {

template <class Wrapper, class Number>
const ConfigParser<Wrapper>& parserOf(const ConfigParser<Number>& number) {
    // There is one static for each pair of `Wrapper` and `Number`, made from the `number` of the
    // first call. The braces refuse narrowing, so a number wider than the wrapper holds does not
    // compile.
    static const auto& parser = immortal(number.map([](Number value) { return Wrapper{value}; }));
    return parser;
}

template <class Wrapper, class Number, class Unwrap>
const ISerializedRW<Wrapper>& rwOf(const ISerializedRW<Number>& number, Unwrap unwrap) {
    // `Unwrap` is part of the instantiation and each lambda has a type of its own, so no two
    // callers share this static.
    static const auto& rw = immortal(number.mapNoFail([](Number value) { return Wrapper{value}; }, unwrap));
    return rw;
}

} // namespace

const ConfigParser<Level>& Level::parser() { return parserOf<Level>(Config::uintParser()); }
const ConfigParser<MMR>& MMR::parser() { return parserOf<MMR>(Config::intParser()); }
const ConfigParser<BotDifficulty>& BotDifficulty::parser() { return parserOf<BotDifficulty>(Config::ushortParser()); }
const ConfigParser<RngSeed>& RngSeed::parser() { return parserOf<RngSeed>(Config::intParser()); }
const ConfigParser<ThreeAType>& ThreeAType_::parser() { return parserOf<ThreeAType>(Config::byteParser()); }

const ISerializedRW<Level>& Level::rw() {
    return rwOf<Level>(SerializedRW::uInteger(), [](Level value) { return value.level; });
}

const ISerializedRW<MMR>& MMR::rw() {
    return rwOf<MMR>(SerializedRW::integer(), [](MMR value) { return value.mmr; });
}

const ISerializedRW<BotDifficulty>& BotDifficulty::rw() {
    return rwOf<BotDifficulty>(SerializedRW::uShort(), [](BotDifficulty value) { return value.botDifficulty; });
}

const ISerializedRW<ThreeAType>& ThreeAType_::rw() {
    return rwOf<ThreeAType>(SerializedRW::byte_(), [](ThreeAType value) { return static_cast<std::uint8_t>(value); });
}

} // namespace detrix
