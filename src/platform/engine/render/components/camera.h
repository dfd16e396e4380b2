#pragma once

#include "platform/engine/render/assets/texture.h"
#include "platform/engine/render/projection.h"
#include "platform/engine/scene/node.h"

namespace kestrum {

class DrawOrder;
class Painter;

/// There is no depth buffer and no sky: the first two fill the target with the background, the others keep it.
enum class CameraClearFlags { Skybox = 1, SolidColor = 2, Depth = 3, Nothing = 4 };
QEL_ENUM_NAMES(CameraClearFlags, Skybox, SolidColor, Depth, Nothing)

/// Looks along its node's +z. While enabled it draws every frame.
class Camera final : public SceneComponent {
public:
    bool orthographic = false;
    /// Half the height of an orthographic view, in units.
    float orthographicSize = 5;
    /// The height of a perspective view, in degrees.
    float fieldOfView = 60;
    float nearClipPlane = 0.3f, farClipPlane = 1000;
    /// Cameras draw from the lowest to the highest.
    float depth = 0;
    LayerMask cullingMask = LayerMask::everything();
    CameraClearFlags clearFlags = CameraClearFlags::SolidColor;
    Color backgroundColor = Color::black;
    QEL_FIELDS(orthographic, orthographicSize, fieldOfView, nearClipPlane, farClipPlane, depth, cullingMask, clearFlags,
               backgroundColor)
    /// Null for the screen.
    Handle<RenderTexture> targetTexture;

    /// The enabled cameras in drawing order.
    static std::vector<Handle<Camera>> all();
    static void collectAll(std::vector<Handle<Camera>>& cameras);
    /// The first enabled camera on a node tagged "MainCamera", or null.
    static Handle<Camera> main();
    /// The camera that is drawing, or null.
    static Handle<Camera> current();

    Vector2 pixelSize() const;
    float aspect() const { return pixelSize().x / pixelSize().y; }
    Projection projection() const;

    // Screen points are pixels and viewport points 0..1, both from the lower left; their z is the distance along the
    // view axis, and may be negative.
    Vector3 worldToScreenPoint(Vector3 world) const { return projection().worldToPixel(world); }
    Vector3 screenToWorldPoint(Vector3 screen) const { return projection().pixelToWorld(screen); }
    Vector3 worldToViewportPoint(Vector3 world) const { return screenToViewportPoint(worldToScreenPoint(world)); }
    Vector3 viewportToWorldPoint(Vector3 viewport) const { return screenToWorldPoint(viewportToScreenPoint(viewport)); }
    Vector3 screenToViewportPoint(Vector3 screen) const { return {screen.xy() / pixelSize(), screen.z}; }
    Vector3 viewportToScreenPoint(Vector3 viewport) const { return {viewport.xy() * pixelSize(), viewport.z}; }

    /// Draws now, enabled or not. Without a window it still culls and runs the callbacks.
    void render();
    /// Culls, sorts and paints its view with `painter`.
    void paint(Painter& painter);

private:
    void onEnable() override;
    void onDisable() override;
};

} // namespace kestrum
