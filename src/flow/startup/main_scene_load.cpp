#include "flow/startup/main_scene_load.h"

#include <chrono>

#include "flow/startup/main_scene_name.h"
#include "platform/engine/content/resources.h"
#include "platform/engine/render/graphics.h"
#include "platform/engine/text/glyph_atlas.h"
#include "platform/engine/text/text.h"
#include "toolkit/loading/scene_pictures.h"

namespace flow {

std::shared_ptr<AsyncOperation> loadMainSceneHeld() {
    // Each step, the load's before the build too, takes the pictures' share of a frame, under the 25 ms that a loading
    // frame may take: the load's steps of 30 ms held the first frames of a start-up 26 to 33 ms.
    const auto loading = SceneManager::loadSceneAsync(
        mainSceneName, Resources::referencesInSteps(mainSceneName, ScenePictures::stepBudget),
        inTurn({ScenePictures::shownInSteps(ScenePictures::stepBudget), glyphsInSteps(ScenePictures::stepBudget),
                drawingInSteps()}));
    loading->allowSceneActivation = false;
    return loading;
}

SceneManager::Finishing inTurn(std::vector<SceneManager::Finishing> finishing) {
    auto next = std::make_shared<std::size_t>(0);
    return [finishing = std::move(finishing), next](Scene& scene) {
        if (*next < finishing.size() && finishing[*next](scene)) ++*next;
        return *next >= finishing.size();
    };
}

SceneManager::Finishing glyphsInSteps(double budget) {
    auto queued = std::make_shared<std::vector<Handle<Text>>>();
    auto started = std::make_shared<bool>(false);
    return [queued, started, budget](Scene& scene) {
        using Clock = std::chrono::steady_clock;
        const auto end =
            Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(budget));
        if (!std::exchange(*started, true)) *queued = scene.findComponents<Text>(true);
        while (!queued->empty()) {
            const Handle<Text> text = queued->back();
            queued->pop_back();
            if (text.get()) {
                for (const auto& placed : text->layout().chars()) {
                    if (placed.face) (void)GlyphAtlas::find(*placed.face, placed.glyph);
                }
            }
            if (Clock::now() >= end) break;
        }
        return queued->empty();
    };
}

SceneManager::Finishing drawingInSteps() {
    auto step = std::make_shared<int>(0);
    return [step](Scene&) { return !Graphics::prepareDrawing((*step)++); };
}

} // namespace flow
