#include "flow/startup/main_scene_load.h"

#include "flow/startup/main_scene_name.h"
#include "platform/engine/content/resources.h"
#include "toolkit/loading/scene_pictures.h"
#include "toolkit/loading/scene_steps.h"

namespace flow {

std::shared_ptr<AsyncOperation> loadMainSceneHeld() {
    // Each step, the load's before the build too, takes the pictures' share of a frame, under the 25 ms that a loading
    // frame may take: the load's steps of 30 ms held the first frames of a start-up 26 to 33 ms.
    const auto loading = SceneManager::loadSceneAsync(
        mainSceneName, Resources::referencesInSteps(mainSceneName, ScenePictures::stepBudget),
        SceneSteps::inTurn({ScenePictures::shownInSteps(ScenePictures::stepBudget),
                            SceneSteps::glyphs(ScenePictures::stepBudget), SceneSteps::drawing()}));
    loading->allowSceneActivation = false;
    return loading;
}

} // namespace flow
