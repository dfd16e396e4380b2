#pragma once

#include <span>

#include "core/values/either.h"
#include "core/values/unit.h"
#include "platform/engine/loop/signal.h"
#include "platform/lockstep/assets/asset_link.h"
#include "progression/data/database/asset_base.h"

namespace detrix {
class GameContent;
}
namespace vrk {
template <class A>
class Future;
}

/// The client's assets by id and by guid: one wrapper for each asset of the simulation's database. It is empty until
/// `Init`, and again once the engine is reset. Lookups give null for what is missing or of another class.
namespace game::KestrumDB {

/// Loads `db` and bakes `maps`, unless that was done. A forced load indexes the same assets again, at the same
/// addresses. Throws `AssetException` for a broken file.
void Init(bool force = false);
/// The same in the next frame.
vrk::Future<Unit> InitAsync(bool force = false);
void Dispose();

/// Handlers may add and remove assets before a load checks and numbers them.
Signal<std::vector<Handle<AssetBase>>&>& OnAssetLoad();
/// Rebuilds `All` from the guids of `objects`; null ones stay empty.
void RemapDatabase(std::span<const AssetObject* const> objects);

/// The simulation's side of the database, with the baked maps. Loads it if need be.
const GameContent& content();

/// By id; element 0 is empty.
const std::vector<Handle<AssetBase>>& All();

Handle<AssetBase> FindAsset(std::int32_t id);
Handle<AssetBase> FindAsset(std::string_view guid);
/// By its file, such as "db/weapons/pistol" or "maps/foundry". Loads the database if need be.
Handle<AssetBase> findByPath(std::string_view path);

template <class T>
Handle<T> FindAsset(std::int32_t id) {
    return FindAsset(id).as<T>();
}
template <class T>
Handle<T> FindAsset(std::string_view guid) {
    return FindAsset(guid).as<T>();
}
template <class T>
Handle<T> FindAsset(const AssetObject* object) {
    return object ? FindAsset<T>(object->id) : nullptr;
}

/// In the order of their ids.
template <class T>
std::vector<Handle<T>> AllOf() {
    std::vector<Handle<T>> found;
    for (const auto& asset : All()) {
        if (const auto match = asset.as<T>()) found.push_back(match);
    }
    return found;
}

} // namespace game::KestrumDB

/// Lookups by guid that say what went wrong.
namespace game::KestrumDB2 {

Either<std::string, ObjectId> findAsset(std::string_view guid, ObjectKind kind, bool reloadDbOnNotFound);
ObjectId findAssetOrLog(std::string_view guid, ObjectKind kind, bool reloadDbOnNotFound);
ObjectId findAssetOrThrow(std::string_view guid, ObjectKind kind);

template <class T>
Either<std::string, Handle<T>> FindAsset(std::string_view guid, bool reloadDbOnNotFound = false) {
    return findAsset(guid, ObjectKind::of<T>(), reloadDbOnNotFound).mapRight(Handle<T>::unchecked);
}
/// Null after logging an error.
template <class T>
Handle<T> FindAssetOrLog(std::string_view guid, bool reloadDbOnNotFound = false) {
    return Handle<T>::unchecked(findAssetOrLog(guid, ObjectKind::of<T>(), reloadDbOnNotFound));
}
template <class T>
Handle<T> FindAssetOrThrow(std::string_view guid) {
    return Handle<T>::unchecked(findAssetOrThrow(guid, ObjectKind::of<T>()));
}
/// Despite its name it does not reload.
template <class T>
Handle<T> FindAssetOrThrowWithReload(std::string_view guid) {
    return FindAsset<T>(guid).rightOrThrow();
}

} // namespace game::KestrumDB2
