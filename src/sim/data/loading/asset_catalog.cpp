/*
 * Builds assets from parsed sources, keeps them by name and guid, and finds them again by full
 * name, partial path or guid. Folder files and in-memory nodes take the same route: types are
 * registered, empty objects are created and entered, and then their fields are read with links to
 * one another. Installing comes after that, as it runs each asset's loaded hook on the filled
 * fields. An asset's name is also its key here, so it must not change once added, or its origin
 * can no longer be looked up for error messages.
 */
#include "sim/data/loading/asset_catalog.h"

#include "core/fields/type_registry.h"
#include "sim/data/loading/asset_types.h"
#include "sim/values/qguid.h"

namespace detrix {
namespace {

// Matches whole path segments: easy fits bots/easy but not bots/uneasy.
bool isLastPartOf(std::string_view part, std::string_view path) {
    return path.ends_with(part) && (path.size() == part.size() || path[path.size() - part.size() - 1] == '/');
}

std::shared_ptr<AssetObject> createEmpty(const AssetNode& source) {
    std::shared_ptr asset = createRegistered<AssetObject>(TypeRegistry::get(typeid(AssetObject), source.at("type")));
    const AssetNode* guid = source.find("guid");
    // The guid stays empty here, which tells add to derive one from the name.
    if (!guid || guid->isNull()) return asset;
    // Inventories and results key assets by the parsed guid's text, which must therefore be this very text.
    QGuid parsed;
    if (!QGuid::tryParseAllocating(guid->scalar(), parsed) || parsed.asString() != guid->scalar())
        guid->failExpected("a guid of 8-4-4-4-12 lower-case hexadecimal digits");
    asset->guid = guid->scalar();
    return asset;
}

} // namespace

void AssetCatalog::addFolder(AssetFiles& files, std::string_view folder) {
    Sources sources;
    for (const std::string& path : files.list(folder)) {
        // Tests the file's own name, so an underscore at the start of a folder name does not skip
        // its files.
        if (path[path.rfind('/') + 1] == '_') continue;
        // With the folder data, the file data/bots/easy.json is named bots/easy.
        sources.emplace_back(path.substr(0, path.rfind('.')).substr(folder.size() + 1), files.load(path));
    }
    addSources(sources);
}

void AssetCatalog::addAll(const AssetNode& assetsByName) {
    Sources sources;
    for (const AssetEntry& entry : assetsByName.entries()) sources.emplace_back(entry.name(), entry.value);
    addSources(sources);
}

void AssetCatalog::addSources(const Sources& sources) {
    registerAssetTypes();
    // All must exist before any is read, since links run in every direction.
    for (const auto& [name, source] : sources) add(name, createEmpty(source), source);
    const FieldContext links = context();
    for (const auto& [name, source] : sources) {
        const AssetNode* settings = source.find("Settings");
        // Without settings an empty node is read in their place, so the reader still runs.
        dynamicFieldRef(*entries_.at(name).asset).read(settings ? *settings : source.withEntries({}), links);
    }
}

void AssetCatalog::add(std::string name, std::shared_ptr<AssetObject> asset, AssetNode source) {
    // Taken before the source is moved away. Both duplicate checks run before either container
    // changes, so a rejected asset is not entered.
    const std::string origin = source.isNull() ? name : source.file();
    if (entries_.contains(name)) fail<AssetException>("{0}: there is already an asset named '{1}'", origin, name);
    asset->name = name;
    if (asset->guid.empty()) asset->guid = QGuid::fromName(name).asString();
    if (const AssetObject* other = database_.tryFind(asset->guid))
        fail<AssetException>("{0}: has the same guid as {1}", origin, originOf(*other));
    database_.add(asset);
    entries_.emplace(std::move(name), Entry{std::move(asset), std::move(source)});
}

void AssetCatalog::install() {
    database_.install([this](AssetObject& asset) {
        try {
            asset.loaded();
        } catch (const Exception& error) {
            // Puts the asset's origin in front of the message and keeps the first exception as the
            // cause.
            throw AssetException(format("{0}: {1}", originOf(asset), error.message()), std::current_exception());
        }
    });
}

std::vector<AssetObject*> AssetCatalog::matches(std::string_view name, ClassTest isOfClass) const {
    std::vector<AssetObject*> found;
    for (const auto& [path, entry] : entries_) {
        if ((!isLastPartOf(name, path) && entry.asset->guid != name) || !isOfClass(*entry.asset)) continue;
        // A full name beats partial ones: with easy and bots/easy both present, easy finds just
        // the former. The class was tested first, so a full name of another class does not hide a
        // match.
        if (path == name) return {entry.asset.get()};
        found.push_back(entry.asset.get());
    }
    return found;
}

AssetObject& AssetCatalog::onlyMatch(std::string_view name, ClassTest isOfClass, const std::type_info& wanted) const {
    const std::vector<AssetObject*> found = matches(name, isOfClass);
    if (found.size() == 1) return *found.front();
    if (!found.empty())
        fail<KeyNotFoundException>("'{0}' could be '{1}' or '{2}'", name, found[0]->name, found[1]->name);
    // Searches again without the class filter, to tell an unknown name from an asset of the wrong
    // class.
    const std::vector<AssetObject*> others = matches(name, isA<AssetObject>);
    if (others.empty()) fail<KeyNotFoundException>("there is no {0} named '{1}'", shortTypeName(wanted), name);
    const AssetObject& other = *others.front();
    fail<KeyNotFoundException>("'{0}' is a {1}, not a {2}", other.name, shortTypeName(typeid(other)),
                               shortTypeName(wanted));
}

std::string AssetCatalog::originOf(const AssetObject& asset) const {
    const AssetNode& source = entries_.at(asset.name).source;
    return source.isNull() ? asset.name : source.file();
}

} // namespace detrix
