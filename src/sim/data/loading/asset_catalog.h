#pragma once

#include <map>

#include "core/fields/asset_files.h"
#include "core/fields/field_ref.h"
#include "platform/lockstep/assets/asset_database.h"
#include "sim/values/links.h"

namespace detrix {

/// Builds the simulation's asset database from files and from code; assets/db/README.md describes the files.
/// Add everything, then `install`. The assets live as long as the catalog.
///
/// An asset's name is its path below the folder (`weapons/pistol`). Any last part of it (`pistol`) finds the asset
/// too, as long as it is the only one of the wanted class.
class AssetCatalog {
public:
    struct Entry {
        std::shared_ptr<AssetObject> asset;
        /// The whole file, with the client's fields; null for an asset made by code.
        AssetNode source;
    };

    /// Reads every file below `folder`, except those whose own name starts with "_". They may link each other and
    /// what was added before. Throws `AssetException`, after which the catalog is of no use.
    void addFolder(AssetFiles& files, std::string_view folder = "db");
    /// The same for a map from names to what their files would hold.
    void addAll(const AssetNode& assetsByName);
    void addYaml(std::string_view assetsByName) { addAll(AssetNode::parse(assetsByName)); }

    /// An asset without a guid gets the one that stands for its name.
    void add(std::string name, std::shared_ptr<AssetObject> asset, AssetNode source = {});

    template <class Asset>
    Asset& create(std::string name) {
        auto asset = std::make_shared<Asset>();
        add(std::move(name), asset);
        return *asset;
    }

    /// By name or guid; throws `KeyNotFoundException` unless exactly one fits. Change the asset only before `install`.
    template <class Asset>
    Asset& get(std::string_view name) const {
        return static_cast<Asset&>(onlyMatch(name, isA<Asset>, typeid(Asset)));
    }

    template <class Asset>
    bool contains(std::string_view name) const {
        return !matches(name, isA<Asset>).empty();
    }

    /// Every asset of the class, by name.
    template <class Asset>
    std::vector<const Asset*> all() const {
        std::vector<const Asset*> found;
        for (const auto& [name, entry] : entries_) {
            if (const Asset* asset = assetCast<Asset>(entry.asset.get())) found.push_back(asset);
        }
        return found;
    }

    /// Numbers the assets by guid and makes links and references resolve here until the catalog dies.
    /// An asset that refuses its own data is reported by an `AssetException` with its file.
    void install();

    /// By name.
    const std::map<std::string, Entry, std::less<>>& entries() const { return entries_; }
    const AssetDatabase& database() const { return database_; }
    /// For reading anything that holds links, with sim/data/loading/asset_codecs.h.
    FieldContext context() const { return FieldContext::of(*this); }

private:
    using ClassTest = bool (*)(const AssetObject&);
    using Sources = std::vector<std::pair<std::string, AssetNode>>;

    template <class Asset>
    static bool isA(const AssetObject& asset) {
        return assetCast<Asset>(&asset) != nullptr;
    }

    void addSources(const Sources& sources);
    std::vector<AssetObject*> matches(std::string_view name, ClassTest isOfClass) const;
    AssetObject& onlyMatch(std::string_view name, ClassTest isOfClass, const std::type_info& wanted) const;
    std::string originOf(const AssetObject& asset) const;

    std::map<std::string, Entry, std::less<>> entries_;
    AssetDatabase database_;
};

} // namespace detrix
