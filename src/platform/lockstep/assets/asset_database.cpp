#include "platform/lockstep/assets/asset_database.h"

#include <algorithm>
#include <atomic>
#include <mutex>

#include "core/log_hook.h"
#include "core/text/format.h"
#include "platform/lockstep/base.h"

namespace lockstep {
namespace {

constinit std::atomic<const AssetDatabase*> newestInstalled = nullptr;

class InstalledDatabases {
public:
    static InstalledDatabases& instance() {
        static auto* installed = new InstalledDatabases;
        return *installed;
    }

    void set(const AssetDatabase* database, bool installed) {
        const std::lock_guard lock(mutex_);
        std::erase(oldestFirst_, database);
        if (installed) oldestFirst_.push_back(database);
        newestInstalled = oldestFirst_.empty() ? nullptr : oldestFirst_.back();
    }

private:
    std::mutex mutex_;
    std::vector<const AssetDatabase*> oldestFirst_;
};

} // namespace

AssetDatabase::~AssetDatabase() { InstalledDatabases::instance().set(this, false); }

AssetObject& AssetDatabase::add(std::shared_ptr<AssetObject> asset) {
    if (numbered_) fail<InvalidOperationException>("Can't add asset '{0}' to an installed database", asset->guid);
    if (asset->guid.empty()) fail<ArgumentException>("Asset '{0}' has no guid", asset->name);
    if (!byGuid_.emplace(asset->guid, asset.get()).second) {
        fail<ArgumentException>("Two assets have the guid '{0}'", asset->guid);
    }
    return *assets_.emplace_back(std::move(asset));
}

void AssetDatabase::install(const std::function<void(AssetObject&)>& runHook) {
    InstalledDatabases::instance().set(this, true);
    if (std::exchange(numbered_, true)) return;
    std::sort(assets_.begin(), assets_.end(), [](const auto& a, const auto& b) { return a->guid < b->guid; });
    int32_t id = 0;
    for (const auto& asset : assets_) asset->id = ++id;
    for (const auto& asset : assets_) runHook(*asset);
}

const AssetDatabase* AssetDatabase::installed() { return newestInstalled.load(std::memory_order_acquire); }

const AssetDatabase& AssetDatabase::current() {
    if (const AssetDatabase* database = newestInstalled.load(std::memory_order_acquire)) return *database;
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
