#pragma once

#include <functional>

#include "core/collections/deque.h"
#include "core/math/curve.h"
#include "core/record.h"
#include "platform/engine/render/components/line_renderer.h"
#include "platform/engine/render/components/mesh_renderer.h"
#include "toolkit/base.h"

// Flat triangle strips for lines, ropes and fading trails in the 2D world.
namespace vrk {

/// The two outer points of a strip at one node.
struct CornersData {
    Vector3 res1, res2;
};

/// The geometry that the line and rope generators share. perp(v) is (−v.y, v.x).
namespace MeshGenerationHelpers {

float crossProduct(Vector2 v, Vector2 w);
/// The edges at the start of a segment from `cur` to `next`, `dist` to either side.
CornersData findCornersSimpleA(Vector2 cur, Vector2 next, float dist);
/// The edges at the end of a segment from `prev` to `cur`.
CornersData findCornersSimpleB(Vector2 prev, Vector2 cur, float dist);
/// A mitred joint, or the outgoing edge where the segments are nearly parallel.
CornersData findCorners(Vector2 prev, Vector2 cur, Vector2 next, float dist, float linesParallelEps);
/// Between `y1` and `y2`; with tension and bias 0 a Catmull-Rom spline.
float Hermite(float y0, float y1, float y2, float y3, float t, float tension, float bias);

} // namespace MeshGenerationHelpers

/// A strip along nodes whose width and colour follow a curve and a gradient over its length. Its lists only grow, so
/// a strip updated every frame stops allocating once it has been as long as it gets.
class LineMeshGenerator {
public:
    static constexpr float LINES_PARALLEL_EPS = 0.2f;

    struct NodeData {
        /// Only x and y shape the strip.
        Vector3 relativePosition;
        float distanceToPrevNode = 0;

        QEL_RECORD(NodeData, relativePosition, distanceToPrevNode)
    };
    using GetNode = std::function<NodeData(std::int32_t index)>;

    /// The new mesh becomes the renderer's.
    LineMeshGenerator(float width, MeshRenderer& meshFilter, Gradient colorGradient, AnimationCurve curve);

    /// Nothing for fewer than two nodes.
    void update(std::int32_t nodeCount, float totalLength, const GetNode& getNode);

    Handle<Mesh> mesh() const { return m_; }
    float width(float progress) const { return curve_.evaluate(progress) * halfWidth_; }

private:
    template <class T>
    static void setOrAdd(std::vector<T>& list, T value, std::size_t index);
    void addDataForSegment(const CornersData& corners, Color32 color, std::size_t& index, float progress);
    void fillTriangle(std::size_t nextVertex);

    std::vector<Vector3> vertices_;
    std::vector<std::uint32_t> triangles_;
    std::vector<Vector2> uvs_;
    std::vector<Color32> colors_;
    float halfWidth_;
    Handle<Mesh> m_;
    Gradient colorGradient_;
    AnimationCurve curve_;
};

/// A smooth strip through a chain of transforms, with `subSegments` points between each two of them.
class RopeMeshGenerator {
public:
    /// Needs two transforms and a positive `subSegments`, else throws `ArgumentException`.
    RopeMeshGenerator(std::int32_t subSegments, float width, std::vector<Handle<Transform>> transforms,
                      MeshRenderer& meshFilter);

    /// Follows the transforms' current local positions.
    void update();

    std::int32_t totalSegments() const { return totalSegments_; }
    Handle<Mesh> mesh() const { return m_; }

private:
    Vector2 point(std::int32_t index) const;
    void computeVertices();

    std::int32_t subSegments_;
    std::int32_t totalSegments_;
    float width_;
    std::vector<Handle<Transform>> transforms_;
    Handle<Mesh> m_;
};

/// Records where its node has been for `duration` seconds of scaled time, newest first, after all updates.
class TrailDrawerBase : public SceneComponent {
public:
    struct NodeData {
        float time = 0;
        Vector3 position;
        /// To the next newer node; 0 for the newest.
        float distanceToPrevNode = 0;

        QEL_RECORD(NodeData, time, position, distanceToPrevNode)
    };

    /// Seconds a point lives.
    float duration = 0;
    float minVertexDistance = 0;
    /// Units a second by which the whole trail drifts.
    Vector3 forcedLocalSpeed, forcedWorldSpeed;
    bool useWorldSpace = true;
    QEL_FIELDS(duration, minVertexDistance, forcedLocalSpeed, forcedWorldSpeed, useWorldSpace)

    void setForcedLocalSpeed(Vector3 speed) { forcedLocalSpeed = speed; }
    void setForcedWorldSpeed(Vector3 speed) { forcedWorldSpeed = speed; }
    const Deque<NodeData>& nodes() const { return nodes_; }

    /// One frame's recording: drift, expiry and a new point.
    void step(float time, float deltaTime);

protected:
    Vector3 currentPosition() const;
    virtual void draw() = 0;

    Deque<NodeData> nodes_;

private:
    void lateUpdate() override;
};

/// Draws the trail as a strip of `trailWidth` through the node's mesh renderer.
class TrailDrawer final : public TrailDrawerBase {
public:
    float trailWidth = 3;
    Gradient color;
    AnimationCurve widthMultiplierCurve = AnimationCurve::linear(0, 1, 1, 1);
    QEL_DERIVED_FIELDS(TrailDrawerBase, trailWidth, color, widthMultiplierCurve)

    /// Null until the first drawing.
    Handle<Mesh> mesh() const { return generator_ ? generator_->mesh() : nullptr; }

private:
    void draw() override;

    std::unique_ptr<LineMeshGenerator> generator_;
    bool missingRendererLogged_ = false;
};

/// Hands the trail's points to a line renderer, newest first.
class LineRendererTrailDrawer final : public TrailDrawerBase {
public:
    Handle<LineRenderer> lineRenderer;
    QEL_DERIVED_FIELDS(TrailDrawerBase, lineRenderer)

private:
    void draw() override;

    bool missingRendererLogged_ = false;
};

} // namespace vrk
