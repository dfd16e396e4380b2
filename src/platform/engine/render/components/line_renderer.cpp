/*
 * Draws lines and trails as a flat band of quads along a list of points. `worldPoints` collects
 * the points through `appendWorldPoints`, which lines and trails each supply, and both `bounds`
 * and `draw` build on the result. Trails add a recording step, `recordAll`, which samples their
 * positions over time.
 */
#include "platform/engine/render/components/line_renderer.h"

#include <algorithm>

#include "core/math/vector_exts.h"
#include "platform/engine/loop/time.h"
#include "platform/engine/render/painter.h"

namespace kestrum {
namespace {

/// How far a sharp corner may stick out, in half widths.
constexpr float miterLimit = 2;

/// From a point to the band's left edge, for a half width of 1.
Vector2 edgeOffset(const std::vector<Vector3>& points, size_t i) {
    // Needs at least two points, with neighbours that differ, or a segment has no direction.
    const size_t last = points.size() - 1;
    const bool closed = points.front() == points.back();
    const auto direction = [&](size_t from) { return (points[from + 1] - points[from]).xy().normalized(); };
    // In a closed line the ends borrow each other's segment: with 5 points, point 0 comes in along
    // segment 3 and point 4 goes out along segment 0.
    const auto in = direction(i > 0 ? i - 1 : closed ? last - 1 : 0);
    const auto out = direction(i < last ? i : closed ? 0 : last - 1);
    const auto mean = (in + out).normalized();
    // Dividing by the cosine of half the turn keeps the width even: a right angle gives 1 / 0.707
    // = 1.41. The floor of 0.5 caps this at 2.
    return VectorExts::rotate90(mean) / std::max(Vector2::dot(mean, out), 1 / miterLimit);
}

} // namespace

const std::vector<Vector3>& RibbonRenderer::worldPoints() const {
    // One buffer serves all ribbons, so the result holds only until the next call on any of them.
    static auto& points = *new std::vector<Vector3>;
    points.clear();
    appendWorldPoints(points);
    // Drops only neighbouring repeats, so the point that closes a loop survives.
    points.erase(std::unique(points.begin(), points.end()), points.end());
    return points;
}

float RibbonRenderer::widthAt(float along) const {
    return widthMultiplier * (widthCurve.keys.empty() ? 1 : widthCurve.evaluate(along));
}

Bounds RibbonRenderer::bounds() {
    const auto& points = worldPoints();
    Bounds box(points.empty() ? transform().position() : points.front(), {});
    for (const auto point : points) box.encapsulate(point);
    float widest = widthAt(0);
    for (const auto& key : widthCurve.keys) widest = std::max(widest, key.value * widthMultiplier);
    // Leaves room for the longest corner: a width of 1 adds 1 unit each way.
    box.extents += Vector2::one * (widest * miterLimit / 2);
    return box;
}

void RibbonRenderer::draw(Painter& painter) {
    const auto& points = worldPoints();
    if (points.size() < 2) return;
    float length = 0, travelled = 0;
    // Summed beforehand so that `along` runs from 0 to 1; with repeats gone it isn't zero.
    for (size_t i = 1; i < points.size(); ++i) length += Vector3::distance(points[i - 1], points[i]);

    static auto& quads = *new std::vector<Vertex>;
    quads.clear();
    Vertex left, right;
    for (size_t i = 0; i < points.size(); ++i) {
        if (i > 0) {
            travelled += Vector3::distance(points[i - 1], points[i]);
            // Uses the previous point's edges before they are overwritten below. Three points give
            // two quads, 8 vertices.
            quads.insert(quads.end(), {right, left});
        }
        const float along = travelled / length;
        const auto offset = edgeOffset(points, i) * (widthAt(along) / 2);
        const Color32 color = colorGradient.evaluate(along);
        left = {points[i] + offset, {along, 1}, color, {along, 1}};
        right = {points[i] - offset, {along, 0}, color, {along, 0}};
        if (i > 0) quads.insert(quads.end(), {left, right});
    }
    painter.draw({.vertices = quads, .sprite = sprite.get(), .material = sharedMaterial.get()});
}

void LineRenderer::appendWorldPoints(std::vector<Vector3>& points) const {
    for (const auto point : positions) points.push_back(useWorldSpace ? point : transform().transformPoint(point));
    if (loop && points.size() > 2) points.push_back(points.front());
}

void TrailRenderer::onEnable() {
    RibbonRenderer::onEnable();
    EnabledList<TrailRenderer>::add(*this);
}

void TrailRenderer::onDisable() {
    EnabledList<TrailRenderer>::remove(*this);
    RibbonRenderer::onDisable();
    clear();
}

void TrailRenderer::recordAll() {
    for (auto* trail : EnabledList<TrailRenderer>::all()) trail->record();
}

void TrailRenderer::record() {
    const double now = Time::timeAsDouble();
    // Runs even when not emitting, so that an old trail still fades.
    std::erase_if(points_, [&](const Point& point) { return now - point.time > time; });
    const auto position = transform().position();
    // Measured from the last kept point, so slow steps add up: with a minimum of 0.1, steps of
    // 0.04 record on the third.
    if (emitting && (points_.empty() || Vector3::distance(points_.back().position, position) >= minVertexDistance)) {
        points_.push_back({position, now});
    }
}

void TrailRenderer::appendWorldPoints(std::vector<Vector3>& points) const {
    // The live position leads, newest first, so the band stays attached to its node between
    // recordings.
    if (emitting) points.push_back(transform().position());
    for (auto point = points_.rbegin(); point != points_.rend(); ++point) points.push_back(point->position);
}

} // namespace kestrum
