#include "toolkit/loading/scene_pictures.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

#include "platform/engine/render/assets/atlas.h"
#include "platform/engine/render/assets/sprite.h"
#include "platform/engine/ui/graphics/canvas.h"
#include "platform/engine/ui/graphics/canvas_group.h"
#include "platform/engine/ui/graphics/image.h"

namespace vrk::ScenePictures {
namespace {

/// Screen pixels to each of the sprite's own that the image is likely to be shown with: a guess for one not laid out
/// yet, as a hidden one is not.
float likelyDensity(Image& image, const Sprite& sprite) {
    // The outermost canvas scales those inside it. Found by its components: a canvas whose node was never active, as in
    // a scene not activated yet, is not known as one, and a guess at the screen's scale made a picture at 1280x720 1.5
    // times as large a side as it showed.
    const auto canvases = image.getComponentsInParent<Canvas>();
    const float scale = canvases.empty() ? 1 : canvases.back()->scaleFactor();
    // A sliced picture's corners keep their size; its middle stretches and needs no detail.
    if (sprite.hasBorder()) return scale / std::max(image.pixelsPerUnit(), 1e-3f);
    const auto shown = image.rectTransform().rect().size();
    const auto own = sprite.rect().size();
    if (own.x <= 0 || own.y <= 0 || shown.x <= 0 || shown.y <= 0) return scale;
    const float across = shown.x / own.x, up = shown.y / own.y;
    // As the painter takes it from the areas: guessed otherwise, a stretched picture was made again as it showed.
    return scale * (image.preserveAspect() ? std::min(across, up) : std::sqrt(across * up));
}

/// Whether the image shows once its scene is activated: enabled and seen, with each node above it active and none
/// faded out. A scene not activated yet has worked out no node's activity in its hierarchy. Made for one that did not
/// show, a picture took room on the pages that those shown then lacked.
bool showsOnceActive(const Image& image) {
    if (!image.enabled() || image.color().a <= 0) return false;
    for (const SceneNode* at = &image.node(); at; at = at->parent().get()) {
        if (!at->activeSelf()) return false;
        const auto group = at->getComponent<CanvasGroup>();
        if (group && group->enabled() && group->alpha() <= 0) return false;
    }
    return true;
}

/// The images whose pictures a scene's load made ahead; those of a gone scene are dead handles.
std::vector<Handle<Image>>& madeAhead() {
    static auto& images = *new std::vector<Handle<Image>>;
    return images;
}

/// The textures that the images made ahead, hidden ones too, are drawn from at the size they are likely shown with.
/// Neither a screen made after the load, as a menu makes one on its first opening, nor the larger pictures that a
/// sprite was shown with there hold theirs: a tutorial that opened the wheel, the armory and the skill tree kept their
/// coin's and pistol's pictures of 384 pixels at the menu, through the top bar's coin of 48, on a page of 4 MB.
std::vector<const Texture*> heldByImages() {
    std::vector<const Texture*> held;
    for (const auto& image : madeAhead()) {
        if (!image) continue;
        if (const auto sprite = image->sprite()) sprite->addShownTexture(likelyDensity(*image, *sprite), held);
    }
    return held;
}

} // namespace

void prepare(const Handle<Scene>& scene) {
    if (!scene) return;
    Atlas::setHeld(heldByImages);
    auto& ahead = madeAhead();
    std::erase_if(ahead, [](const Handle<Image>& image) { return !image; });
    for (const auto& image : scene->findComponents<Image>(true)) {
        const auto sprite = image->sprite();
        if (!sprite) continue;
        ahead.push_back(image);
        sprite->remakeReleasedLevels();
        sprite->prepare(likelyDensity(*image, *sprite), sprite->repeats());
    }
}

SceneManager::Finishing shownInSteps(double budget) {
    auto queued = std::make_shared<std::vector<Handle<Sprite>>>();
    auto started = std::make_shared<bool>(false);
    return [queued, started, budget](Scene& scene) {
        if (!std::exchange(*started, true)) {
            for (const auto& image : scene.findComponents<Image>(true)) {
                const auto sprite = image->sprite();
                if (!sprite || !showsOnceActive(*image)) continue;
                sprite->remakeReleasedLevels();
                sprite->prepare(likelyDensity(*image, *sprite), sprite->repeats());
                if (sprite->isWaiting()) queued->push_back(sprite);
            }
        }
        const auto waiting = [](const Handle<Sprite>& sprite) { return sprite.get() && sprite->isWaiting(); };
        if (std::ranges::none_of(*queued, waiting)) return true;
        Sprite::makeWaitingLevels(budget);
        return std::ranges::none_of(*queued, waiting);
    };
}

} // namespace vrk::ScenePictures
