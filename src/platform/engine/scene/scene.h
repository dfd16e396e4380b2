#pragma once

#include "platform/engine/loop/async_operation.h"
#include "platform/engine/scene/node.h"

namespace kestrum {

/// A set of root nodes that are loaded and unloaded together. Unloading destroys it.
class Scene final : public Object {
public:
    /// Such as "scenes/menu.yaml"; empty for a scene made by code.
    const std::string& path() const { return path_; }
    /// Its place in `SceneManager::buildScenePaths`, or -1.
    int buildIndex() const;
    bool isLoaded() const { return isLive_ && !isDoomed(); }
    std::vector<Handle<SceneNode>> rootNodes() const { return {roots_.begin(), roots_.end()}; }
    std::span<SceneNode* const> rootPointers() const { return roots_; }

    template <class T>
    std::vector<Handle<T>> findComponents(bool includeInactive = false) const {
        std::vector<Handle<T>> found;
        const ComponentQuery query{ComponentQuery::isA<T>, ComponentQuery::Scope::Children, includeInactive};
        for (const auto* root : roots_) {
            if (includeInactive || root->activeSelf()) query.appendAll(*root, found);
        }
        return found;
    }

private:
    friend class Lifecycle;
    friend class SceneManager;
    friend class SceneNode;
    Scene(std::string name, std::string path);
    void dismantle() override;

    std::string path_;
    std::vector<SceneNode*> roots_;
    /// Nodes sleep while their scene is being built, and for good among the templates.
    bool isLive_ = false;
    bool holdsTemplates_ = false;
};

enum class LoadSceneMode { Single, Additive };

/// The loaded scenes. A scene is named by its name ("menu") or its path ("scenes/menu", with or without ".yaml").
class SceneManager {
public:
    /// Fills a scene whose nodes wake only once it returns.
    using Builder = std::function<void(Scene&)>;

    /// Makes a scene loadable; `Resources` does this for every file below scenes/.
    static void define(std::string path, Builder builder);
    static bool canLoad(std::string_view scene);
    /// The defined scenes, in the order of their build indexes.
    static std::vector<std::string> buildScenePaths();

    /// The scene is there at the start of the next frame. An unknown scene throws at once; a broken one is logged
    /// and leaves the loaded scenes as they were.
    static void loadScene(std::string_view scene, LoadSceneMode mode = LoadSceneMode::Single);
    static void loadScene(int buildIndex, LoadSceneMode mode = LoadSceneMode::Single);
    /// Holds at progress 0.9 while the operation's `allowSceneActivation` is off.
    static std::shared_ptr<AsyncOperation> loadSceneAsync(std::string_view scene,
                                                          LoadSceneMode mode = LoadSceneMode::Single);
    static std::shared_ptr<AsyncOperation> loadSceneAsync(int buildIndex, LoadSceneMode mode = LoadSceneMode::Single);
    /// A step of the work before a scene's build, once a frame until it says true; it may set the operation's
    /// progress below 0.9.
    using Preparation = std::function<bool(AsyncOperation&)>;
    /// A step of the work on a scene built and not yet activated, once a frame until it says true.
    using Finishing = std::function<bool(Scene&)>;
    /// As `loadSceneAsync`, with `prepare` run to its end first, a step a frame, and the build in the frame after;
    /// then `finish`, if given, on the built scene, a step a frame from the frame after its build, and the scene holds
    /// or is activated in the frame after its last step.
    static std::shared_ptr<AsyncOperation> loadSceneAsync(std::string_view scene, Preparation prepare,
                                                          Finishing finish = {},
                                                          LoadSceneMode mode = LoadSceneMode::Single);
    /// The file of a defined scene, with its extension; an unknown scene throws.
    static const std::string& pathOf(std::string_view scene);
    /// Loads inside the call and throws what goes wrong; for start-up and tests.
    static Handle<Scene> loadSceneNow(std::string_view scene, LoadSceneMode mode = LoadSceneMode::Single);
    static std::shared_ptr<AsyncOperation> unloadSceneAsync(Handle<Scene> scene);
    /// An empty scene beside the loaded ones.
    static Handle<Scene> createScene(std::string name);

    /// In the order loaded, without the scene of the persistent nodes.
    static std::vector<Handle<Scene>> loadedScenes();
    /// The loaded scene of that name or path, or null.
    static Handle<Scene> findScene(std::string_view scene);
    /// The scene that receives new nodes; an empty one is made when none is loaded.
    static Handle<Scene> activeScene();
    static void setActiveScene(Handle<Scene> scene);
    /// Holds the nodes that survive loads.
    static Scene& persistentScene();
    /// Holds the templates.
    static Scene& templateScene();

    /// After the scene's components woke and were enabled, before they start.
    static Signal<Handle<Scene>, LoadSceneMode>& sceneLoaded();
    /// While the scene still exists, already emptied.
    static Signal<Handle<Scene>>& sceneUnloaded();

    /// Destroys all scenes and forgets the definitions and listeners.
    static void reset();

private:
    static Handle<Scene> build(std::string_view scene);
    static void activate(Scene& scene, LoadSceneMode mode);
};

/// Moves the node's root out of reach of scene loads.
void dontDestroyOnLoad(Handle<SceneNode> node);

/// The components of that type in all loaded scenes and on the persistent nodes.
template <class T>
std::vector<Handle<T>> findObjectsOfType(bool includeInactive = false) {
    auto found = SceneManager::persistentScene().findComponents<T>(includeInactive);
    for (const auto scene : SceneManager::loadedScenes()) {
        for (const auto& component : scene->findComponents<T>(includeInactive)) found.push_back(component);
    }
    return found;
}

template <class T>
Handle<T> findObjectOfType(bool includeInactive = false) {
    const auto found = findObjectsOfType<T>(includeInactive);
    return found.empty() ? nullptr : found.front();
}

/// The first node at a path such as "Canvas/Play" from a root of any scene, or null.
Handle<SceneNode> findNode(std::string_view path);

} // namespace kestrum
