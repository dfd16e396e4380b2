#pragma once

#include "game/base.h"
#include "platform/engine/content/asset.h"
#include "platform/engine/render/components/camera.h"

namespace game {

/// A small renderer of given cameras: each clears its target by its flags, then draws its opaque renderers and then
/// the others, with no sky, lights or shadows. The frame's own cameras keep the engine's renderer; this one serves
/// one-off renders.
class MyPipeline {
public:
    /// The name of the pass, for profilers.
    static constexpr std::string_view commandBufferName = "Render Camera";

    void render(std::span<const Handle<Camera>> cameras);

    /// Colour is cleared for solid-colour and depth-only cameras alike, as this pipeline always did.
    static bool clearsColor(CameraClearFlags flags) { return (static_cast<int>(flags) & 2) != 0; }
    /// There is no depth buffer here, so this only tells.
    static bool clearsDepth(CameraClearFlags flags) { return (static_cast<int>(flags) & 3) != 0; }

private:
    void renderCamera(Camera& camera);
};

/// The asset that makes the pipeline.
class MyPipelineAsset final : public Asset {
public:
    std::unique_ptr<MyPipeline> createPipeline() const { return std::make_unique<MyPipeline>(); }
};

} // namespace game
