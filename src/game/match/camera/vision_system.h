#pragma once

#include "core/math/vector.h"
#include "game/base.h"
#include "platform/engine/render/assets/mesh.h"
#include "platform/engine/render/components/mesh_renderer.h"
#include "platform/lockstep/math/fp_vector.h"
#include "sim/state/fwd.h"

namespace game {

/// The node that shows the vision cone: two renderers of one mesh under a parent that sits at the eye.
class VisionBinding final : public SceneComponent {
public:
    Handle<Transform> visionMeshFiltersParent;
    Handle<MeshRenderer> visionMeshFilterBottom, visionMeshFilterAbove;
    QEL_FIELDS(required(visionMeshFiltersParent), visionMeshFilterBottom, visionMeshFilterAbove)
};

/// Covers what the shown character cannot see of the back layer: rays from its eye stop at the map and at bodies that
/// block the view, and a ring between those points and a circle of `RAY_LENGTH` hides the rest.
class VisionSystem {
public:
    static constexpr int RAYS = 369;
    /// World units.
    static constexpr int RAY_LENGTH = 35;

    explicit VisionSystem(Handle<Transform> meshTransform);
    VisionSystem(const VisionSystem&) = delete;

    /// For the renderers to show.
    Handle<Mesh> mesh() const { return mesh_; }

    /// Hides the cone unless `renderVision`; casts only while it shows.
    void update(const Frame& f, Vector2 playerPos, const Character& character, bool renderVision);
    /// The hidden area, as a ring.
    void generateOutside();
    /// The visible area, as a fan about the eye.
    void generateInside();
    void updateMesh(Vector3 position);

    /// Relative to the eye, one for each ray.
    const std::vector<Vector2>& points() const { return points_; }

private:
    Handle<Mesh> mesh_;
    Handle<Transform> meshTransform_;
    std::vector<Vector3> vertices_;
    std::vector<std::uint32_t> triangles_;
    std::vector<Vector2> points_;
};

} // namespace game
