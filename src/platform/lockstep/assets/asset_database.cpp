/*
 * Stores assets by guid, gives them ids and keeps track of which installed database answers
 * lookups. Assets are added first; the first `install` sorts and numbers them, publishes the table
 * and only then runs the hooks. Readers reach the newest table through one atomic pointer, while
 * changes to the list behind it take a lock.
 */
#include "platform/lockstep/assets/asset_database.h"

#include <algorithm>
#include <atomic>
#include <mutex>

#include "core/log_hook.h"
#include "core/text/format.h"
#include "platform/lockstep/base.h"

namespace lockstep {
namespace {

class InstalledDatabases {
public:
    static InstalledDatabases& instance() {
        // Never freed, so databases destroyed during program exit can still deregister.
        static auto* installed = new InstalledDatabases;
        return *installed;
    }

    void set(const assetLookup::Installed& table, bool installed) {
        const std::lock_guard lock(mutex_);
        // Erasing first keeps each table listed once. With A and B installed, installing A again
        // gives B, A; destroying A then makes B the newest.
        std::erase(oldestFirst_, &table);
        if (installed) oldestFirst_.push_back(&table);
        assetLookup::detail::newest.store(oldestFirst_.empty() ? nullptr : oldestFirst_.back(),
                                          std::memory_order_release);
    }

private:
    std::mutex mutex_;
    std::vector<const assetLookup::Installed*> oldestFirst_;
};

} // namespace

AssetDatabase::~AssetDatabase() { InstalledDatabases::instance().set(table_, false); }

AssetObject& AssetDatabase::add(std::shared_ptr<AssetObject> asset) {
    if (numbered_) fail<InvalidOperationException>("Can't add asset '{0}' to an installed database", asset->guid);
    if (asset->guid.empty()) fail<ArgumentException>("Asset '{0}' has no guid", asset->name);
    // The key is a view into the asset's own `guid`, so changing that string would break the map.
    if (!byGuid_.emplace(asset->guid, asset.get()).second) {
        fail<ArgumentException>("Two assets have the guid '{0}'", asset->guid);
    }
    return *assets_.emplace_back(std::move(asset));
}

void AssetDatabase::install(const std::function<void(AssetObject&)>& runHook) {
    const bool first = !std::exchange(numbered_, true);
    if (first) {
        std::sort(assets_.begin(), assets_.end(), [](const auto& a, const auto& b) { return a->guid < b->guid; });
        int32_t id = 0;
        for (const auto& asset : assets_) {
            // Ids follow the sorted guids: "b" and "a", added in that order, get 2 and 1.
            asset->id = ++id;
            byId_.push_back(asset.get());
        }
        table_ = {this, byId_.data(), static_cast<int32_t>(byId_.size())};
    }
    // Published before the hooks run, so that links resolve inside them.
    InstalledDatabases::instance().set(table_, true);
    if (!first) return;
    for (const auto& asset : assets_) runHook(*asset);
}

const AssetDatabase* AssetDatabase::installed() { return assetLookup::installed(); }

const AssetDatabase& AssetDatabase::current() {
    if (const AssetDatabase* database = assetLookup::installed()) return *database;
    static const auto* empty = new AssetDatabase;
    return *empty;
}

const AssetObject* AssetDatabase::tryFind(std::string_view guid) const {
    const auto entry = byGuid_.find(guid);
    return entry == byGuid_.end() ? nullptr : entry->second;
}

const AssetObject* AssetDatabase::find(std::string_view guid) const {
    if (guid.empty()) return nullptr;
    const AssetObject* asset = tryFind(guid);
    if (!asset) logLine(LogSeverity::Error, format("No asset has the guid '{0}'", guid));
    return asset;
}

} // namespace lockstep
