#pragma once

#include "core/collections/immutable_dictionary.h"
#include "core/data/forward.h"
#include "online/base.h"
#include "toolkit/prefs/pref_backend.h"

namespace online {

/// The player's preferences as the server holds them, received at login.
struct ServerStoredData {
    ImmutableDictionary<std::string, std::string> stringMap;
    ImmutableDictionary<std::string, std::int32_t> intMap;
    ImmutableDictionary<std::string, float> floatMap;
    QEL_RECORD(ServerStoredData, stringMap, intMap, floatMap)

    /// {"s": texts, "i": integers, "f": numbers}, each an object keyed by the preference names.
    static const ConfigParser<ServerStoredData>& parser();

    /// Texts, then integers, then numbers; names that only the backend holds are left alone.
    void writeTo(IPrefValueBackend& backend) const;
};

} // namespace online
