#pragma once

#include "core/json/config.h"
#include "progression/base.h"

// The two shapes that most of the server's records have. For .cpp files.

namespace game {

/// Reads a bare unsigned number into the record's one field.
template <class T>
const ConfigParser<T>& countParser() {
    static const auto& parser = immortal(Config::uintParser().map([](std::uint32_t count) { return T{count}; }));
    return parser;
}

/// Reads an object with `read`, a lambda without captures; what it throws becomes the error.
template <class Read>
const auto& objectParser(Read read) {
    static const auto& parser = immortal(Config::configParser().flatMapTry(read));
    return parser;
}

} // namespace game
