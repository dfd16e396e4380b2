/*
 * Carries stored preferences from JSON into a preference backend, keeping texts, integers and
 * floats in separate maps throughout.
 */
#include "online/records/server_stored_data.h"

#include "online/wire/parsers_u.h"
#include "progression/metagame/parsing.h"

namespace online {

const ConfigParser<ServerStoredData>& ServerStoredData::parser() {
    return objectParser([](const Config& c) {
        auto strings = c.get("s", ParsersU::strStrDict());
        auto ints = c.get("i", ParsersU::strIntDict());
        return ServerStoredData{std::move(strings), std::move(ints), c.get("f", ParsersU::strFloatDict())};
    });
}

void ServerStoredData::writeTo(IPrefValueBackend& backend) const {
    // The map that holds a name decides which typed setter receives it; no value is converted from
    // one type to another.
    for (const auto& [name, value] : stringMap) backend.setString(name, value);
    for (const auto& [name, value] : intMap) backend.setInt(name, value);
    for (const auto& [name, value] : floatMap) backend.setFloat(name, value);
}

} // namespace online
