#pragma once

#include "platform/engine/ui/graphics/mesh_effect.h"
#include "platform/engine/ui/layout/layout.h"
#include "toolkit/components/pointer_forwarders.h"
#include "toolkit/components/sinusoid_scale.h"

// Components that place, scale or deform UI rectangles, and fit them to the screen's shape and safe area.
namespace vrk {

/// Lines up the active children along one axis; only `recalculateLayout` moves them.
class SimpleLayout final : public UIBehaviour {
    Axis axis_ = Axis::Horizontal;
    float marginFront_ = 0;
    float marginBack_ = 0;
    float spacing_ = 10;
    bool resizeParent_ = false;

public:
    QEL_FIELDS(storedAs(axis_, "_axis"), storedAs(marginFront_, "_marginFront"), storedAs(marginBack_, "_marginBack"),
               storedAs(spacing_, "_spacing"), storedAs(resizeParent_, "_resizeParent"))

    float spacing() const { return spacing_; }
    /// Lays out again at once.
    void setSpacing(float spacing);
    void recalculateLayout();
};

/// Shears the graphic's mesh: x gains y × `xSkew`, y gains x × `ySkew`.
class Skew final : public MeshEffect {
public:
    float xSkew = 0, ySkew = 0;
    QEL_FIELDS(xSkew, ySkew)

    void modifyMesh(MeshBuilder& mesh) override;
};

/// Grows a target while the primary button holds it down, and gives the scale back on release.
class UIDownScale : public PointerDownUp {
public:
    float scale = 1.1f;
    /// Its own transform when left out.
    Handle<Transform> target;
    QEL_FIELDS(scale, target)

    bool isDown() const { return isDown_; }

protected:
    virtual Vector3 targetLocalScale() const { return target->localScale(); }
    virtual void setTargetLocalScale(Vector3 scale) { target->setLocalScale(scale); }
    /// After a release has restored the scale.
    virtual void onPointerUp() {}

    void awake() override;
    void onPointerDown(PointerEventData& event) override;
    void onPointerUp(PointerEventData& event) override;

private:
    void pointerDown();
    void pointerUp();

    Vector3 previous_;
    bool isDown_ = false;
    Handle<SinusoidScale> animation_;
};

/// Lays its rectangle out larger than the parent and scales it back, so that content made for `aspectRatio` fits a
/// narrower parent.
class CanvasAspectRatioExpander final : public LayoutBehaviour, public LayoutController {
public:
    float aspectRatio = 16.f / 9.f;
    QEL_FIELDS(aspectRatio)

    /// "{0}:9" of the ratio times 9.
    std::string humanReadable() const;
    void applyLayout(Axis) override { selfLayout(); }
    void selfLayout();

private:
    void init();
    void awake() override { init(); }
    void start() override { selfLayout(); }
    void onEnable() override;
    void onDisable() override;
    void onRectTransformDimensionsChange() override { selfLayout(); }

    Handle<RectTransform> rt_, parent_;
    DrivenRects rtTracker_;
};

/// Scales a target so that its design size fits the rectangle measured.
class CanvasAspectRatioScaler : public LayoutBehaviour, public LayoutController {
public:
    enum class StretchMode : std::uint8_t { None = 0, Horizontal = 1, Vertical = 2 };
    QEL_NESTED_ENUM_NAMES(StretchMode, None, Horizontal, Vertical)

    Handle<RectTransform> target;
    float originalWidth = 0, originalHeight = 0;
    /// The scaled target still spans the whole measured side along this axis.
    StretchMode stretchMode = StretchMode::None;
    QEL_FIELDS(target, originalWidth, originalHeight, stretchMode)

    /// The largest at which the design size fits.
    float calculatedScale() const;
    float scale() const { return scale_; }
    void applyLayout(Axis) override { relayout(); }

protected:
    virtual void relayout();

private:
    void awake() override;
    void start() override { relayout(); }
    void onEnable() override;
    void onDisable() override;
    void onRectTransformDimensionsChange() override { relayout(); }

    Handle<RectTransform> transform_;
    DrivenRects rtTracker_;
    float scale_ = 1;
};

/// Also shrinks a target that is scaled down by a further `scaleGradientStrength`.
class CanvasAspectRatioScalerDown final : public CanvasAspectRatioScaler {
public:
    float scaleGradientStrength = 0.9f;
    QEL_DERIVED_FIELDS(CanvasAspectRatioScaler, scaleGradientStrength)

protected:
    void relayout() override;
};

/// Shrinks its node on screens narrower than the design ratio; never grows it.
class ScreenAspectRatioScaler final : public SceneComponent {
public:
    Vector2 originalAspectRatio{16, 9};
    QEL_FIELDS(originalAspectRatio)

    static float calculateLocalScale(Vector2 designRatio, Vector2 currentSize);

private:
    void update() override;

    Vector2 lastKnownScreenSize_;
};

/// Sets the anchors of a rectangle to the screen's safe area.
class ResizeToSafeAreaAnchors final : public UIBehaviour {
public:
    Handle<RectTransform> rt;
    QEL_FIELDS(storedAs(rt, "_rt"))

private:
    void awake() override { refresh(); }
    void update() override { refresh(); }
    void refresh();

    Rect lastSafeArea_;
};

/// Insets a rectangle by the unsafe margins of the screen; listed children reach back out to the edges.
class ResizeToSafeAreaOffsets final : public UIBehaviour {
public:
    Handle<RectTransform> rt;
    std::vector<Handle<RectTransform>> negativeOffsetLeft, negativeOffsetRight, negativeOffsetAll;
    QEL_FIELDS(storedAs(rt, "_rt"), storedAs(negativeOffsetLeft, "_negativeOffsetLeft"),
               storedAs(negativeOffsetRight, "_negativeOffsetRight"), storedAs(negativeOffsetAll, "_negativeOffsetAll"))

    // Each applies again in the next frame.
    void addToNegativeOffsetLeft(Handle<RectTransform> rect);
    void addToNegativeOffsetRight(Handle<RectTransform> rect);
    void addToNegativeOffsetAll(Handle<RectTransform> rect);

    /// `safeArea` and `screenSize` in pixels.
    void apply(Rect safeArea, Vector2 screenSize);

private:
    void awake() override;
    void update() override { refresh(); }
    void refresh();

    Handle<RectTransform> parent_;
    Rect lastSafeArea_;
    bool forceRefresh_ = false;
};

} // namespace vrk
