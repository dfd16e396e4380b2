#pragma once

#include "platform/engine/render/components/renderer.h"
#include "platform/engine/render/draw_order.h"
#include "platform/engine/ui/graphics/canvas_group.h"

namespace kestrum {

/// Draws the graphics of its subtree, parents first and siblings in order. A canvas inside another is drawn as part of
/// it unless it has `overrideSorting`, and takes the outermost one's mode and camera. Disabled, it hides its subtree.
class Canvas final : public Renderer {
public:
    enum class Mode {
        /// Over all cameras; the world's x and y are screen pixels.
        Overlay,
        /// Fills the view of `worldCamera`, sorted among its sprites. Without a camera it is an overlay.
        Camera,
        /// Stays where it is put, and any camera that sees its layer draws it.
        World,
    };
    QEL_NESTED_ENUM_NAMES(Mode, Overlay, Camera, World)

    Mode mode = Mode::Overlay;
    Handle<kestrum::Camera> worldCamera;
    float planeDistance = 100;
    bool overrideSorting = false;
    /// Off, the pointer passes through it.
    bool receivesInput = true;
    /// A sprite with this many pixels to its unit shows a pixel to each unit of the canvas.
    float referencePixelsPerUnit = 100;
    QEL_DERIVED_FIELDS(Sortable, mode, worldCamera, planeDistance, overrideSorting, receivesInput,
                       referencePixelsPerUnit)

    /// The nearest enabled canvas on the node or above it, or null.
    static Handle<Canvas> around(const SceneNode& node);
    Canvas& rootCanvas();
    RectTransform& rectTransform() const { return RectTransform::ensureOn(node()); }
    /// For converting screen points; null for an overlay.
    Handle<kestrum::Camera> eventCamera();
    /// Screen pixels to a unit of the canvas.
    float scaleFactor();

    /// The topmost graphic of any canvas that takes the pointer at that point, or null.
    static Handle<Graphic> raycast(Vector2 screenPoint);
    /// Fits the canvases to the screen and runs the pending layout, as each frame does before drawing.
    static void updateAll();
    static void paintOverlays(Painter& painter);
    /// Makes the pictures that this overlay draws, inactive or not, at the sizes at which it draws them now, and draws
    /// nothing: for one hidden now that shows later, such as a match's controls under its loading screen, whose first
    /// frame would rasterise them all. Its node is active for the length of the call. Between frames.
    void preparePictures();

    Bounds bounds() override;
    bool isSeenBy(const Painter& painter, const Bounds& bounds) const override;
    void draw(Painter& painter) override;

private:
    void awake() override;
    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

    const Canvas* outer() const;
    const Canvas& outermost() const;
    bool isOverlay() const;
    bool drawsItself() const;
    Vector2 pixelSize() const;
    void fitToScreen();
    /// The enabled canvases that draw themselves, back to front.
    static const std::vector<Canvas*>& sorted();
};

/// Makes the units of the screen canvas on its node follow the size of the screen.
class CanvasScaler final : public UIBehaviour {
public:
    /// The size that the UI was designed at.
    Vector2 referenceResolution{1920, 1080};
    /// 0 keeps the designed width, 1 the height. Left out, the canvas is at least the designed size both ways.
    Option<float> match;
    QEL_FIELDS(referenceResolution, match)

    float scaleFor(Vector2 screenSize) const;
};

/// Has the canvas draw the sprites, skeletons, particles and trails of its subtree at this node's place in the UI
/// order, faded and clipped like a graphic. Among themselves they are sorted as in the world.
class EmbeddedRenderers final : public RectPart<EmbeddedRenderers, &RectTransform::Parts::renderers> {
public:
    /// Takes the renderers that have joined each subtree away from the cameras.
    static void claimAll();
    void paint(Painter& painter);

private:
    void onEnable() override;
    void onDisable() override;
    void claim(const SceneNode& node);
    void release();

    std::vector<Handle<Renderer>> claimed_;
    DrawOrder order_;
};

} // namespace kestrum
