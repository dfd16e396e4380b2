/*
 * Builds a mesh over the area that a character cannot see. Each shown update casts a full turn of
 * rays from the eye, stores where each one ends relative to the eye, joins those ends into
 * triangles and copies them into the shared mesh. The point, vertex and index buffers are refilled
 * in that order and keep their capacity between frames. Generating alone changes only the buffers;
 * updateMesh must follow for the result to be drawn.
 */
#include "game/match/camera/vision_system.h"

#include "sim/data/assets/character_data.h"
#include "sim/data/map/body_data.h"
#include "sim/state/entities/character.h"
#include "sim/state/entities/map_bodies.h"
#include "sim/state/frame.h"
#include "sim/state/helpers/shape_exts.h"
#include "sim/systems/physics_queries.h"
#include "sim/values/fp_exts.h"

namespace game {
namespace {

Vector2 toFloats(FPVector2 v) { return {v.x.asFloat(), v.y.asFloat()}; }

/// Map geometry and the bodies that block the view, or that only the rules move, hide what lies behind them.
struct VisionHitFilter {
    const Frame& f;

    bool operator()(const DynamicHit& hit) const {
        // A hit without an entity is map geometry and blocks the view. Of the entities only an
        // AnchorableBody can block, and update relies on that when it casts the hit entity.
        if (!hit.entity) return true;
        const auto& entity = *static_cast<const Entity*>(hit.entity);
        if (entity.Type() != EntityTypes::AnchorableBody) return false;
        const auto& body = static_cast<const AnchorableBody&>(entity);
        return body.staticData(f).blocksVision || body.dynamicBody.isKinematic();
    }
};

} // namespace

VisionSystem::VisionSystem(Handle<Transform> meshTransform) : mesh_(create<Mesh>()), meshTransform_(meshTransform) {
    // The ring needs two vertices and two triangles for each ray: 738 vertices and 2214 indices
    // for 369 rays.
    vertices_.reserve(2 * RAYS);
    triangles_.reserve(6 * RAYS);
    points_.reserve(RAYS);
}

void VisionSystem::update(const Frame& f, Vector2 playerPos, const Character& character, bool renderVision) {
    meshTransform_->node().setActive(renderVision);
    if (!renderVision) return;
    // With a heightExtent of 1 and a headHeight of 0.5 the eye is 1.75 above playerPos.
    const float raise = 2 * character.heightExtent().asFloat() - 0.5f * character.currentShape().headHeight.asFloat();
    const Vector2 eyeFloat = playerPos + Vector2(0, raise);
    const FPVector2 eye(FP::fromFloatUnsafe(eyeFloat.x), FP::fromFloatUnsafe(eyeFloat.y));
    points_.clear();
    const VisionHitFilter filter{f};
    const FP length = RAY_LENGTH;
    for (int i = 0; i < RAYS; ++i) {
        // The angle comes from the index rather than from a running sum, so rounding does not
        // build up; ray 123 of 369 points at 120 degrees. generateOutside repeats this spacing for
        // its outer circle, so the two must change together.
        const FP angle = FP::piTimes2 * i / RAYS;
        const FPVector2 direction = FPExts::rotationVector(angle).a;
        const FPVector2 end = eye + direction * length;
        const DynamicHits hits =
            f.Scene().raycast(eye, direction, length, detrix::Layers::BACK.mask() | detrix::Layers::BOTH.mask());
        const Option<DynamicHit> hit = DynamicHitsExts::closestHit(hits, eye, false, filter);
        FPVector2 point = direction * length;
        if (hit) {
            const DynamicHit& h = hit.unsafeGet();
            point = h.point - eye;
            if (h.entity) {
                const auto& body = *static_cast<const AnchorableBody*>(static_cast<const Entity*>(h.entity));
                // The point moves to the far side of a blocking body, which leaves the body itself
                // in view and hides only what is behind it. Without an exit the entry point stays.
                if (const auto exit =
                        DynamicShapeExts::raycastExit(body.dynamicBody.shape, body.transform2D, eye, end)) {
                    point = exit.unsafeGet() - eye;
                }
            }
        }
        points_.push_back(toFloats(point));
    }
    generateOutside();
    updateMesh({eyeFloat, 0});
}

void VisionSystem::generateOutside() {
    vertices_.clear();
    triangles_.clear();
    for (int index = 0; index < static_cast<int>(points_.size()); ++index) {
        const float a = static_cast<float>(index) * 6.2831855f / RAYS;
        vertices_.push_back({points_[index], 0});
        vertices_.push_back({Vector2(std::cos(a), std::sin(a)) * static_cast<float>(RAY_LENGTH), 0});
    }
    const auto n = static_cast<std::uint32_t>(vertices_.size());
    for (std::uint32_t i = 0; i + 1 < n; i += 2) {
        // Even indices are inner points and odd ones outer points, so each step joins one pair to
        // the next with two triangles. The remainder closes the ring: at i = 736 of 738 vertices,
        // i + 2 and i + 3 become 0 and 1.
        triangles_.insert(triangles_.end(), {i, (i + 3) % n, i + 1, i, (i + 2) % n, (i + 3) % n});
    }
}

void VisionSystem::generateInside() {
    vertices_.clear();
    triangles_.clear();
    vertices_.push_back(Vector3::zero);
    for (const Vector2 point : points_) vertices_.push_back({point, 0});
    const auto n = static_cast<std::uint32_t>(points_.size());
    // Vertex 0 is the eye and point k is vertex k + 1, so the separate last triangle joins vertex
    // n back to vertex 1.
    for (std::uint32_t i = 1; i < n; ++i) triangles_.insert(triangles_.end(), {0, i + 1, i});
    if (n > 0) triangles_.insert(triangles_.end(), {0, 1, n});
}

void VisionSystem::updateMesh(Vector3 position) {
    Mesh& mesh = *mesh_;
    mesh.vertices.resize(vertices_.size());
    // The vertices are relative to the eye, so the transform has to move to the eye along with
    // them.
    for (size_t i = 0; i < vertices_.size(); ++i) mesh.vertices[i].position = vertices_[i];
    mesh.triangles = triangles_;
    meshTransform_->setLocalPosition(position);
}

} // namespace game
