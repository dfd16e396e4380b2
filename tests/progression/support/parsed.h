/*
 * Runs a config parser on a bare JSON value and gives back the result, the value or the error's
 * text; asking for the side that isn't there throws.
 */
#pragma once

#include "core/json/config.h"
#include "progression/base.h"

namespace game {

/// What `parser` makes of a JSON value.
template <class A>
ConfigResult<A> tryParsed(const ConfigParser<A>& parser, std::string_view json) {
    // The text is wrapped in an object so that a null, number or list can be looked up by key.
    return Config::parseJson("{\"value\": " + std::string(json) + "}").rightOrThrow().eitherGet("value", parser);
}

template <class A>
A parsed(const ConfigParser<A>& parser, std::string_view json) {
    return tryParsed(parser, json).rightOrThrow();
}

template <class A>
std::string parseError(const ConfigParser<A>& parser, std::string_view json) {
    return toText(tryParsed(parser, json).leftOrThrow());
}

} // namespace game
