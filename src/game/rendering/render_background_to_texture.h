#pragma once

#include "game/base.h"
#include "platform/engine/render/components/camera.h"
#include "platform/engine/render/components/renderer.h"
#include "sim/data/map/mode_settings.h"

namespace game {

/// Renders the static background of a map once into a texture on one quad, and switches off the renderers that the
/// texture now shows. Baked entities, what their destruction hides and particles keep drawing themselves.
class RenderBackgroundToTexture final : public SceneComponent {
public:
    /// Its sides, and the total, are capped.
    static constexpr int maxSide = 4096;
    static constexpr std::int64_t maxPixels = 10 * 1024 * 1024;

    Handle<Camera> camera;
    /// The quad that shows the result.
    Handle<Renderer> renderer;
    /// World units around the map on each side.
    float padding = 0;
    std::vector<SortingLayer> sortingLayers;
    QEL_FIELDS(camera, renderer, padding, sortingLayers)

    /// An instance of `template_` at the origin, run with the map size.
    static Handle<RenderBackgroundToTexture> runFromTemplate(Handle<RenderBackgroundToTexture> template_,
                                                             const MapSize& mapSize);
    /// Fits the camera to the map when a size is given, and renders.
    void run(Option<MapSize> mapSize);
    void run() { run(None); }
    /// Destroys the last texture.
    void dispose();

    Handle<RenderTexture> texture() const { return oldTexture_; }
    /// Width by height for a picture of `ratio` (height / width), within a side of `a`.
    static std::pair<int, int> textureSize(int a, float ratio);

protected:
    void onDestroy() override { dispose(); }

private:
    Owned<RenderTexture> oldTexture_;
};

} // namespace game
