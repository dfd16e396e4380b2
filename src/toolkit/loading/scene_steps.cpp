/*
 * Builds the step functions that prepare a scene, each returning true once its work is done.
 * Progress lives in shared pointers captured by the returned function, so copies of one function
 * advance together, while a new call of the factory starts afresh.
 */
#include "toolkit/loading/scene_steps.h"

#include <chrono>
#include <memory>

#include "platform/engine/render/graphics.h"
#include "platform/engine/text/glyph_atlas.h"
#include "platform/engine/text/text.h"

namespace vrk::SceneSteps {

SceneManager::Finishing inTurn(std::vector<SceneManager::Finishing> finishing) {
    auto next = std::make_shared<std::size_t>(0);
    return [finishing = std::move(finishing), next](Scene& scene) {
        // A finished step only moves the index on, so its successor first runs at the next call.
        // An empty list is done at once.
        if (*next < finishing.size() && finishing[*next](scene)) ++*next;
        return *next >= finishing.size();
    };
}

SceneManager::Finishing glyphs(double budget) {
    auto queued = std::make_shared<std::vector<Handle<Text>>>();
    auto started = std::make_shared<bool>(false);
    return [queued, started, budget](Scene& scene) {
        using Clock = std::chrono::steady_clock;
        const auto end =
            Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(budget));
        // The scene is searched at the first call only, so texts that appear later are not
        // visited.
        if (!std::exchange(*started, true)) *queued = scene.findComponents<Text>(true);
        while (!queued->empty()) {
            const Handle<Text> text = queued->back();
            queued->pop_back();
            // A text may have been destroyed since the search, as the queue is kept between calls.
            if (text.get()) {
                for (const auto& placed : text->layout().chars()) {
                    if (placed.face) (void)GlyphAtlas::find(*placed.face, placed.glyph);
                }
            }
            // The clock is read after a text, so even a budget of 0 makes progress.
            if (Clock::now() >= end) break;
        }
        return queued->empty();
    };
}

SceneManager::Finishing drawing() {
    auto step = std::make_shared<int>(0);
    // The counter passes 0, 1, 2 and so on, until `prepareDrawing` returns false.
    return [step](Scene&) { return !Graphics::prepareDrawing((*step)++); };
}

} // namespace vrk::SceneSteps
