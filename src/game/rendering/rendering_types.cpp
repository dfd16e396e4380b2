/*
 * Registers the rendering types as object types in a single call; a new type of this kind has to
 * join the template argument list.
 */
#include "game/rendering/rendering_types.h"

#include "game/rendering/blurred_image.h"
#include "game/rendering/my_pipeline.h"
#include "game/rendering/render_background_to_texture.h"
#include "game/rendering/screen_utils.h"
#include "game/rendering/vrk_fog.h"
#include "platform/engine/content/registration.h"

namespace game {

void registerRenderingTypes() {
    registerObjectTypes<VRKFog, VRKShaderExpose, MyPipelineAsset, RenderBackgroundToTexture, SetUV1FullRect,
                        BlurredImage>();
}

} // namespace game
