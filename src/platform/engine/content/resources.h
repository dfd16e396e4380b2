#pragma once

#include "platform/engine/content/asset.h"
#include "platform/engine/loop/async_operation.h"
#include "platform/engine/scene/node.h"

namespace qel::lib {
class AssetFiles;
}

namespace kestrum {

class ResourceRequest : public AsyncOperation {
public:
    /// Set when done; null for a missing path or another type.
    Handle<Object> asset;
};

/// The templates and assets below the assets folder, each loaded once and kept. A path has forward slashes and no
/// extension, such as "templates/ui/button", and cannot leave the folder. A broken file throws `AssetException`.
class Resources {
public:
    /// Makes a non-YAML asset from the file at `file`, which is relative to the folder and has its extension.
    using Loader = std::function<Handle<Asset>(const std::string& file)>;
    /// Supplies the asset at `path` in place of its file, or null.
    using Provider = std::function<Handle<Asset>(const std::string& path)>;

    /// Starts over on `folder`: applies its engine.yaml and makes the files below scenes/ loadable.
    static void mount(std::string folder);
    /// The assets folder: $STRAVELLE_ASSETS, or the nearest one above the program's own file.
    static std::string findAssetsFolder();
    /// Supplies a file from memory; without an extension it is YAML. One below scenes/ becomes loadable.
    static void addFile(std::string_view path, std::string contents);

    /// Null for a missing path or another type. A template gives its root, or its first component of type `T`.
    template <class T>
    static Handle<T> load(std::string_view path) {
        return Handle<T>::unchecked(load(path, ObjectKind::of<T>()));
    }
    /// Throws where `load` gives null.
    template <class T>
    static Handle<T> require(std::string_view path) {
        return Handle<T>::unchecked(require(path, ObjectKind::of<T>()));
    }
    template <class T>
    static std::shared_ptr<ResourceRequest> loadAsync(std::string path) {
        return loadAsync(std::move(path), ObjectKind::of<T>());
    }
    /// Every `T` among the YAML files below `folder`, by path.
    template <class T>
    static std::vector<Handle<T>> loadAll(std::string_view folder) {
        std::vector<Handle<T>> all;
        for (const auto& path : list(folder)) {
            if (const auto asset = load<T>(path)) all.push_back(asset);
        }
        return all;
    }
    /// Destroys a loaded asset, but not what it references; its path then loads afresh.
    static void unload(Handle<Object> asset);

    static ObjectId load(std::string_view path, ObjectKind kind);
    static ObjectId require(std::string_view path, ObjectKind kind);
    static std::shared_ptr<ResourceRequest> loadAsync(std::string path, ObjectKind kind);
    /// For `SceneManager::loadSceneAsync`: makes the templates and picture, sound or font files that the YAML scene
    /// `scene` names (its own nodes, and those of the files it extends, are the build's), up to `budget` seconds a
    /// frame and at least one, so that the frame of the build holds none of them. Its progress stays below 0.9. One
    /// that fails is left for the build to report.
    static std::function<bool(AsyncOperation&)> referencesInSteps(std::string_view scene, double budget);
    /// The paths of the templates and non-YAML files that the file `path` names, in the order named, each once.
    static std::vector<std::string> referencesOf(std::string_view path);
    /// Makes the template or asset that a map describes, belonging to no path.
    static ObjectId build(const AssetNode& node, ObjectKind kind, const FieldContext& context);

    static bool exists(std::string_view path);
    /// The paths of the YAML files below `folder`, sorted.
    static std::vector<std::string> list(std::string_view folder);
    /// The bytes of a file, named with its extension; throws when it can't be read.
    static std::string readFile(std::string_view file);
    static bool fileExists(std::string_view file);
    static AssetFiles& files();

    /// `extension` has its dot. Loaders outlast `mount`.
    static void addLoader(std::string extension, Loader loader);
    /// `provider` is asked first for the paths below `folder`, which is at the top. Providers outlast `mount`.
    static void addProvider(std::string folder, Provider provider);
    /// Services that the readers of fields may ask for, beside the engine's own. Emptied by `mount`.
    static FieldContext& fieldContext();

private:
    static Handle<Object> loadObject(const std::string& path, ObjectKind kind);
    static void remember(const std::string& path, Object& object);
};

} // namespace kestrum
