/*
 * Gives asset files by path with their extends links resolved, from texts in memory or from a
 * folder. load parses a file and hands it to resolveExtends, which descends to resolveMap; that
 * calls follow for each link, and so load again. Results stay in loaded_ under normalised paths
 * until forgetLoaded, so a file is resolved once however many others extend it. loading_ holds the
 * chain of files now being resolved, outermost first, and lets follow notice a cycle.
 */
#include "core/fields/asset_files.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "core/text/format.h"

namespace qel::lib {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view extension = ".yaml";

// The key form for texts_ and loaded_: units/../guns/./laser becomes guns/laser.yaml. Two
// spellings of one path must meet here, or a file would be loaded twice.
std::string normalised(std::string_view path) {
    auto result = fs::path(path).lexically_normal().generic_string();
    if (!result.ends_with(extension)) result += extension;
    return result;
}

// In units/tank.yaml, ./hull gives units/hull.yaml, while hull gives hull.yaml below the root.
std::string linkedPath(const AssetNode& link) {
    const auto& path = link.scalar();
    if (!path.starts_with("./") && !path.starts_with("../")) return normalised(path);
    return normalised((fs::path(link.file()).parent_path() / path).generic_string());
}

bool leavesRoot(const std::string& path) { return path.starts_with('/') || path.starts_with("../"); }

bool usesExtends(const AssetNode& node) {
    if (node.isList()) return std::ranges::any_of(node.items(), usesExtends);
    return node.isMap() &&
           (node.find("extends") || std::ranges::any_of(node.entries(), usesExtends, &AssetEntry::value));
}

} // namespace

AssetFiles::AssetFiles(std::string rootFolder) : rootFolder_(std::move(rootFolder)) {}

void AssetFiles::add(std::string_view path, std::string yaml) { texts_[normalised(path)] = std::move(yaml); }

bool AssetFiles::exists(std::string_view path) const {
    const auto name = normalised(path);
    if (texts_.contains(name)) return true;
    std::error_code ignored;
    return !rootFolder_.empty() && !leavesRoot(name) && fs::is_regular_file(fs::path(rootFolder_) / name, ignored);
}

std::vector<std::string> AssetFiles::list(std::string_view folder) const {
    // The trailing slash keeps units from matching unitsOld/a.yaml; an empty folder gives an empty
    // prefix, which matches every path.
    const auto prefix = (fs::path(folder) / "").generic_string();
    std::set<std::string> paths;
    for (const auto& [path, text] : texts_) {
        if (path.starts_with(prefix)) paths.insert(path);
    }
    if (const auto start = fs::path(rootFolder_) / folder; !rootFolder_.empty() && fs::is_directory(start)) {
        for (const auto& file : fs::recursive_directory_iterator(start)) {
            if (!file.is_regular_file() || file.path().extension() != extension) continue;
            paths.insert(normalised((folder / file.path().lexically_relative(start)).generic_string()));
        }
    }
    return {paths.begin(), paths.end()};
}

std::string AssetFiles::readText(const std::string& path) const {
    if (const auto given = texts_.find(path); given != texts_.end()) return given->second;
    if (!exists(path)) throw AssetException(format("{0}: no such file", path));
    std::ifstream file(fs::path(rootFolder_) / path, std::ios::binary);
    if (!file) throw AssetException(format("{0}: cannot be opened", path));
    std::ostringstream text;
    text << file.rdbuf();
    return std::move(text).str();
}

const AssetNode& AssetFiles::load(std::string_view path) {
    const auto name = normalised(path);
    if (const auto known = loaded_.find(name); known != loaded_.end()) return known->second;
    const auto written = AssetNode::parse(readText(name), name);
    // Parsing comes first, so a text that cannot be parsed leaves nothing on loading_; past this
    // point both exits must pop.
    loading_.push_back(name);
    try {
        // Entries of a std::map do not move, so references given earlier survive the nested loads
        // that add to it.
        const auto& resolved = loaded_.emplace(name, resolveExtends(written)).first->second;
        loading_.pop_back();
        return resolved;
    } catch (...) {
        loading_.pop_back();
        throw;
    }
}

void AssetFiles::forgetLoaded() {
    if (loading_.empty()) loaded_.clear();
}

const AssetNode& AssetFiles::follow(const AssetNode& link) {
    const auto path = linkedPath(link);
    if (auto step = std::ranges::find(loading_, path); step != loading_.end()) {
        std::string cycle;
        // With a.yaml and b.yaml loading and b linking back to a, the message reads a.yaml ->
        // b.yaml -> a.yaml. Files loaded before the start of the cycle are left out.
        for (; step != loading_.end(); ++step) cycle += *step + " -> ";
        link.fail(format("a cycle: {0}{1}", cycle, path));
    }
    if (!loaded_.contains(path) && !exists(path)) link.fail(format("no such file '{0}'", path));
    return load(path);
}

AssetNode AssetFiles::resolveExtends(const AssetNode& node) {
    if (!usesExtends(node)) return node;
    if (node.isMap()) return resolveMap(node);
    std::vector<AssetNode> items;
    for (const auto& item : node.items()) items.push_back(resolveExtends(item));
    return node.withItems(std::move(items));
}

AssetNode AssetFiles::resolveMap(const AssetNode& map) {
    std::vector<AssetEntry> entries;
    for (const auto& entry : map.entries()) {
        if (entry.name() != "extends") entries.push_back({entry.key, resolveExtends(entry.value)});
    }
    const auto own = map.withEntries(std::move(entries));
    const auto* links = map.find("extends");
    if (!links) return own;
    // Later links win over earlier ones, and the map's own entries over them all. With hp: 1 and
    // armor: 2 in the first file, hp: 3 in the second and armor: 5 here, the result is hp: 3 and
    // armor: 5. An empty map laid over a scalar would replace it, hence the test for own entries
    // below.
    AssetNode base;
    for (const auto& link : links->isList() ? links->items() : std::span(links, 1)) {
        base = base.overriddenBy(follow(link));
    }
    // What a file includes without overrides need not be a map.
    return own.entries().empty() ? base : base.overriddenBy(own);
}

} // namespace qel::lib
