#pragma once

#include "core/data/forward.h"
#include "core/values/guid.h"
#include "platform/lockstep/assets/asset_link.h"
#include "progression/base.h"

namespace lockstep {
struct Map;
}

namespace game {

class AssetBase;

/// How the server names a map. A default one has no text.
class MapGuid {
public:
    MapGuid() = default;
    explicit MapGuid(Guid guid) : guid_(guid), asString_(guid.ToString()) {}
    MapGuid(const AssetLink<Map>& link) : MapGuid(fromString(link.guid)) {}

    /// Both throw for a text that is no GUID.
    static MapGuid fromString(std::string_view text);
    static MapGuid fromString(const AssetBase& asset);
    static const ConfigParser<MapGuid>& parser();

    Guid guid() const { return guid_; }
    /// In lower case.
    const std::string& asString() const { return asString_; }

    bool operator==(const MapGuid&) const = default;
    std::int32_t GetHashCode() const { return combineHash(hashOf(guid_), asString_.empty() ? 0 : hashOf(asString_)); }
    std::string ToString() const { return format("MapGuid(guid: {0}, asString_: {1})", guid_, asString_); }

private:
    Guid guid_;
    std::string asString_;
};

} // namespace game
