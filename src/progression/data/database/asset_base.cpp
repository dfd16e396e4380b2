/*
 * Guards access to the wrapped simulation asset, and checks or creates its guid text.
 */
#include "progression/data/database/asset_base.h"

#include "core/values/guid.h"
#include "platform/engine/system/debug.h"

namespace game {

const lockstep::AssetObject& AssetBase::AssetObject() const {
    if (!object_) fail<NullReferenceException>("{0} wraps no asset", *this);
    return *object_;
}

bool AssetBase::onValidateGuid(const AssetBase& asset) {
    const std::string& text = asset.AssetObject().guid;
    if (Guid::parse(text)) return true;
    Debug::logError(format("GUID should be a proper GUID!\n\nIt is currently a random string '{0}' on {1}!\n\n"
                           "This will break in runtime!",
                           text, asset),
                    asset.id());
    return false;
}

// Needs `object_` to be set, which `Reset` sees to first. Only an empty text is replaced; a
// malformed one stays as it is.
void AssetBase::ensureGuid() {
    if (object_->guid.empty()) object_->guid = Guid::NewGuid().ToString();
}

} // namespace game
