/*
 * Finds assets by path, loads them once and remembers them. `mount` starts a fresh `Store`,
 * applies engine.yaml and defines the scenes. `load` goes through `loadObject`, which tries what
 * is loaded, then a provider, a YAML file and the loaders by extension, and `pick` then chooses
 * the part that fits the kind asked for. Objects written inside another file take the same way
 * through `makeObject` but are not remembered. Loaders and providers live outside the store and so
 * outlast a mount or reset.
 */
#include "platform/engine/content/resources.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>

#include "core/fields/asset_files.h"
#include "core/fields/assets_folder.h"
#include "platform/engine/content/engine_settings.h"
#include "platform/engine/content/object_types.h"
#include "platform/engine/content/tree_builder.h"
#include "platform/engine/loop/frame_loop.h"
#include "platform/engine/scene/scene.h"

namespace kestrum {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view yamlExtension = ".yaml";
constexpr std::string_view settingsFile = "engine.yaml";

// `memoryFiles` is keyed by path with extension and `loaded` by path without `.yaml`. A handle in
// `loaded` may have died since, so test it before use.
struct Store {
    AssetFiles files;
    std::map<std::string, std::string, std::less<>> memoryFiles;
    std::map<std::string, Handle<Object>, std::less<>> loaded;
    FieldContext context;
};

// The reset is hooked up once, at first use, and assigns a new store in place. References into its
// contents must not be kept across a reset or a mount.
Store& store() {
    static auto& instance = []() -> Store& {
        FrameLoop::onReset().add([] { store() = Store(); });
        return *new Store;
    }();
    return instance;
}

std::map<std::string, Resources::Loader>& loaders() {
    static auto& instance = []() -> auto& {
        auto& all = *new std::map<std::string, Resources::Loader>;
        for (const char* extension : {".txt", ".json", ".csv", ".bytes"}) {
            all[extension] = [](const std::string& file) { return create<TextAsset>(Resources::readFile(file)); };
        }
        return all;
    }
    ();
    return instance;
}

std::map<std::string, Resources::Provider>& providers() {
    static auto& instance = *new std::map<std::string, Resources::Provider>;
    return instance;
}

// The added slashes let one search catch `..` at the start, middle or end: `../a` becomes
// `/../a/`. An absolute or empty path gives `//` and is refused too, while `a..b` passes.
bool staysInside(std::string_view path) {
    const auto framed = format("/{0}/", path);
    return framed.find("/../") == framed.npos && framed.find("//") == framed.npos && path.find('\0') == path.npos;
}

std::string withoutYaml(std::string_view path) {
    return std::string(path.ends_with(yamlExtension) ? path.substr(0, path.size() - yamlExtension.size()) : path);
}

std::string stemOf(const std::string& path) { return path.substr(path.rfind('/') + 1); }

bool yamlExists(const std::string& path) { return Resources::fileExists(path + std::string(yamlExtension)); }

// Only defines the scene; its file is read when the scene is built, which is why the path is
// captured by value.
void defineScene(const std::string& path) {
    SceneManager::define(path + std::string(yamlExtension), [path](Scene& scene) {
        TreeBuilder builder;
        builder.addRoots(scene, store().files.load(path));
        builder.finish();
        // The templates and assets that the scene needed are made; their files would stay parsed for as long as the
        // program runs.
        store().files.forgetLoaded();
    });
}

/// The asset class that a map names in `type`, or else the class asked for; null for a template.
const ObjectType* assetTypeOf(const AssetNode& node, ObjectKind kind) {
    // A `type` that is unknown or names a component is an error. Without one, a node or component
    // kind gives null, and the map is then built as a template.
    const auto* name = node.find("type");
    const auto* type = name ? ObjectTypes::find(name->scalar()) : ObjectTypes::find(*kind.type);
    if (type && !type->isComponent) return type;
    if (name) name->fail(format("there is no asset type '{0}'", name->scalar()));
    return nullptr;
}

/// Makes what `node` describes. `created` runs before any field is read, so that files may name each other.
Handle<Object> makeObject(const AssetNode& node, const ObjectType* type, const std::string& name,
                          const FieldContext& context, const std::function<void(Object&)>& created) {
    // Kept outside the `try` so that a failure can destroy what was made. If the object was
    // already remembered, its entry is left with a dead handle, which `loadObject` passes over, so
    // the next load tries again.
    Handle<Object> object;
    try {
        if (type) {
            object = type->create();
            object->setName(name);
            created(*object);
            // `type` chose the class and is not one of its fields.
            type->read(*object, node.isMap() ? node.without("type") : node, context);
            object->onLoaded();
        } else {
            // Templates live in a scene of their own. `fill` makes the nodes and `finish`
            // completes them, so `created` has to run in between.
            const auto root = SceneNode::createIn(SceneManager::templateScene(), name);
            object = root;
            TreeBuilder builder;
            builder.fill(*root, node);
            created(*root);
            builder.finish();
        }
    } catch (...) {
        destroyImmediate(object);
        throw;
    }
    return object;
}

// An asset answers with itself or its companion. What is not an asset must be a node, and gives
// the first component in its subtree that fits. Empty when nothing does.
ObjectId pick(Handle<Object> object, ObjectKind kind) {
    if (!object) return {};
    if (kind.matches(*object)) return object;
    if (const auto asset = object.as<Asset>()) {
        const auto companion = asset->companion();
        return companion && kind.matches(*companion) ? ObjectId(companion) : ObjectId();
    }
    for (const auto component : object.as<SceneNode>()->getComponentsInChildren<SceneComponent>(true)) {
        if (kind.matches(*component)) return component;
    }
    return {};
}

} // namespace

// Replaces the whole store, so files added in memory and assets loaded earlier are forgotten.
void Resources::mount(std::string folder) {
    store() = {AssetFiles(std::move(folder))};
    if (fileExists(settingsFile)) {
        // The scenes that the settings list are defined first, in their order; the listing of the
        // folder then meets them again.
        for (const auto& scene : applyEngineSettings(files().load(settingsFile))) defineScene("scenes/" + scene);
    }
    for (const auto& path : list("scenes")) defineScene(path);
}

std::string Resources::findAssetsFolder() { return locateAssetsFolder(); }

// A path without an extension counts as YAML. YAML is kept twice: in `memoryFiles`, where
// `fileExists` and `readFile` look, and in `files()`, which parses it. Other files need only the
// first.
void Resources::addFile(std::string_view path, std::string contents) {
    if (fs::path(path).has_extension() && !path.ends_with(yamlExtension)) {
        store().memoryFiles[std::string(path)] = std::move(contents);
        return;
    }
    const auto bare = withoutYaml(path);
    // Copied here, because the next line moves the contents away.
    store().memoryFiles[bare + std::string(yamlExtension)] = contents;
    files().add(bare, std::move(contents));
    if (bare.starts_with("scenes/")) defineScene(bare);
}

ObjectId Resources::load(std::string_view path, ObjectKind kind) {
    return pick(loadObject(withoutYaml(path), kind), kind);
}

// The kind matters only while the object is first made: a YAML asset without `type` gets the class
// of whoever asks first, and later callers get that same object. Answers null when nothing has the
// path.
Handle<Object> Resources::loadObject(const std::string& path, ObjectKind kind) {
    if (const auto known = store().loaded.find(path); known != store().loaded.end() && known->second) {
        return known->second;
    }
    // Providers go by the first folder: `tiles/grass` is offered to the one for `tiles`. If it
    // answers null, the files are tried.
    if (const auto provider = providers().find(path.substr(0, path.find('/'))); provider != providers().end()) {
        if (const auto asset = provider->second(path)) {
            remember(path, *asset);
            return asset;
        }
    }
    if (yamlExists(path)) {
        const auto node = files().load(path);
        const auto* type = path.starts_with("templates/") ? nullptr : assetTypeOf(node, kind);
        // Remembered before its fields are read, so two files that name each other find the object
        // being made instead of loading in a circle.
        return makeObject(node, type, stemOf(path), fieldContext(), [&](Object& made) { remember(path, made); });
    }
    // The map is ordered by extension, so of `a.csv` and `a.txt` the path `a` means `a.csv`.
    for (const auto& [extension, loader] : loaders()) {
        if (!fileExists(path + extension)) continue;
        const auto asset = loader(path + extension);
        asset->setName(stemOf(path));
        remember(path, *asset);
        return asset;
    }
    return nullptr;
}

// Only an asset learns its path; a template's root node is just entered in the table.
void Resources::remember(const std::string& path, Object& object) {
    if (auto* asset = dynamic_cast<Asset*>(&object)) asset->assetPath_ = path;
    store().loaded[path] = object;
}

// Never answers empty: the two errors tell an asset of another kind from a path that leads
// nowhere.
ObjectId Resources::require(std::string_view path, ObjectKind kind) {
    const auto found = load(path, kind);
    if (found) return found;
    if (exists(path)) fail<AssetException>("'{0}' is not a {1}", path, *kind.type);
    fail<AssetException>("there is no asset '{0}'", path);
}

std::shared_ptr<ResourceRequest> Resources::loadAsync(std::string path, ObjectKind kind) {
    auto request = std::make_shared<ResourceRequest>();
    // The load runs whole in a single step. `load` answers only what fits the kind, or nothing, so
    // the handle needs no check.
    AsyncOperation::run(request, [path = std::move(path), kind](AsyncOperation& operation) {
        static_cast<ResourceRequest&>(operation).asset = Handle<Object>::unchecked(load(path, kind));
        return true;
    });
    return request;
}

// Each call makes a new object, known to no path. One that does not fit the kind is an error at
// its place in the file.
ObjectId Resources::build(const AssetNode& node, ObjectKind kind, const FieldContext& context) {
    const auto* type = assetTypeOf(node, kind);
    const auto found = pick(makeObject(node, type, type ? type->name : "Node", context, [](Object&) {}), kind);
    if (!found) node.fail(format("this is not a {0}", *kind.type));
    return found;
}

namespace {

/// What a scalar may name without being a file: one word, or a path of the scene's own nodes.
bool mayNameFile(const std::string& text) {
    // The colon rules out a path followed by a class, such as `templates/crane:Rope`; the build
    // loads that one itself.
    return text.find('/') != text.npos && text.find_first_of(" \n\t:") == text.npos && text.size() < 256;
}

void collectReferences(const AssetNode& node, std::vector<std::string>& found,
                       std::set<std::string, std::less<>>& seen) {
    if (node.isScalar()) {
        const auto& text = node.scalar();
        if (!mayNameFile(text) || seen.contains(text)) return;
        // Entered before the files are looked at, so that a text that names none is also tested
        // just once.
        seen.insert(text);
        // Another YAML asset's class may come from the field that names it, so only templates go ahead.
        const bool template_ = text.starts_with("templates/") && yamlExists(withoutYaml(text));
        if (template_ || (!yamlExists(withoutYaml(text)) && Resources::exists(text))) found.push_back(text);
        return;
    }
    if (node.isList()) {
        for (const auto& item : node.items()) collectReferences(item, found, seen);
    }
    if (!node.isMap()) return;
    for (const auto& entry : node.entries()) {
        // What a node extends is part of the node, not an object of its own.
        if (entry.name() != "extends") collectReferences(entry.value, found, seen);
    }
}

} // namespace

// Lists the file's own references in the order it names them, not those of the files named; these
// are loaded along with what names them.
std::vector<std::string> Resources::referencesOf(std::string_view path) {
    std::vector<std::string> found;
    std::set<std::string, std::less<>> seen;
    collectReferences(files().load(withoutYaml(path)), found, seen);
    return found;
}

// Answers a function that loads some of the scene's references at each call and returns true when
// all have been tried. `budget` is in seconds for each call.
std::function<bool(AsyncOperation&)> Resources::referencesInSteps(std::string_view scene, double budget) {
    struct Steps {
        std::string file;
        std::optional<std::vector<std::string>> paths;
        std::size_t next = 0;
    };
    // Shared, so that copies of the function go on from the same place.
    auto steps = std::make_shared<Steps>(Steps{SceneManager::pathOf(scene)});
    return [steps, budget](AsyncOperation& operation) {
        using Clock = std::chrono::steady_clock;
        // Taken before the parse, whose time counts against the budget.
        const auto until = Clock::now() + std::chrono::duration<double>(budget);
        // The file's own parse is part of the first step; the build finds it parsed.
        if (!steps->paths) {
            try {
                steps->paths = referencesOf(steps->file);
            } catch (const Exception&) {
                // A broken file is the build's to report.
                steps->paths.emplace();
            }
        }
        auto& paths = *steps->paths;
        // Also keeps the division for the progress below from having a zero under it.
        if (paths.empty()) return true;
        // Makes at least one object a call, so even a budget of 0 gets to the end. The clock is
        // read between loads, and one long load can overrun the budget.
        for (bool made = false; steps->next < paths.size() && (!made || Clock::now() < until); made = true) {
            // Moves on before loading, so a path that fails is not tried again at the next step.
            const auto path = withoutYaml(paths[steps->next++]);
            try {
                (void)loadObject(path, ObjectKind::of<Object>());
            } catch (const Exception&) {
                // The build meets it again and says where the scene names it.
            }
        }
        // Below the 0.9 of a built scene held back, which callers wait for.
        operation.setProgress(0.89f * static_cast<float>(steps->next) / static_cast<float>(paths.size()));
        return steps->next == paths.size();
    };
}

void Resources::unload(Handle<Object> asset) {
    // Drops each path that leads to the asset, and destroys it only if there was one: an object
    // built inside another file or made by code is left alone.
    if (std::erase_if(store().loaded, [&](const auto& entry) { return entry.second == asset; }) > 0) destroy(asset);
}

// Providers are not asked, so a path that only they supply counts once it has been loaded.
bool Resources::exists(std::string_view path) {
    const auto bare = withoutYaml(path);
    return store().loaded.contains(bare) || yamlExists(bare) ||
           std::ranges::any_of(loaders(), [&](const auto& loader) { return fileExists(bare + loader.first); });
}

std::vector<std::string> Resources::list(std::string_view folder) {
    if (!staysInside(folder)) return {};
    auto paths = files().list(folder);
    for (auto& path : paths) path = withoutYaml(path);
    return paths;
}

// Files in memory come first and need no folder. On disk the path must stay inside the root, and
// an error while looking counts as no file instead of throwing.
bool Resources::fileExists(std::string_view file) {
    if (store().memoryFiles.contains(file)) return true;
    std::error_code ignored;
    const auto& root = files().rootFolder();
    return !root.empty() && staysInside(file) && fs::is_regular_file(fs::path(root) / file, ignored);
}

std::string Resources::readFile(std::string_view file) {
    if (const auto found = store().memoryFiles.find(file); found != store().memoryFiles.end()) return found->second;
    std::ifstream stream;
    // `fileExists` also holds the path to the assets folder, so it has to come before the open.
    // Binary mode keeps the bytes as they are.
    if (fileExists(file)) stream.open(fs::path(files().rootFolder()) / file, std::ios::binary);
    if (!stream.is_open()) fail<AssetException>("{0}: the file can't be read", file);
    return {std::istreambuf_iterator<char>(stream), {}};
}

AssetFiles& Resources::files() { return store().files; }
// The extension includes its dot, and a later loader replaces an earlier one for the same
// extension.
void Resources::addLoader(std::string extension, Loader loader) { loaders()[std::move(extension)] = std::move(loader); }
void Resources::addProvider(std::string folder, Provider provider) {
    providers()[std::move(folder)] = std::move(provider);
}
// Belongs to the store, so what is put into it is gone after a mount or reset.
FieldContext& Resources::fieldContext() { return store().context; }

} // namespace kestrum
