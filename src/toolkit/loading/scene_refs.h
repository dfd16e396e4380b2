/*
 * Gives scene names, scene paths and asset paths types of their own, and loads a scene to find a
 * component on its roots. SceneWithObjectLoader reports failures as a Left inside the future,
 * whether the load could not start, the scene is absent afterwards or the search fails.
 * RuntimeSceneRefWithComponent builds on it and turns a Left into an exception.
 */
#pragma once

#include "toolkit/async/operation_futures.h"
#include "toolkit/nodes/node_exts.h"
#include "toolkit/storage/path_str.h"

namespace vrk {

struct SceneName {
    std::string name;

    operator const std::string&() const { return name; }
    bool operator==(const SceneName&) const = default;
    std::int32_t GetHashCode() const { return hashOf(name); }
    std::string asString() const { return ToString(); }
    std::string ToString() const { return format("{0}({1})", "SceneName", name); }
};

struct ScenePath {
    std::string path;

    PathStr toPathStr() const { return PathStr(path); }
    // Drops the folders and the extension: "Levels/Harbor.scene" gives "Harbor". Scenes of the
    // same file name in different folders therefore share one SceneName.
    SceneName toSceneName() const { return {toPathStr().basename().withoutExtension()}; }
    operator const std::string&() const { return path; }
    bool operator<(const ScenePath& other) const { return path < other.path; }

    QEL_RECORD(ScenePath, path)
};

struct AssetPath {
    std::string path;

    bool operator==(const AssetPath&) const = default;
    std::int32_t GetHashCode() const { return hashOf(path); }
    std::string ToString() const { return format("{0}({1})", "AssetPath", path); }
};

namespace SceneWithObjectLoader {

/// Loads a scene and finds an `A` on one of its roots.
template <class A>
Future<Either<ErrorMsg, Handle<A>>> load(const ScenePath& scenePath, LoadSceneMode mode = LoadSceneMode::Single) {
    using Result = Either<ErrorMsg, Handle<A>>;
    // Holds the path by value, since it is also used after this function has returned. It is
    // generic to take both an exception and a plain text as the reason.
    const auto failure = [scenePath](const auto& reason) {
        return Result::Left(ErrorMsg(format("Error while loading scene '{0}': {1}", scenePath, reason)));
    };

    std::shared_ptr<AsyncOperation> loading;
    try {
        loading = SceneManager::loadSceneAsync(scenePath.path, mode);
    } catch (...) {
        // A throw at the start becomes an already completed future, so callers find this failure
        // in the same place as later ones.
        return Future<>::successful(failure(std::current_exception()));
    }
    return ASyncOperationExts::toFuture(loading).map([scenePath, failure](const auto&) {
        // Looked up only once the operation is done, by the same path that was loaded.
        const Handle<Scene> scene = SceneManager::findScene(scenePath.path);
        return scene ? SceneExts::findComponentOnRootSceneNodes<A>(*scene) : failure("it could not be built");
    });
}

} // namespace SceneWithObjectLoader

/// A field that names a scene by its path.
struct RuntimeSceneRef {
    std::string _scenePath;

    ScenePath scenePath() const { return {_scenePath}; }
    SceneName sceneName() const { return scenePath().toSceneName(); }
    std::string ToString() const { return format("{0}({1})", "RuntimeSceneRef", _scenePath); }

    QEL_FIELDS(_scenePath)
};

template <class A>
struct RuntimeSceneRefWithComponent : RuntimeSceneRef {
    /// Throws where the failure becomes known.
    Future<Handle<A>> load(LoadSceneMode mode = LoadSceneMode::Single) const {
        return SceneWithObjectLoader::load<A>(scenePath(), mode).map([](const Either<ErrorMsg, Handle<A>>& found) {
            return found.rightOrThrow();
        });
    }
    // Hides the base's ToString without overriding it: through a RuntimeSceneRef the shorter text
    // is given.
    std::string ToString() const {
        return format("{0}({1} @ {2})", "RuntimeSceneRefWithComponent", shortTypeName(typeid(A)), scenePath());
    }
};

struct RuntimeFolderRef {
    std::string _folderName;

    const std::string& folderName() const { return _folderName; }

    QEL_FIELDS(_folderName)
};

} // namespace vrk
