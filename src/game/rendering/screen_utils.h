#pragma once

#include "game/base.h"
#include "platform/engine/ui/graphics/mesh_effect.h"
#include "reactive/values/rx_val.h"

namespace game::utils::ScreenUtils {

inline constexpr float INCHES_TO_MM = 25.4f;

/// The screen's dots per inch when it reports at least 10; else, on Android, the display's own figure when above 10;
/// else none.
Option<float> getDPI();
/// The mean of the display metrics' x and y dpi, through the phone's runtime.
float getAndroidDPI();
/// The screen's width and height in millimetres, following its size; none without a dpi. Worked out at first use.
const Option<RxVal<Vector2>>& physicalScreenSizeMM();

} // namespace game::utils::ScreenUtils

namespace game {

/// Gives every vertex of the graphic its place within the graphic's bounds, 0 to 1, as second texture coordinate.
class SetUV1FullRect final : public MeshEffect {
public:
    void modifyMesh(MeshBuilder& mesh) override { ModifyVertices(mesh.vertices); }
    static void ModifyVertices(std::vector<Vertex>& vertexList);
};

} // namespace game
