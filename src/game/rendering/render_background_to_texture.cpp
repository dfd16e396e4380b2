/*
 * Captures the scene's background renderers in one texture and shows that on a single renderer in
 * their place. `run` frames the map with the camera, sorts the scene's active renderers into those
 * to capture and those to switch off, renders once, and switches the latter on again. During play
 * the captured ones then stay off, as the texture stands in for them. `runFromTemplate` does this
 * on a fresh copy of a template.
 */
#include "game/rendering/render_background_to_texture.h"

#include <set>

#include "game/match/world/baked_entities.h"
#include "platform/engine/particles/particle_system.h"
#include "platform/engine/scene/node.h"
#include "platform/engine/scene/scene.h"
#include "platform/engine/system/application.h"
#include "platform/engine/system/system_info.h"
#include "platform/engine/ui/graphics/canvas.h"
#include "platform/engine/window/screen.h"
#include "reactive/log/log.h"

namespace game {
namespace {

// Both lists hold only renderers that were active and enabled, so restoring them never turns on
// something that was off before.
struct Sorted {
    std::vector<Handle<Renderer>> background, switchedOff;
};

// `decision` is inherited by the whole subtree: none lets each renderer's own layer decide, while
// a value overrides it. An excluded node turns even an inherited yes into no for everything below
// it.
void sortRenderers(const SceneNode& node, Option<bool> decision, const std::set<const SceneNode*>& leaveOut,
                   const std::vector<SortingLayer>& layers, Sorted& sorted) {
    const auto inLayers = [&layers](SortingLayer layer) { return std::ranges::find(layers, layer) != layers.end(); };
    // A canvas is a renderer here, and the HUD is no part of the map.
    if (node.getComponent<BakedDetrixEntity>() || node.getComponent<Canvas>() || leaveOut.contains(&node))
        decision = some(false);
    // Asked only while nothing above has decided, so the outermost sorting group wins over groups
    // nested in it.
    if (decision.isNone()) {
        if (const auto group = node.getComponent<SortingGroup>()) decision = some(inLayers(group->sortingLayer));
    }
    for (const auto& renderer : node.getComponents<Renderer>()) {
        if (!renderer->isActiveAndEnabled()) continue;
        const bool yes = decision ? decision.get() : inLayers(renderer->sortingLayer);
        // Particle systems are kept out even in a background layer: a single shot would freeze
        // them, so they are restored afterwards and keep moving.
        if (yes && !renderer.as<ParticleSystem>()) {
            sorted.background.push_back(renderer);
        } else {
            renderer->setEnabled(false);
            sorted.switchedOff.push_back(renderer);
        }
    }
    for (const auto* child : node.childPointers()) sortRenderers(*child, decision, leaveOut, layers, sorted);
}

} // namespace

Handle<RenderBackgroundToTexture> RenderBackgroundToTexture::runFromTemplate(
    Handle<RenderBackgroundToTexture> template_, const MapSize& mapSize) {
    const auto node = instantiate(template_->node());
    // Drops the template's own placement; `run` then moves the copy to the map's offset and keeps
    // this z of 0.
    node->transform().setPosition({});
    node->transform().setRotation({});
    node->transform().setLocalScale(Vector3::one);
    const auto copy = node->getComponent<RenderBackgroundToTexture>();
    copy->run(some(mapSize));
    return copy;
}

// Does nothing without a texture, so `run` can begin with it every time.
void RenderBackgroundToTexture::dispose() {
    if (!oldTexture_) return;
    if (Application::flags().isPlaying) {
        oldTexture_ = Owned<RenderTexture>();
    } else {
        destroyImmediate(oldTexture_.release());
    }
}

// `ratio` is height over width and `a` the longer side: 2048 with a ratio of 2 gives 1024x2048,
// with 0.5 it gives 2048x1024.
std::pair<int, int> RenderBackgroundToTexture::textureSize(int a, float ratio) {
    int width = a, height = a;
    if (ratio > 1) width = static_cast<int>(std::floor(static_cast<float>(a) / ratio));
    if (ratio < 1) height = static_cast<int>(std::floor(ratio * static_cast<float>(a)));
    const auto pixels = static_cast<std::int64_t>(width) * height;
    if (pixels > maxPixels) {
        // Both sides are divided, hence the root: four times too many pixels give 2, and halving
        // each side leaves a quarter.
        const double divideBy = std::sqrt(static_cast<double>(pixels) / static_cast<double>(maxPixels));
        auto& log = vrk::Log::d();
        if (log.isDebug()) {
            log.debug(format("Background optimizer ratioInPixels: {0}, divideBy: {1}",
                             static_cast<double>(pixels) / static_cast<double>(maxPixels), divideBy));
        }
        width = static_cast<int>(roundHalfEven(width / divideBy));
        height = static_cast<int>(roundHalfEven(height / divideBy));
    }
    return {width, height};
}

void RenderBackgroundToTexture::run(Option<MapSize> mapSize) {
    dispose();
    float ratio = 1;
    if (mapSize) {
        const auto& size = mapSize.get();
        const Vector2 extents(size.extents.x.asFloat(), size.extents.y.asFloat());
        transform().setPosition({size.offset.x.asFloat(), size.offset.y.asFloat(), transform().position().z});
        // The orthographic size is half the visible height. With half sides of 40 by 20, padding
        // included, the ratio is 0.5.
        camera->orthographicSize = extents.y + padding;
        ratio = (extents.y + padding) * 2 / ((extents.x + padding) * 2);
    }

    // What disappears when a body is destroyed has to stay a live object; in the texture it would
    // remain visible.
    std::set<const SceneNode*> leaveOut;
    for (const auto& body : findObjectsOfType<components::AnchorableBody>(true)) {
        if (!body->damageable) continue;
        for (const auto& hidden : body->damageable.get().destroyed.disabledObjects) {
            if (hidden) leaveOut.insert(hidden.get());
        }
    }
    Sorted sorted;
    for (const auto* root : node().scene().rootPointers()) sortRenderers(*root, None, leaveOut, sortingLayers, sorted);

    // Keeps the renderer that shows the texture out of its own picture.
    renderer->setEnabled(false);
    int a = std::min(SystemInfo::maxTextureSize(), maxSide);
    if (Screen::quality().masterTextureLimit == 1) a /= 2;
    const auto [width, height] = textureSize(a, ratio);
    auto& log = vrk::Log::d();
    if (log.isDebug()) log.debug(format("Background optimizer render texture size: {0}x{1}", width, height));

    oldTexture_ = create<RenderTexture>(width, height);
    oldTexture_->wrapMode = WrapMode::Clamp;
    camera->targetTexture = oldTexture_;
    camera->render();
    camera->targetTexture = nullptr;
    renderer->material()->mainTexture = oldTexture_;
    const float halfHeight = camera->orthographicSize;
    // Covers just what the camera saw: a half height of 20 and a ratio of 0.5 give 80 by 40.
    renderer->transform().setLocalScale({2 * halfHeight / ratio, 2 * halfHeight, 1});

    for (const auto& off : sorted.switchedOff) {
        if (off) off->setEnabled(true);
    }
    // Outside play the captured renderers stay enabled, so the scene keeps its state.
    if (Application::flags().isPlaying) {
        for (const auto& shown : sorted.background) {
            if (shown) shown->setEnabled(false);
        }
    }
    // Comes last, because the loops above may have switched this renderer too.
    renderer->setEnabled(true);
}

} // namespace game
