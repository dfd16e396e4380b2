#include <algorithm>
#include <utility>

#include "core/collections/dictionary.h"
#include "core/exts/number_exts.h"
#include "core/exts/number_parsing.h"
#include "core/json/config.h"
#include "core/text/utf8.h"
#include "core/time/date_time.h"
#include "core/values/decimal.h"
#include "core/values/guid.h"

namespace qel::lib {
namespace {

/// The one parser that reads nodes with `convert`; what that refuses is reported as not being an `Expected`.
template <class A, Option<A> (*convert)(const JsonNode&), class Expected = A>
const ConfigParser<A>& convertingParser() {
    static const auto& parser = immortal(ConfigParser<A>([](const ConfigPath& path, const JsonNode& node) {
        auto value = convert(node);
        if (value) return ConfigResult<A>::Right(std::move(value).get());
        return ConfigResult<A>::Left(Config::parseErrorFor<Expected>(path, node));
    }));
    return parser;
}

template <class A>
Option<A> exactly(const JsonNode& node) {
    if constexpr (std::is_same_v<A, bool>) return node.asBool();
    if constexpr (std::is_same_v<A, std::uint64_t>) return node.asUnsigned();
    if constexpr (std::is_same_v<A, std::int64_t>) return node.asSigned();
    if constexpr (std::is_same_v<A, double>) return node.asReal().filter(node.kind() == JsonNode::Kind::Double);
    if constexpr (std::is_same_v<A, std::string>) return node.asText() ? some(*node.asText()) : None;
    if constexpr (std::is_same_v<A, JsonListPtr>) return node.asList() ? some(node.sharedList()) : None;
    if constexpr (std::is_same_v<A, JsonObjectPtr>) return node.asObject() ? some(node.sharedObject()) : None;
}

template <class Integer>
constexpr auto narrowed =
    [](auto value) { return std::in_range<Integer>(value) ? some(static_cast<Integer>(value)) : None; };

template <class Integer>
Option<Integer> integerOf(const JsonNode& node) {
    return node.asUnsigned().flatMap(narrowed<Integer>) | node.asSigned().flatMap(narrowed<Integer>);
}

template <class Real>
Option<Real> realOf(const JsonNode& node) {
    const auto nearest = [](auto value) { return static_cast<Real>(value); };
    return node.asReal().map(nearest) | node.asSigned().map(nearest) | node.asUnsigned().map(nearest);
}

template <class Integer>
const ConfigParser<Integer>& integerParser() {
    return convertingParser<Integer, integerOf<Integer>>();
}

/// `digits` times ten to the power of `-scale`, rounded to what a decimal holds.
Option<Decimal> decimalOf(std::string digits, std::int64_t scale, bool negative) {
    constexpr std::int64_t maxDigits = 29;
    digits.erase(0, digits.find_first_not_of('0'));
    if (!digits.empty() && std::ssize(digits) - scale > maxDigits) return None;
    if (scale < 0 && !digits.empty()) digits.append(-scale, '0');
    scale = std::max<std::int64_t>(scale, 0);
    for (auto dropped = std::max({std::ssize(digits) - maxDigits, scale - Decimal::maxScale, std::int64_t{0}});
         dropped <= scale; ++dropped) {
        const auto kept = std::ssize(digits) - dropped;
        unsigned __int128 value = 0;
        for (std::int64_t i = 0; i < kept; ++i) value = value * 10 + (digits[i] - '0');
        if (dropped > 0 && kept >= 0 && digits[kept] >= '5') ++value;
        if (value >> 96 != 0) continue;
        return some(Decimal(static_cast<std::uint64_t>(value), static_cast<std::uint32_t>(value >> 64), negative,
                            static_cast<int>(scale - dropped)));
    }
    return None;
}

Option<Decimal> parseDecimal(const std::string& source) {
    auto text = utf8::trim(source);
    if (text.starts_with('+') && !text.starts_with("+-")) text.remove_prefix(1);
    if (!parsePlainReal<double>(text)) return None;
    const auto mantissa = text.substr(0, text.find_first_of("eE"));
    const auto exponent = mantissa == text ? some(0) : parseInteger<std::int32_t>(text.substr(mantissa.size() + 1));
    if (!exponent) return None;
    const auto point = mantissa.find('.');
    const std::int64_t decimals = point == std::string_view::npos ? 0 : mantissa.size() - point - 1;
    std::string digits;
    std::ranges::copy_if(mantissa, std::back_inserter(digits), CharExts::isNumeric);
    return decimalOf(std::move(digits), decimals - exponent.get(), text.starts_with('-'));
}

} // namespace

template <class A>
const ConfigParser<A>& Config::createCastParser() {
    if constexpr (SmartPointer<A>) {
        return convertingParser<A, exactly<A>, typename A::element_type>();
    } else {
        return convertingParser<A, exactly<A>>();
    }
}

template const ConfigParser<bool>& Config::createCastParser();
template const ConfigParser<std::uint64_t>& Config::createCastParser();
template const ConfigParser<std::int64_t>& Config::createCastParser();
template const ConfigParser<double>& Config::createCastParser();
template const ConfigParser<std::string>& Config::createCastParser();
template const ConfigParser<JsonListPtr>& Config::createCastParser();
template const ConfigParser<JsonObjectPtr>& Config::createCastParser();

const ConfigParser<JsonListPtr>& Config::objectListParser() { return createCastParser<JsonListPtr>(); }
const ConfigParser<JsonObjectPtr>& Config::jsClassParser() { return createCastParser<JsonObjectPtr>(); }
const ConfigParser<std::string>& Config::stringParser() { return createCastParser<std::string>(); }
const ConfigParser<bool>& Config::boolParser() { return createCastParser<bool>(); }
const ConfigParser<std::int16_t>& Config::shortParser() { return integerParser<std::int16_t>(); }
const ConfigParser<std::uint16_t>& Config::ushortParser() { return integerParser<std::uint16_t>(); }
const ConfigParser<std::int32_t>& Config::intParser() { return integerParser<std::int32_t>(); }
const ConfigParser<std::uint32_t>& Config::uintParser() { return integerParser<std::uint32_t>(); }
const ConfigParser<std::int64_t>& Config::longParser() { return integerParser<std::int64_t>(); }
const ConfigParser<std::uint64_t>& Config::ulongParser() { return integerParser<std::uint64_t>(); }
const ConfigParser<float>& Config::floatParser() { return convertingParser<float, realOf<float>>(); }
const ConfigParser<double>& Config::doubleParser() { return convertingParser<double, realOf<double>>(); }

const ConfigParser<JsonNode>& Config::objectParser() {
    static const auto& parser = immortal(idParser<JsonNode>());
    return parser;
}

const ConfigParser<Config>& Config::configParser() {
    static const auto& parser = immortal(jsClassParser().map([](const ConfigPath& path, JsonObjectPtr object) {
        return Config(std::move(object), ConfigPath::root().baseOn(path));
    }));
    return parser;
}

const ConfigParser<std::vector<Config>>& Config::configListParser() {
    static const auto& parser = immortal(listParser(configParser()));
    return parser;
}

const ConfigParser<std::uint8_t>& Config::byteParser() {
    static const auto& parser = immortal(intParser().flatMap(narrowed<std::uint8_t>));
    return parser;
}

const ConfigParser<float>& Config::floatFromStringParser() {
    static const auto& parser = immortal(stringParser().flatMap(&parseReal<float>));
    return parser;
}

const ConfigParser<double>& Config::doubleFromStringParser() {
    static const auto& parser = immortal(stringParser().flatMap(&parseReal<double>));
    return parser;
}

const ConfigParser<Decimal>& Config::decimalParser() {
    static const auto& parser = immortal(stringParser().flatMap(&parseDecimal));
    return parser;
}

const ConfigParser<DateTime>& Config::dateTimeParser() {
    static const auto& parser = immortal(stringParser().flatMap([](const ConfigPath& path, const std::string& text) {
        return exts::StringExts::parseDateTime(text).mapLeft(
            [&](const std::string& problem) { return parseErrorFor<DateTime>(path, text, problem); });
    }));
    return parser;
}

const ConfigParser<Guid>& Config::guidParser() {
    static const auto& parser = immortal(stringParser().flatMapTry([](const std::string& text) {
        // The text stays out of the message, because tokens are GUIDs.
        const auto guid = Guid::parse(utf8::trim(text));
        if (!guid) fail<FormatException>("The text is no GUID.");
        return guid.get();
    }));
    return parser;
}

const ConfigParser<Option<Guid>>& Config::optGuidParser() {
    static const auto& parser = immortal(opt(guidParser()));
    return parser;
}

ConfigParser<int> Config::positionParser(const JsonList& keys, const std::type_info& expected) {
    Dictionary<JsonNode, int> positions;
    for (int i = 0; i < std::ssize(keys); ++i) positions.set(keys[i], i);
    return [positions, &expected](const ConfigPath& path, const JsonNode& node) -> ConfigResult<int> {
        if (const int* position = positions.find(node)) return *position;
        return detail::wrongType(path, expected, node, {});
    };
}

} // namespace qel::lib
