#include "core/json/lookup_error.h"

#include <algorithm>

#include "core/json/token_masking.h"
#include "core/text/sequence_text.h"

namespace qel::lib {
namespace {

std::string debugText(const JsonNode& node) {
    if (node.isNull()) return "null";
    if (const auto* text = node.asText()) return '\'' + *text + '\'';
    if (const auto* list = node.asList()) return exts::IEnumerableExts::asDebugString(*list);
    if (const auto* object = node.asObject()) return exts::IEnumerableExts::asDebugString(*object);
    return node.ToString();
}

bool leadsToToken(const ConfigPath& path) { return std::ranges::any_of(path.path(), isTokenName); }

} // namespace

std::string ConfigLookupError::extra(std::string_view key) const {
    const auto found = std::ranges::find(extras, key, &Extras::value_type::Key);
    return found == extras.end() ? std::string() : found->Value;
}

bool ConfigLookupError::operator==(const ConfigLookupError& other) const {
    return kind == other.kind && extras == other.extras && exception.unsafeGet() == other.exception.unsafeGet();
}

std::string ConfigLookupError::ToString() const {
    const auto details =
        kind == Kind::EXCEPTION ? exceptionText(exception.unsafeGet()) : exts::IEnumerableExts::mkStringEnum(extras);
    return format("ConfigLookupError[{0}, {1}]", kind, details);
}

ConfigFetchException::ConfigFetchException(ConfigLookupError lookupError)
    : Exception(lookupError.ToString()), error(std::move(lookupError)) {}

namespace detail {

ConfigLookupError keyNotFound(std::string_view part, const ConfigPath& path, const JsonNode& current,
                              const ConfigPath& scope) {
    return ConfigLookupError::keyNotFound({{"part", std::string(part)},
                                           {"path", path.pathStrWithBase()},
                                           {"current", maskTokens(debugText(current))},
                                           {"scope", scope.pathStrWithBase()}});
}

ConfigLookupError wrongType(const ConfigPath& path, const std::type_info& expected, const JsonNode& node,
                            std::string_view extraInfo) {
    return wrongType(path, expected, node.typeName(), debugText(node), extraInfo);
}

ConfigLookupError wrongType(const ConfigPath& path, const std::type_info& expected, std::string actualType,
                            std::string_view contents, std::string_view extraInfo) {
    return ConfigLookupError::wrongType(
        {{"path", path.pathStrWithBase()},
         {"expected-type", typeName(expected)},
         {"actual-type", std::move(actualType)},
         {"extraInfo", std::string(extraInfo)},
         {"node-contents", leadsToToken(path) ? std::string(tokenMask) : maskTokens(contents)}});
}

ConfigLookupError caughtLookupError() {
    try {
        throw;
    } catch (const ConfigFetchException& exception) {
        return exception.error;
    } catch (...) {
        return ConfigLookupError::fromException(std::current_exception());
    }
}

void throwLookupError(const ConfigLookupError& error) { throw ConfigFetchException(error); }

} // namespace detail
} // namespace qel::lib
