#pragma once

#include <exception>
#include <string>
#include <vector>

#include "core/json/config_path.h"
#include "core/json/json_node.h"
#include "core/values/either.h"
#include "core/values/key_value_pair.h"

namespace qel::lib {

/// Why a value could not be read from a document.
struct ConfigLookupError {
    enum class Kind { KEY_NOT_FOUND, WRONG_TYPE, EXCEPTION };
    QEL_NESTED_ENUM_NAMES(Kind, KEY_NOT_FOUND, WRONG_TYPE, EXCEPTION)
    using Extras = std::vector<KeyValuePair<std::string, std::string>>;

    Kind kind = Kind::KEY_NOT_FOUND;
    Extras extras;
    Option<std::exception_ptr> exception;

    static ConfigLookupError keyNotFound(Extras extras) { return {Kind::KEY_NOT_FOUND, std::move(extras)}; }
    static ConfigLookupError wrongType(Extras extras) { return {Kind::WRONG_TYPE, std::move(extras)}; }
    static ConfigLookupError fromException(std::exception_ptr error) { return {Kind::EXCEPTION, {}, some(error)}; }

    /// The value of the extra named `key`; empty when there is none.
    std::string extra(std::string_view key) const;
    bool operator==(const ConfigLookupError& other) const;
    std::string ToString() const;
};

class ConfigFetchException : public Exception {
public:
    explicit ConfigFetchException(ConfigLookupError lookupError);

    ConfigLookupError error;
};

template <class A>
using ConfigResult = Either<ConfigLookupError, A>;

namespace detail {

ConfigLookupError keyNotFound(std::string_view part, const ConfigPath& path, const JsonNode& current,
                              const ConfigPath& scope);
ConfigLookupError wrongType(const ConfigPath& path, const std::type_info& expected, const JsonNode& node,
                            std::string_view extraInfo);
/// For a value that was already taken out of its node.
ConfigLookupError wrongType(const ConfigPath& path, const std::type_info& expected, std::string actualType,
                            std::string_view contents, std::string_view extraInfo);
/// Inside a `catch`: the error that a `ConfigFetchException` carries, or one that holds any other exception.
ConfigLookupError caughtLookupError();
[[noreturn]] void throwLookupError(const ConfigLookupError& error);

} // namespace detail
} // namespace qel::lib
