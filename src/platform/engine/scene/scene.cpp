/*
 * Defines scenes by path and takes them through building, activation and unloading. `build` fills
 * a scene that is not yet live, and `activate` unloads the old ones if asked, lists the new one
 * and wakes all its nodes together. The asynchronous load spreads these steps over several calls,
 * while `loadSceneNow` does them in one. All state is shared in `scenes()`; the persistent and the
 * template scene are kept apart from the loaded list, so a single-mode load leaves them alone.
 */
#include "platform/engine/scene/scene.h"

#include <algorithm>

#include "core/text/format.h"
#include "platform/engine/scene/lifecycle.h"
#include "platform/engine/scene/unloads.h"

namespace kestrum {
namespace {

constexpr std::string_view sceneExtension = ".yaml";
// Reported while a built scene waits for permission to be activated.
constexpr float progressWhileHeld = 0.9f;

struct Definition {
    std::string path;
    SceneManager::Builder builder;
};

struct Scenes {
    std::vector<Definition> definitions;
    std::vector<Handle<Scene>> loaded;
    Handle<Scene> active, persistent, templates;
    Signal<Handle<Scene>, LoadSceneMode> onLoaded;
    Signal<Handle<Scene>> onUnloaded;
    int unloads = 0;
};

Scenes& scenes() {
    static auto& instance = *new Scenes;
    return instance;
}

std::string_view withoutExtension(std::string_view path) {
    if (path.ends_with(sceneExtension)) path.remove_suffix(sceneExtension.size());
    return path;
}

// Without a slash `rfind` gives `npos`, and adding 1 wraps it to 0, which keeps the whole path.
std::string_view stemOf(std::string_view path) { return withoutExtension(path.substr(path.rfind('/') + 1)); }

// "Levels/Cave.yaml" answers to "Cave", "Levels/Cave" and "Levels/Cave.yaml", but not to
// "Cave.yaml", since the stem is compared without its extension.
bool isNamed(std::string_view path, std::string_view wanted) {
    return stemOf(path) == wanted || withoutExtension(path) == withoutExtension(wanted);
}

// If several paths share a stem, the one defined first wins. The pointer holds only until `define`
// adds another entry.
Definition* findDefinition(std::string_view scene) {
    auto& all = scenes().definitions;
    const auto found = std::ranges::find_if(all, [&](const Definition& entry) { return isNamed(entry.path, scene); });
    return found == all.end() ? nullptr : &*found;
}

const Definition& definitionOf(std::string_view scene) {
    const auto* definition = findDefinition(scene);
    if (!definition) fail<ArgumentException>("There is no scene '{0}'.", scene);
    return *definition;
}

} // namespace

Scene::Scene(std::string name, std::string path) : path_(std::move(path)) { setName(std::move(name)); }

int Scene::buildIndex() const {
    const auto* definition = findDefinition(path_);
    return definition ? static_cast<int>(definition - scenes().definitions.data()) : -1;
}

void Scene::dismantle() {
    // All callbacks run before any node goes, since one root's may use another.
    for (const auto root : rootNodes()) {
        // An earlier root's callbacks may have destroyed this one or moved it to another scene.
        if (root && &root->scene() == this) Lifecycle::endSubtree(*root);
    }
    // The roots are fetched anew each round, as callbacks may add some during the teardown.
    for (auto roots = rootNodes(); !roots.empty(); roots = rootNodes()) {
        for (const auto root : roots) {
            if (root && &root->scene() == this) destroyImmediate(root);
        }
        // A root that is in the middle of its own destruction finishes it elsewhere.
        for (const auto root : roots) {
            if (root && &root->scene() == this) root->moveToScene(SceneManager::templateScene());
        }
    }
    // A scene that was never listed, such as one whose builder threw, goes without a signal.
    // Listeners are called before `retire`, while the handle still works.
    if (std::erase(scenes().loaded, Handle(this)) > 0) {
        ++scenes().unloads;
        scenes().onUnloaded.emit(this);
    }
    ObjectTable::retire(*this);
}

void SceneManager::define(std::string path, Builder builder) {
    if (auto* known = findDefinition(path)) {
        // Keeps its position, so the build indices of all scenes stay the same.
        known->builder = std::move(builder);
    } else {
        scenes().definitions.push_back({std::move(path), std::move(builder)});
    }
}

const std::string& SceneManager::pathOf(std::string_view scene) { return definitionOf(scene).path; }

bool SceneManager::canLoad(std::string_view scene) { return findDefinition(scene) != nullptr; }

std::vector<std::string> SceneManager::buildScenePaths() {
    std::vector<std::string> paths;
    for (const auto& definition : scenes().definitions) paths.push_back(definition.path);
    return paths;
}

Handle<Scene> SceneManager::build(std::string_view name) {
    // A copy, because the builder may call `define` and move the list.
    const auto definition = definitionOf(name);
    const Handle scene = new Scene(std::string(stemOf(definition.path)), definition.path);
    // The builder's new nodes belong to the scene it fills.
    const auto previous = std::exchange(scenes().active, scene);
    try {
        definition.builder(*scene);
    } catch (...) {
        scenes().active = previous;
        // The half-built scene is removed before the error travels on, and the active scene is
        // already the previous one again.
        destroyImmediate(scene);
        throw;
    }
    scenes().active = previous;
    return scene;
}

void SceneManager::activate(Scene& scene, LoadSceneMode mode) {
    if (mode == LoadSceneMode::Single) {
        // Takes the first one anew each round, since callbacks may load or unload scenes. The new
        // scene is not listed yet and so is not caught by the loop.
        while (!scenes().loaded.empty()) {
            const auto old = scenes().loaded.front();
            destroyImmediate(old);
            // `destroyImmediate` does nothing for a scene that is already being dismantled, so
            // without this the loop could go on forever.
            std::erase(scenes().loaded, old);
        }
        scenes().active = scene;
    }
    scenes().loaded.push_back(scene);
    scene.isLive_ = true;
    // One call for all roots, so every component in the scene wakes before any is enabled. The
    // list is walked completely before the first callback, which may then add roots.
    Lifecycle::refreshActivity(scene.roots_);
    scenes().onLoaded.emit(scene, mode);
}

void SceneManager::loadScene(std::string_view scene, LoadSceneMode mode) { loadSceneAsync(scene, mode); }
void SceneManager::loadScene(int buildIndex, LoadSceneMode mode) { loadSceneAsync(buildIndex, mode); }

std::shared_ptr<AsyncOperation> SceneManager::loadSceneAsync(std::string_view scene, LoadSceneMode mode) {
    return loadSceneAsync(scene, Preparation(), Finishing(), mode);
}

std::shared_ptr<AsyncOperation> SceneManager::loadSceneAsync(std::string_view scene, Preparation prepare,
                                                             Finishing finish, LoadSceneMode mode) {
    // The name is resolved here, so an unknown scene fails in the caller and not in a later step.
    // The lambda returns false to be called again. If `prepare` and `finish` both succeed at once,
    // the first call prepares, the second builds, the third finishes and the fourth activates;
    // with neither, one call can build and activate.
    return AsyncOperation::run([path = definitionOf(scene).path, mode, prepare = std::move(prepare),
                                finish = std::move(finish), built = Handle<Scene>()](AsyncOperation& op) mutable {
        if (prepare) {
            if (!prepare(op)) return false;
            // The build takes a frame of its own.
            prepare = nullptr;
            return false;
        }
        if (!built) {
            built = build(path);
            // As does each step of the work on it, and the activation after them.
            if (finish) return false;
        }
        if (finish) {
            if (finish(*built)) finish = nullptr;
            return false;
        }
        op.setProgress(progressWhileHeld);
        // Until this is allowed, the scene exists but is not in the loaded list, so `findScene`
        // does not see it.
        if (!op.allowSceneActivation) return false;
        activate(*built, mode);
        return true;
    });
}

std::shared_ptr<AsyncOperation> SceneManager::loadSceneAsync(int buildIndex, LoadSceneMode mode) {
    checkIndex(buildIndex, scenes().definitions.size());
    return loadSceneAsync(scenes().definitions[buildIndex].path, mode);
}

Handle<Scene> SceneManager::loadSceneNow(std::string_view name, LoadSceneMode mode) {
    const auto scene = build(name);
    activate(*scene, mode);
    return scene;
}

std::shared_ptr<AsyncOperation> SceneManager::unloadSceneAsync(Handle<Scene> scene) {
    return AsyncOperation::run([scene](AsyncOperation&) {
        destroyImmediate(scene);
        return true;
    });
}

Handle<Scene> SceneManager::createScene(std::string name) {
    auto* scene = new Scene(std::move(name), {});
    // Live from the start, so components wake as soon as they are added to active nodes.
    // `sceneLoaded` is not emitted for such a scene.
    scene->isLive_ = true;
    return scenes().loaded.emplace_back(scene);
}

std::vector<Handle<Scene>> SceneManager::loadedScenes() { return scenes().loaded; }

Handle<Scene> SceneManager::findScene(std::string_view name) {
    for (const auto scene : scenes().loaded) {
        // An empty name is compared with names only, as the empty path of a scene from
        // `createScene` would match it.
        if (scene->name() == name || (!name.empty() && isNamed(scene->path(), name))) return scene;
    }
    return nullptr;
}

Handle<Scene> SceneManager::activeScene() {
    auto& state = scenes();
    // The handle also tests false once the active scene is destroyed. The first loaded scene then
    // takes over, or a new one is made, so callers get a scene in any case.
    if (!state.active) state.active = state.loaded.empty() ? createScene("Untitled") : state.loaded.front();
    return state.active;
}

void SceneManager::setActiveScene(Handle<Scene> scene) {
    if (!scene->isLoaded()) fail<ArgumentException>("The scene '{0}' is not loaded.", scene->name());
    scenes().active = scene;
}

Scene& SceneManager::persistentScene() {
    auto& scene = scenes().persistent;
    if (!scene) {
        // Made on first use, and again if it was destroyed.
        scene = new Scene("Persistent", {});
        scene->isLive_ = true;
    }
    return *scene;
}

Scene& SceneManager::templateScene() {
    auto& scene = scenes().templates;
    if (!scene) {
        scene = new Scene("Templates", {});
        // `isLive_` is not set here as it is for the persistent scene, because templates must not
        // wake.
        scene->holdsTemplates_ = true;
    }
    return *scene;
}

Signal<Handle<Scene>, LoadSceneMode>& SceneManager::sceneLoaded() { return scenes().onLoaded; }
Signal<Handle<Scene>>& SceneManager::sceneUnloaded() { return scenes().onUnloaded; }
int scenesUnloaded() { return scenes().unloads; }

void SceneManager::reset() {
    auto& state = scenes();
    // Cleared first, so listeners hear nothing of the unloading below.
    state.onLoaded.clear();
    state.onUnloaded.clear();
    // Walks a copy, since each scene removes itself from the list.
    for (const auto scene : loadedScenes()) destroyImmediate(scene);
    destroyImmediate(state.persistent);
    // Catches the rest, such as the template scene and scenes built but not yet activated.
    for (const auto scene : findAllObjects<Scene>()) destroyImmediate(scene);
    state.definitions.clear();
}

// Moves the whole tree the node belongs to, because a node shares the scene of its parent.
void dontDestroyOnLoad(Handle<SceneNode> node) { node->root().moveToScene(SceneManager::persistentScene()); }

Handle<SceneNode> findNode(std::string_view path) {
    const auto rootName = path.substr(0, path.find('/'));
    auto searched = SceneManager::loadedScenes();
    searched.push_back(SceneManager::persistentScene());
    for (const auto scene : searched) {
        for (const auto* root : scene->rootPointers()) {
            if (root->name() != rootName) continue;
            // For "Ship/Mast" the rest is "/Mast", whose empty first step stays at the root; for
            // "Ship" it is empty and gives the root itself. If the rest is not found, other roots
            // of the same name are tried.
            if (const auto found = root->find(path.substr(rootName.size()))) return found;
        }
    }
    return nullptr;
}

} // namespace kestrum
