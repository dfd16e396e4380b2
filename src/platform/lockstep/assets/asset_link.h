#pragma once

#include <atomic>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <utility>

#include "platform/lockstep/assets/asset_object.h"
#include "platform/lockstep/base.h"

namespace lockstep {

/// `asset` as an `Asset`; null if it is null or of another class.
template <class Asset>
const Asset* assetCast(const AssetObject* asset) {
    if (asset && typeid(*asset) == typeid(Asset)) return static_cast<const Asset*>(asset);
    // Nothing derives from a final class, and the search of the hierarchy would compare the names of classes.
    if constexpr (std::is_final_v<Asset>) {
        return nullptr;
    } else {
        return dynamic_cast<const Asset*>(asset);
    }
}

class AssetDatabase;

namespace assetLookup {

/// What a lookup by id reads of the installed database: its assets in the order of their ids.
struct Installed {
    const AssetDatabase* database = nullptr;
    const AssetObject* const* byId = nullptr;
    int32_t count = 0;
};

namespace detail {
/// That of the newest installed database, or null. Only `AssetDatabase` sets it.
inline constinit std::atomic<const Installed*> newest = nullptr;
} // namespace detail

/// The installed database, or null.
inline const AssetDatabase* installed() {
    const Installed* table = detail::newest.load(std::memory_order_acquire);
    return table ? table->database : nullptr;
}

/// Null for 0 and any other id that names nothing in the installed database. Inline, since a step asks often.
inline const AssetObject* byId(int32_t id) {
    const Installed* table = detail::newest.load(std::memory_order_acquire);
    return table && id > 0 && id <= table->count ? table->byId[id - 1] : nullptr;
}

const AssetObject* byGuid(std::string_view guid);
[[noreturn]] void failWrongClass(const AssetObject& asset, const std::type_info& wanted);
[[noreturn]] void failMissing(std::string_view key, const std::type_info& wanted);
} // namespace assetLookup

/// How one asset names another: by guid, looked up in the installed database on every use, unless the loader has
/// already found it there. `Asset` may be incomplete until then.
template <class Asset>
struct AssetLink {
    /// Empty for no asset. It does not change once the link is resolved.
    std::string guid;

    AssetLink() = default;
    AssetLink(std::string guid) : guid(std::move(guid)) {}
    AssetLink(const char* guid) : guid(guid ? guid : "") {}
    AssetLink(const Asset* asset) : guid(asset ? asset->guid : std::string()) {}

    bool isEmpty() const { return guid.empty(); }

    /// Remembers that `asset`, whose guid this is, is what the guid names in `database`, so that `instance` need not
    /// search while that database is installed. Loaders call it, since a step must not hash names.
    void resolve(const AssetDatabase& database, const Asset& asset) {
        resolvedIn_ = &database;
        resolved_ = &asset;
    }

    /// Null for an empty guid, and for an unknown one, which is logged. Throws for an asset of another class.
    const Asset* instance() const {
        if (resolved_ && resolvedIn_ == assetLookup::installed()) return resolved_;
        if (guid.empty()) return nullptr;
        const AssetObject* found = assetLookup::byGuid(guid);
        const Asset* asset = assetCast<Asset>(found);
        if (found && !asset) assetLookup::failWrongClass(*found, typeid(Asset));
        return asset;
    }

    /// Throws `NullReferenceException` where there is no asset.
    const Asset& operator*() const {
        const Asset* asset = instance();
        if (!asset) assetLookup::failMissing(guid, typeid(Asset));
        return *asset;
    }
    const Asset* operator->() const { return &**this; }

    bool operator==(const AssetLink& other) const { return guid == other.guid; }
    std::string ToString() const { return guid; }
    int32_t GetHashCode() const { return hashOf(guid); }

private:
    const AssetDatabase* resolvedIn_ = nullptr;
    const Asset* resolved_ = nullptr;
};

/// How a frame names an asset: by id, looked up in the installed database on every use.
template <class Asset>
struct AssetRef {
    /// 0 for no asset.
    int32_t id = 0;

    constexpr AssetRef() = default;
    AssetRef(const Asset* asset) : id(asset ? asset->id : 0) {}
    AssetRef(const AssetLink<Asset>& link) : AssetRef(link.instance()) {}

    static constexpr AssetRef fromId(int32_t id) {
        AssetRef reference;
        reference.id = id;
        return reference;
    }

    constexpr bool isEmpty() const { return id == 0; }

    /// Null unless the id names an asset of this class.
    const Asset* asset() const { return id == 0 ? nullptr : assetCast<Asset>(assetLookup::byId(id)); }

    /// Throws `NullReferenceException` where there is no asset.
    const Asset& operator*() const {
        const Asset* found = asset();
        if (!found) assetLookup::failMissing(ToString(), typeid(Asset));
        return *found;
    }
    const Asset* operator->() const { return &**this; }

    bool operator==(const AssetRef&) const = default;
    std::string ToString() const { return std::to_string(id); }
    constexpr int32_t GetHashCode() const { return id; }
};

} // namespace lockstep
