/*
 * Turns chains of points into flat triangle strips and records the moving points that make a
 * trail. A trail's late update runs `step`, which drifts, expires and adds nodes, then `draw`,
 * which hands them to a line generator or a line renderer. The line generator rebuilds its
 * triangles as the node count changes, while the rope fixes triangles and uvs at construction and
 * later rewrites positions. Both pass the corner helpers a negative distance, which puts `res1`
 * left of the direction of travel and keeps one winding.
 */
#include "toolkit/widgets/meshes.h"

#include "core/exts/number_exts.h"
#include "platform/engine/loop/time.h"
#include "platform/engine/system/debug.h"
#include "toolkit/geometry/math_utils.h"

namespace vrk {
namespace {

Vector2 perp(Vector2 v) { return {-v.y, v.x}; }
Vector3 flat(Vector2 v) { return {v.x, v.y, 0}; }

// The flag belongs to the calling drawer, so each reports once instead of every frame.
void logMissingRenderer(SceneComponent& drawer, std::string_view renderer, bool& logged) {
    if (std::exchange(logged, true)) return;
    Debug::logError(format("The trail on \"{0}\" has no {1} to draw with.", drawer.node().name(), renderer),
                    Handle<SceneComponent>(&drawer));
}

} // namespace

float MeshGenerationHelpers::crossProduct(Vector2 v, Vector2 w) { return v.x * w.y - v.y * w.x; }

// With `cur` (0, 0), `next` (1, 0) and `dist` −1, `n` is (0, 1): `res1` is (0, 1) and `res2` is
// (0, −1).
CornersData MeshGenerationHelpers::findCornersSimpleA(Vector2 cur, Vector2 next, float dist) {
    const Vector2 n = perp(cur - next).normalized() * dist;
    return {flat(cur + n), flat(cur - n)};
}

CornersData MeshGenerationHelpers::findCornersSimpleB(Vector2 prev, Vector2 cur, float dist) {
    const Vector2 n = perp(prev - cur).normalized() * dist;
    return {flat(cur + n), flat(cur - n)};
}

CornersData MeshGenerationHelpers::findCorners(Vector2 prev, Vector2 cur, Vector2 next, float dist,
                                               float linesParallelEps) {
    const Vector2 d1 = prev - cur, d2 = cur - next;
    const float m1 = d1.magnitude(), m2 = d2.magnitude();
    // A node on top of its neighbour has no direction there: the other segment's edge serves.
    if (m1 == 0 || m2 == 0) return m2 == 0 ? findCornersSimpleB(prev, cur, dist) : findCornersSimpleA(cur, next, dist);
    const Vector2 k1 = perp(d1) * dist / m1, k2 = perp(d2) * dist / m2;
    // Over m1 × m2 this is the sine of the turn, so an epsilon of 0.2 takes bends under about
    // 11.5° as straight. That also keeps the division by `c` away from 0.
    const float c = d2.x * d1.y - d2.y * d1.x;
    Vector2 offset = k2;
    if (!(linesParallelEps > std::abs(c) / (m1 * m2))) {
        const Vector2 e = k1 - k2;
        // Intersects the edge lines k1 + s × d1 and k2 + t × d2. For nodes (0, 0), (1, 0), (1, 1)
        // and `dist` −1, t is −1 and the offset (−1, 1), which gives the corners (0, 1) and (2,
        // −1).
        offset = k2 + d2 * ((e.x * d1.y - e.y * d1.x) / c);
    }
    return {flat(cur + offset), flat(cur - offset)};
}

float MeshGenerationHelpers::Hermite(float y0, float y1, float y2, float y3, float t, float tension, float bias) {
    return InterpolationUtils::hermite(y0, y1, y2, y3, t, tension, bias);
}

LineMeshGenerator::LineMeshGenerator(float width, MeshRenderer& meshFilter, Gradient colorGradient,
                                     AnimationCurve curve)
    : halfWidth_(width * 0.5f), m_(create<Mesh>()), colorGradient_(std::move(colorGradient)), curve_(std::move(curve)) {
    meshFilter.mesh = m_;
}

// `index` may be at most the list's size; beyond it, the value would land in an earlier slot than
// asked.
template <class T>
void LineMeshGenerator::setOrAdd(std::vector<T>& list, T value, std::size_t index) {
    if (index < list.size()) {
        list[index] = std::move(value);
    } else {
        list.push_back(std::move(value));
    }
}

// Moves `index` on to the next free vertex, from which `fillTriangle` counts back.
void LineMeshGenerator::addDataForSegment(const CornersData& corners, Color32 color, std::size_t& index,
                                          float progress) {
    setOrAdd(vertices_, corners.res1, index);
    setOrAdd(uvs_, Vector2(progress, 0), index);
    setOrAdd(colors_, color, index);
    setOrAdd(vertices_, corners.res2, index + 1);
    setOrAdd(uvs_, Vector2(progress, 1), index + 1);
    setOrAdd(colors_, color, index + 1);
    index += 2;
}

// Joins the last two vertex pairs, so both must have been added. For i = 4 the triangles are 0, 2,
// 1 and 3, 1, 2, wound alike.
void LineMeshGenerator::fillTriangle(std::size_t i) {
    const auto at = static_cast<std::uint32_t>(i);
    for (const std::uint32_t index : {at - 4, at - 2, at - 3, at - 1, at - 3, at - 2}) triangles_.push_back(index);
}

void LineMeshGenerator::update(std::int32_t nodeCount, float totalLength, const GetNode& getNode) {
    if (nodeCount <= 1) return;
    using namespace MeshGenerationHelpers;
    // Vertices left over from a longer strip stay in the lists and the mesh, but no triangle
    // refers to them.
    triangles_.clear();
    const auto p = [&](std::int32_t i) { return getNode(i).relativePosition.xy(); };
    std::size_t index = 0;

    addDataForSegment(findCornersSimpleA(p(0), p(1), -width(0)), colorGradient_.evaluate(0), index, 0);
    float travelled = 0;
    for (std::int32_t i = 1; i <= nodeCount - 2; ++i) {
        // Node i's distance reaches back to node i − 1. Distances 0, 2, 3, 5 with a total of 10
        // put the inner nodes at 0.2 and 0.5.
        travelled += getNode(i).distanceToPrevNode;
        // A line of no length has made no progress.
        const float progress = totalLength > 0 ? travelled / totalLength : 0;
        const float w = width(progress);
        const Color32 color = colorGradient_.evaluate(progress);
        const Vector2 prev = p(i - 1), cur = p(i), next = p(i + 1);
        // A mitre reaches 1.41 half widths at 90° and grows without bound as the angle closes.
        // Sharper bends therefore end one segment and start the next with separate pairs, which no
        // triangles join.
        if (Vector2::angle(prev - cur, next - cur) < 90) {
            addDataForSegment(findCornersSimpleB(prev, cur, -w), color, index, progress);
            fillTriangle(index);
            addDataForSegment(findCornersSimpleA(cur, next, -w), color, index, progress);
        } else {
            addDataForSegment(findCorners(prev, cur, next, -w, LINES_PARALLEL_EPS), color, index, progress);
            fillTriangle(index);
        }
    }
    addDataForSegment(findCornersSimpleB(p(nodeCount - 2), p(nodeCount - 1), -width(1)), colorGradient_.evaluate(1),
                      index, 1);
    fillTriangle(index);

    auto& mesh = *m_;
    mesh.vertices.resize(vertices_.size());
    for (std::size_t i = 0; i < vertices_.size(); ++i) mesh.vertices[i] = {vertices_[i], uvs_[i], colors_[i], uvs_[i]};
    mesh.triangles.assign(triangles_.begin(), triangles_.end());
}

RopeMeshGenerator::RopeMeshGenerator(std::int32_t subSegments, float width, std::vector<Handle<Transform>> transforms,
                                     MeshRenderer& meshFilter)
    : subSegments_(subSegments), width_(width), transforms_(std::move(transforms)), m_(create<Mesh>()) {
    // `point` divides by `subSegments_`, so zero must be refused before any vertex is computed.
    // The renderer gets the mesh last, so a throw leaves its old one in place.
    if (subSegments_ < 1)
        throw ArgumentOutOfRangeException("A rope needs at least one point a segment.", "subSegments");
    if (transforms_.size() < 2) throw ArgumentException("A rope runs through at least two transforms.", "transforms");
    // Three transforms with `subSegments` 4 give 4 × 2 + 1 = 9 points, the last on the final
    // transform. They make 18 vertices and 8 quads, hence 48 indices.
    totalSegments_ = subSegments_ * (static_cast<std::int32_t>(transforms_.size()) - 1) + 1;
    computeVertices();
    const int n = totalSegments_;
    auto& triangles = m_->triangles;
    triangles.resize(static_cast<std::size_t>(6 * n - 6));
    for (int i = 1; i < n; ++i) {
        const auto at = static_cast<std::uint32_t>(i);
        const std::array<std::uint32_t, 6> quad{2 * at - 2, 2 * at, 2 * at - 1, 2 * at + 1, 2 * at - 1, 2 * at};
        std::copy(quad.begin(), quad.end(), triangles.begin() + 6 * (i - 1));
    }
    for (int i = 0; i < n; ++i) {
        const float v = static_cast<float>(i) / static_cast<float>(n);
        m_->vertices[2 * i].uv = m_->vertices[2 * i].uv1 = {0, v};
        m_->vertices[2 * i + 1].uv = m_->vertices[2 * i + 1].uv1 = {1, v};
    }
    meshFilter.mesh = m_;
}

// With `subSegments_` 4, point 6 has s = 1 and t = 0.5, so it lies between transforms 1 and 2,
// while 0 and 3 bend the curve. Clamping repeats an end transform where a neighbour is lacking.
Vector2 RopeMeshGenerator::point(std::int32_t i) const {
    const std::int32_t s = i / subSegments_;
    const float t = static_cast<float>(i % subSegments_) / static_cast<float>(subSegments_);
    const std::int32_t last = static_cast<std::int32_t>(transforms_.size()) - 1;
    const auto c = [&](std::int32_t k) { return transforms_[std::clamp(k, 0, last)]->localPosition().xy(); };
    const Vector2 a = c(s - 1), b = c(s), d = c(s + 1), e = c(s + 2);
    return {MeshGenerationHelpers::Hermite(a.x, b.x, d.x, e.x, t, 0, 0),
            MeshGenerationHelpers::Hermite(a.y, b.y, d.y, e.y, t, 0, 0)};
}

void RopeMeshGenerator::computeVertices() {
    using namespace MeshGenerationHelpers;
    auto& vertices = m_->vertices;
    vertices.resize(static_cast<std::size_t>(2 * totalSegments_));
    Vector2 previous = point(0);
    for (std::int32_t i = 0; i < totalSegments_; ++i) {
        const Vector2 current = point(i);
        // The first point has no segment behind it, so it takes its edge from the one ahead.
        const auto corners = i == 0 ? findCornersSimpleA(current, point(1), -width_ / 2)
                                    : findCornersSimpleB(previous, current, -width_ / 2);
        vertices[2 * i].position = corners.res1;
        vertices[2 * i + 1].position = corners.res2;
        previous = current;
    }
}

void RopeMeshGenerator::update() { computeVertices(); }

Vector3 TrailDrawerBase::currentPosition() const {
    return useWorldSpace ? transform().position() : transform().localPosition();
}

void TrailDrawerBase::lateUpdate() {
    step(Time::time(), Time::deltaTime());
    draw();
}

void TrailDrawerBase::step(float time, float deltaTime) {
    if (forcedLocalSpeed != Vector3() || forcedWorldSpeed != Vector3()) {
        const Vector3 shift = (transform().transformDirection(forcedLocalSpeed) + forcedWorldSpeed) * deltaTime;
        // All nodes shift equally, so the distances stored between them stay valid.
        for (int i = 0; i < nodes_.Count(); ++i) nodes_[i].position += shift;
    }
    // Stops at one node, which stays however old it is.
    while (nodes_.Count() >= 2) {
        auto& oldest = nodes_[nodes_.Count() - 1];
        if (time <= oldest.time + duration) break;
        const auto& second = nodes_[nodes_.Count() - 2];
        if (time > second.time + duration) {
            nodes_.RemoveBack();
            continue;
        }
        // Only the oldest node has expired, so the tail is cut at the exact age limit instead of
        // dropping a whole segment. At time 10 with duration 1 and nodes from 8.8 and 9.2, the cut
        // is at 9, f is 0.5 and the oldest node moves halfway.
        const float f = math::inverseLerp(oldest.time, second.time, time - duration);
        const Vector3 p = Vector3::lerp(oldest.position, second.position, f);
        const float d = Vector3::distance(p, second.position);
        if (Extensions::FloatExts::approx0(d)) {
            nodes_.RemoveBack();
        } else {
            oldest = {time - duration, p, d};
        }
        break;
    }
    const Vector3 pos = currentPosition();
    if (nodes_.IsEmpty() || Vector3::distance(pos, nodes_[0].position) >= minVertexDistance) {
        nodes_.AddFront({time, pos, 0});
        if (nodes_.Count() > 1) nodes_[1].distanceToPrevNode = Vector3::distance(nodes_[1].position, pos);
    }
}

void TrailDrawer::draw() {
    // `trailWidth` is read once, when the generator is made; later changes to it don't reach the
    // strip. Without a renderer the search repeats at the next drawing.
    if (!generator_) {
        const auto renderer = getComponent<MeshRenderer>();
        if (!renderer) return logMissingRenderer(*this, "mesh renderer", missingRendererLogged_);
        generator_ = std::make_unique<LineMeshGenerator>(trailWidth, *renderer, color, widthMultiplierCurve);
    }
    float totalLength = 0;
    for (int i = 0; i < nodes_.Count(); ++i) totalLength += nodes_[i].distanceToPrevNode;
    const Vector3 origin = currentPosition();
    generator_->update(nodes_.Count(), totalLength, [this, origin](std::int32_t i) {
        const auto& node = nodes_[i];
        return LineMeshGenerator::NodeData{node.position - origin, node.distanceToPrevNode};
    });
    // The strip's points are plain offsets from the node, so a rotation would swing the whole
    // trail round. `step` runs earlier in the frame and still uses the node's rotation for
    // `forcedLocalSpeed`.
    transform().setRotation(Quaternion::identity);
}

void LineRendererTrailDrawer::draw() {
    if (!lineRenderer) return logMissingRenderer(*this, "line renderer", missingRendererLogged_);
    auto& positions = lineRenderer->positions;
    positions.resize(static_cast<std::size_t>(nodes_.Count()));
    for (int i = 0; i < nodes_.Count(); ++i) positions[i] = nodes_[i].position;
}

} // namespace vrk
