/*
 * Keeps one table of asset wrappers for the whole process and answers lookups by path, guid and
 * index. `Init` reads the files into wrappers, lets handlers edit the list, rejects bad and shared
 * guids, numbers the rest, installs a changed set as the simulation's database and then calls
 * `Loaded`. A forced `Init` repeats all of this but the reading. Path lookups therefore see each
 * wrapper made from the files, while guid and index lookups see just those that passed the checks.
 */
#include "progression/data/database/kestrum_db.h"

#include <algorithm>
#include <chrono>
#include <map>

#include "core/time/time_span.h"
#include "platform/engine/content/resources.h"
#include "platform/engine/loop/frame_loop.h"
#include "platform/engine/system/debug.h"
#include "progression/data/assets/map_asset.h"
#include "progression/data/database/wrapper_factory.h"
#include "reactive/futures/future.h"
#include "reactive/log/log.h"
#include "sim/maps/game_content.h"
#include "toolkit/async/timed_futures.h"

namespace game {
namespace {

using Assets = std::vector<Handle<AssetBase>>;
using AssetsByText = std::map<std::string, Handle<AssetBase>, std::less<>>;
using Clock = std::chrono::steady_clock;

struct State {
    std::unique_ptr<GameContent> content;
    /// Stands in for the content's own database once `OnAssetLoad` has changed the set of assets.
    std::unique_ptr<AssetDatabase> editedDatabase;
    // `byPath` is filled by `loadFiles` alone and survives a forced `Init`, which rebuilds
    // `byGuid`.
    AssetsByText byPath, byGuid;
    // In guid order after `Init`, until `RemapDatabase` puts another order in its place.
    Assets byIndex;
};

State& state();

void forget() {
    // Goes first on purpose: the assignment below replaces the members in their order, so
    // `content` would otherwise be destroyed before the database that stands in for it.
    state().editedDatabase.reset();
    state() = {};
}

State& state() {
    // Never deleted, so no static destructor tears it down at exit. The first call also hooks the
    // engine reset, which empties the state and drops the load handlers.
    static auto& instance = []() -> State& {
        FrameLoop::onReset().add([] {
            forget();
            KestrumDB::OnAssetLoad().clear();
        });
        return *new State;
    }();
    return instance;
}

Handle<AssetBase> lookUp(const AssetsByText& assets, std::string_view key) {
    const auto found = assets.find(key);
    return found == assets.end() ? nullptr : found->second;
}

const std::string& guidOf(const Handle<AssetBase>& asset) { return asset->AssetObject().guid; }

bool isBaked(std::string_view name) { return name.starts_with("maps/"); }

void loadFiles() {
    state().content = std::make_unique<GameContent>(Resources::files());
    const AssetCatalog& catalog = state().content->catalog();
    Resources::fieldContext().add(catalog);

    // All must exist before any is read, since they name each other.
    std::vector<std::pair<Handle<AssetBase>, AssetNode>> unread;
    for (const auto& [name, entry] : catalog.entries()) {
        const auto wrapper = createWrapper(entry.asset);
        // `weapons/pistol` becomes `pistol`. Without a slash `rfind` gives `npos`, and adding 1
        // wraps to 0, which keeps the whole name.
        wrapper->setName(name.substr(name.rfind('/') + 1));
        // `weapons/pistol` is stored as `db/weapons/pistol`, while `maps/foundry` keeps its name.
        state().byPath[isBaked(name) ? name : "db/" + name] = wrapper;
        if (!isBaked(name)) unread.emplace_back(wrapper, entry.source);
    }
    for (const auto& [wrapper, source] : unread) {
        // These keys are the simulation's part of the file; the rest are the wrapper's own fields.
        const auto presentation = source.without("type").without("guid").without("Settings");
        wrapperFields(*wrapper).read(presentation, Resources::fieldContext());
    }
    for (const BakedMap& map : state().content->maps()) {
        // Baked wrappers were left out of `unread`, so they get their values from the bake here.
        lookUp(state().byPath, map.map->name).as<MapAsset>()->describe(map);
        lookUp(state().byPath, map.extras->name).as<MapExtraDataAsset>()->mapName = map.title;
    }
}

void destroyWrappers() {
    // Covers the wrappers made from files; an asset that a handler added is not destroyed here.
    for (const auto& [path, wrapper] : state().byPath) destroyImmediate(wrapper);
    forget();
}

void dropInvalidGuids(Assets& assets) {
    std::erase_if(assets, [](const auto& asset) {
        const std::string& guid = guidOf(asset);
        // Any non-empty ASCII text passes, GUID or not. Taking the byte as unsigned matters: where
        // `char` is signed, bytes above 0x7F would be negative and slip through.
        if (!guid.empty() && std::ranges::all_of(guid, [](unsigned char c) { return c <= 0x7F; })) return false;
        Debug::logError(
            format("Asset '{0}' does not have a valid guid '{1}'. Asset guids have to be a non-zero length "
                   "string which only contains ASCII characters. Asset '{0}' will not be loaded.",
                   asset->name(), guid));
        return true;
    });
}

/// Ordered by guid, without the assets that share one.
AssetsByText indexByGuid(const Assets& assets) {
    std::map<std::string, Assets> groups;
    for (const auto& asset : assets) groups[guidOf(asset)].push_back(asset);
    AssetsByText index;
    for (const auto& [guid, group] : groups) {
        // When two assets share a guid, neither is indexed. Adding the same asset twice also makes
        // a group of two.
        if (group.size() == 1) {
            index[guid] = group.front();
            continue;
        }
        std::string names;
        for (const auto& asset : group) names += (names.empty() ? "" : "', '") + asset->name();
        Debug::logError(
            format("Assets '{0}' share the same guid '{1}', this is not allowed. "
                   "Assets '{0}' will not be loaded.",
                   names, guid));
    }
    return index;
}

/// True when the assets are exactly those of the files.
bool buildIndexes() {
    Assets fromFiles;
    for (const auto& [path, wrapper] : state().byPath) fromFiles.push_back(wrapper);
    // Handlers edit this copy, so `fromFiles` stays as the measure for the comparison at the end.
    Assets assets = fromFiles;
    KestrumDB::OnAssetLoad().emit(assets);
    dropInvalidGuids(assets);
    state().byGuid = indexByGuid(assets);
    state().byIndex = {nullptr};
    for (const auto& [guid, asset] : state().byGuid) state().byIndex.push_back(asset);
    // Order counts, so a handler that merely rearranges the assets also gives false.
    return assets == fromFiles;
}

void installEditedDatabase() {
    // Without this line the old database would still be alive while its successor is built.
    state().editedDatabase.reset();
    state().editedDatabase = std::make_unique<AssetDatabase>();
    // Follows the same guid order as `byIndex`, so the first one added is element 1 there.
    for (const auto& [guid, asset] : state().byGuid) state().editedDatabase->add(asset->sharedAssetObject());
    state().editedDatabase->install();
}

void tellAll(void (AssetBase::*hook)()) {
    // Walks a copy, because a hook that calls `Init` or `RemapDatabase` would replace `byIndex`
    // during the loop.
    for (const auto& asset : Assets(state().byIndex)) {
        if (asset) Debug::guarded([&] { ((*asset).*hook)(); }, asset);
    }
}

TimeSpan spanOf(Clock::duration elapsed) {
    return TimeSpan::fromSeconds(std::chrono::duration<double>(elapsed).count());
}

std::string notFound(std::string_view guid, ObjectKind kind) {
    return format("Can't find asset of type {0} with guid '{1}'!", *kind.type, guid);
}

} // namespace

void KestrumDB::Init(bool force) {
    if (state().content && !force) return;
    Debug::log("Detrix Asset Database Started.");
    const auto started = Clock::now();
    try {
        if (!state().content) loadFiles();
    } catch (...) {
        // A failed read leaves the tables half filled. Emptying them also resets `content`, so the
        // next `Init` reads the files again instead of returning early.
        destroyWrappers();
        throw;
    }
    const auto load = Clock::now() - started;

    const bool asInFiles = buildIndexes();
    const auto handOverStarted = Clock::now();
    // Once an edited database is installed it has to be replaced on each later load, even if the
    // assets match the files again, or the earlier edit would stay in force.
    if (!asInFiles || state().editedDatabase) installEditedDatabase();
    const auto handOver = Clock::now() - handOverStarted;
    tellAll(&AssetBase::Loaded);

    const auto total = Clock::now() - started;
    // `rest` is the indexing and the `Loaded` hooks: a total of 100 ms with load 70 and init 10
    // leaves 20.
    Debug::log(format("Detrix Asset Database Loaded. Total={0}, load={1}, init={2}, rest={3}", spanOf(total),
                      spanOf(load), spanOf(handOver), spanOf(total - handOver - load)));
}

Future<Unit> KestrumDB::InitAsync(bool force) {
    if (state().content && !force) return Future<>::successful(Unit());
    return Futures::delayFrames(1, Unit()).map([force](Unit) {
        // Checks again a frame later, so a load made in between is not repeated unless forced.
        Init(force);
        return Unit();
    });
}

void KestrumDB::Dispose() {
    // Hooks run first, while the wrappers and the lookups still exist.
    tellAll(&AssetBase::Disposed);
    destroyWrappers();
    Debug::log("Detrix Asset Database Disposed");
}

Signal<Assets&>& KestrumDB::OnAssetLoad() {
    // Lives apart from `State`, so handlers stay subscribed after `Dispose`.
    static auto& signal = *new Signal<Assets&>;
    return signal;
}

void KestrumDB::RemapDatabase(std::span<const AssetObject* const> objects) {
    Assets remapped;
    for (const AssetObject* object : objects) {
        const auto asset = object ? FindAsset(object->guid) : nullptr;
        if (object && !asset) fail<KeyNotFoundException>("No asset has the guid '{0}'", object->guid);
        // A null in front is expected, as element 0 is empty. Later ones are logged but keep their
        // slot, so the indices after them do not shift.
        if (!object && !remapped.empty()) {
            Debug::logError(
                format("KestrumDB.RemapDatabase - failed to resolve asset with index {0}", remapped.size()));
        }
        remapped.push_back(asset);
    }
    // Replaced only at the end, so a throw above leaves the old order intact.
    state().byIndex = std::move(remapped);
}

const GameContent& KestrumDB::content() {
    Init();
    return *state().content;
}

const Assets& KestrumDB::All() { return state().byIndex; }

Handle<AssetBase> KestrumDB::FindAsset(std::int32_t id) {
    return id >= 0 && id < std::ssize(All()) ? All()[id] : nullptr;
}

Handle<AssetBase> KestrumDB::FindAsset(std::string_view guid) { return lookUp(state().byGuid, guid); }

Handle<AssetBase> KestrumDB::findByPath(std::string_view path) {
    Init();
    return lookUp(state().byPath, path);
}

Either<std::string, ObjectId> KestrumDB2::findAsset(std::string_view guid, ObjectKind kind, bool reloadDbOnNotFound) {
    using Result = Either<std::string, ObjectId>;
    if (guid.empty()) return Result::Left("Can't find asset with null or empty guid!");
    if (const auto asset = KestrumDB::FindAsset(guid)) {
        if (kind.matches(*asset)) return Result::Right(asset);
        return Result::Left(
            format("Found asset with guid '{0}', but it was {1} instead of {2}!", guid, asset, *kind.type));
    }
    if (!reloadDbOnNotFound) return Result::Left(notFound(guid, kind));
    // Rebuilds the indexes, or reads the files if nothing was loaded yet. The retry passes false,
    // so there is one reload at most.
    KestrumDB::Init(true);
    return findAsset(guid, kind, false);
}

ObjectId KestrumDB2::findAssetOrLog(std::string_view guid, ObjectKind kind, bool reloadDbOnNotFound) {
    const auto found = findAsset(guid, kind, reloadDbOnNotFound);
    if (found.isLeft()) vrk::Log::d().error(found.unsafeGetLeft());
    return found.getOrElse({});
}

ObjectId KestrumDB2::findAssetOrThrow(std::string_view guid, ObjectKind kind) {
    const auto asset = KestrumDB::FindAsset(guid);
    // One message serves both a missing guid and an asset of another class.
    if (!asset || !kind.matches(*asset)) throw Exception(notFound(guid, kind));
    return asset;
}

} // namespace game
