#pragma once

#include "core/math/curve.h"
#include "platform/engine/render/assets/sprite.h"
#include "platform/engine/render/components/renderer.h"

namespace kestrum {

/// A band along points in the xy plane. Width, colour and the texture's u run from its first point (0) to its last (1).
class RibbonRenderer : public Renderer {
public:
    Handle<Sprite> sprite;
    /// In world units.
    float widthMultiplier = 1;
    /// Empty is 1 throughout.
    AnimationCurve widthCurve;
    Gradient colorGradient;
    QEL_DERIVED_FIELDS(Renderer, sprite, storedAs(widthMultiplier, "width"), widthCurve,
                       storedAs(colorGradient, "color"))

    Bounds bounds() final;
    void draw(Painter& painter) final;

private:
    virtual void appendWorldPoints(std::vector<Vector3>& points) const = 0;
    /// Without points that repeat their predecessor; good until the next call on any ribbon.
    const std::vector<Vector3>& worldPoints() const;
    float widthAt(float along) const;
};

class LineRenderer final : public RibbonRenderer {
public:
    std::vector<Vector3> positions;
    bool useWorldSpace = true;
    bool loop = false;
    QEL_DERIVED_FIELDS(RibbonRenderer, positions, useWorldSpace, loop)

private:
    void appendWorldPoints(std::vector<Vector3>& points) const override;
};

/// The path that its node took lately, from the node backwards.
class TrailRenderer final : public RibbonRenderer {
public:
    /// How long a point lasts, in scaled seconds.
    float time = 0.5f;
    float minVertexDistance = 0.1f;
    bool emitting = true;
    QEL_DERIVED_FIELDS(RibbonRenderer, time, minVertexDistance, emitting)

    /// Forgets the path, so that a jump leaves no streak.
    void clear() { points_.clear(); }
    int positionCount() const { return static_cast<int>(points_.size()); }
    /// Notes the node's position on every enabled trail; once a frame, after all movement.
    static void recordAll();

private:
    friend class EnabledList<TrailRenderer>;
    struct Point {
        Vector3 position;
        double time;
    };

    void onEnable() override;
    void onDisable() override;
    void record();
    void appendWorldPoints(std::vector<Vector3>& points) const override;

    /// Oldest first.
    std::vector<Point> points_;
    int listIndex_ = -1;
};

} // namespace kestrum
