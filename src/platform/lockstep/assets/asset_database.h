#pragma once

#include <functional>
#include <memory>
#include <span>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/lockstep/assets/asset_link.h"
#include "platform/lockstep/assets/asset_object.h"

namespace lockstep {

/// Owns the assets and numbers them by guid, so that peers with the same assets agree on every id.
/// Fill it, then `install` it; from then on it is read-only and serves any number of threads.
class AssetDatabase {
public:
    AssetDatabase() = default;
    AssetDatabase(const AssetDatabase&) = delete;
    AssetDatabase& operator=(const AssetDatabase&) = delete;
    /// Hands back to the database that was installed before this one.
    ~AssetDatabase();

    /// Throws for an empty or repeated guid, and after `install`. The guid must not change afterwards.
    AssetObject& add(std::shared_ptr<AssetObject> asset);

    template <class Asset>
    Asset& create(std::string guid) {
        auto asset = std::make_shared<Asset>();
        asset->guid = std::move(guid);
        return static_cast<Asset&>(add(std::move(asset)));
    }

    /// Makes this the database in which links and references resolve. The first call also gives the ids and then runs
    /// the `loaded` hooks in their order. No match may be running.
    /// `runHook` takes over calling each hook, for a loader that reports failures in its own terms.
    void install(const std::function<void(AssetObject&)>& runHook = &AssetObject::loaded);
    /// The one installed last, or an empty one.
    static const AssetDatabase& current();
    /// The one installed last, or null.
    static const AssetDatabase* installed();

    /// Null for 0 and any other id that names nothing.
    const AssetObject* find(int32_t id) const {
        return id > 0 && static_cast<size_t>(id) <= assets_.size() ? assets_[id - 1].get() : nullptr;
    }
    /// Null for an empty guid, and for an unknown one, which is logged.
    const AssetObject* find(std::string_view guid) const;
    /// As `find`, without logging.
    const AssetObject* tryFind(std::string_view guid) const;

    /// In the order of their ids, once installed.
    std::span<const std::shared_ptr<AssetObject>> all() const { return assets_; }

private:
    std::vector<std::shared_ptr<AssetObject>> assets_;
    /// The same, for lookups by id once installed.
    std::vector<const AssetObject*> byId_;
    assetLookup::Installed table_;
    std::unordered_map<std::string_view, const AssetObject*> byGuid_;
    bool numbered_ = false;
};

} // namespace lockstep
