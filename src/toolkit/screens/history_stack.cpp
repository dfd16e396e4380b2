/*
 * Does the work of the history stack that does not depend on the screen type: counting and
 * releasing scenes, and logging.
 */
#include "toolkit/screens/history_stack.h"

#include "platform/engine/scene/scene.h"

namespace vrk::detail {

int loadedSceneCount(ILog& log) {
    const int count = static_cast<int>(SceneManager::loadedScenes().size());
    if (count == 0) log.error("WTF Kestrum, we have 0 loaded scenes!");
    return count;
}

void letSceneGo(const RuntimeSceneRef& sceneRef, int& loadedScenes, const SceneName& emptySceneName, ILog& log) {
    const auto path = sceneRef.scenePath().path;
    const auto scene = SceneManager::findScene(path);
    if (scene) {
        // An asynchronous unload takes time, so the roots go dark at once.
        for (const auto& root : scene->rootNodes()) root->setActive(false);
    }
    // The engine must keep one scene loaded. With two loaded, the first call unloads one and
    // lowers the count to 1; the next loads the empty scene, which leaves it at 1.
    if (loadedScenes == 1) {
        if (log.isDebug()) log.debug("Unloading last scene by loading empty scene");
        SceneManager::loadScene(emptySceneName.name, LoadSceneMode::Single);
    } else {
        if (log.isDebug()) log.debug(format("Unloading scene {0}, current loaded scenes = {1}", path, loadedScenes));
        if (scene) SceneManager::unloadSceneAsync(scene);
        loadedScenes -= 1;
    }
}

void refuseNullScreen(const char* parameter) { throw ArgumentNullException(parameter); }

void logWithStackState(ILog& log, LogLevel level, std::string_view message, const std::string& stackState) {
    log.log(level, std::string(message) + "\n" + format("Current stack state is: {0}", stackState));
}

} // namespace vrk::detail
