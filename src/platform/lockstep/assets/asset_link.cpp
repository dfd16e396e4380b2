/*
 * Serves the templates in the header: guid lookups go to the current database, and failed ones
 * become exceptions.
 */
#include "platform/lockstep/assets/asset_link.h"

#include "platform/lockstep/assets/asset_database.h"

namespace lockstep::assetLookup {

const AssetObject* byGuid(std::string_view guid) { return AssetDatabase::current().find(guid); }

void failWrongClass(const AssetObject& asset, const std::type_info& wanted) {
    // `typeid` on the reference names the asset's actual class, not `AssetObject`.
    fail<InvalidCastException>("Asset '{0}' is a {1}, not a {2}", asset.guid, typeName(typeid(asset)),
                               typeName(wanted));
}

void failMissing(std::string_view key, const std::type_info& wanted) {
    fail<NullReferenceException>("There is no {0} '{1}'", typeName(wanted), key);
}

} // namespace lockstep::assetLookup
