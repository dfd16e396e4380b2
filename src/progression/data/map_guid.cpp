/*
 * Turns GUID text into a `MapGuid` and fails on any other text. The stored text is written anew
 * from the parsed value, so two spellings of one GUID compare equal.
 */
#include "progression/data/map_guid.h"

#include "core/json/config.h"
#include "progression/data/database/asset_base.h"

namespace game {

MapGuid MapGuid::fromString(std::string_view text) {
    const auto guid = Guid::parse(text);
    if (!guid) fail("Guid is a string '{0}' instead of guid!", text);
    return MapGuid(guid.get());
}

MapGuid MapGuid::fromString(const AssetBase& asset) {
    const std::string& text = asset.AssetObject().guid;
    const auto guid = Guid::parse(text);
    // Names the asset too, so that the broken one can be found.
    if (!guid) fail("Guid is a string '{0}' instead of guid on {1}!", text, asset);
    return MapGuid(guid.get());
}

const ConfigParser<MapGuid>& MapGuid::parser() {
    // Built on the first call and shared by later ones.
    static const auto& parser = immortal(Config::guidParser().map([](const Guid& guid) { return MapGuid(guid); }));
    return parser;
}

} // namespace game
