/*
 * Reads engine.yaml whole into one record and then hands its parts to the application, the layers,
 * the sorting layers and the screen. The layers are named before the collisions are read, since
 * those may use the names.
 */
#include "platform/engine/content/engine_settings.h"

#include <map>

#include "core/fields/codecs.h"
#include "platform/engine/scene/layers.h"
#include "platform/engine/system/application.h"
#include "platform/engine/window/screen.h"

namespace kestrum {
namespace {

struct EngineSettings {
    ProductInfo product;
    std::vector<std::string> scenes;
    std::map<std::string, int> layers, sortingLayers;
    /// Read once the layers have their names.
    AssetNode collisions;
    /// Width over height.
    Option<float> narrowestShape;
    QEL_FIELDS(product, scenes, layers, sortingLayers, collisions, narrowestShape)
};

// A layer with an entry ends up colliding with the layers it lists. The first pass switches off
// all its pairs and the second switches on the listed ones. In a single pass, with A listing B and
// B listing nothing, B's entry would switch its pair with A off after A's had switched it on.
void applyCollisions(const AssetNode& collisions) {
    for (const bool listed : {false, true}) {
        for (const auto& entry : collisions.entries()) {
            const auto others = listed ? readAsset<LayerMask>(entry.value) : LayerMask::everything();
            for (int other = 0; other < layerCount; ++other) {
                if (others.contains(other)) Layers::setCollides(readLayer(entry.key), other, listed);
            }
        }
    }
}

} // namespace

std::vector<std::string> applyEngineSettings(const AssetNode& file) {
    const auto settings = readAsset<EngineSettings>(file);
    Application::product() = settings.product;
    for (const auto& [name, layer] : settings.layers) Layers::setName(readLayer(file.at("layers").at(name)), name);
    for (const auto& [name, value] : settings.sortingLayers) SortingLayer::define(name, value);
    applyCollisions(settings.collisions);
    Screen::setNarrowestShape(settings.narrowestShape);
    return settings.scenes;
}

} // namespace kestrum
