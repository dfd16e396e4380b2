/*
 * Checks the strips of triangles built for lines, ropes and trails. The line tests feed nodes
 * through a callback and read back positions, indices and colours, while the rope takes its points
 * from a chain of transforms. The trail tests either disable the component and call its step()
 * with chosen times, or leave it enabled and let the fixture's step() run frames, so that a trail
 * isn't advanced from both sides.
 */
#include "toolkit/widgets/meshes.h"

#include "toolkit/support/toolkit_test.h"

namespace vrk {
namespace {

using Node = LineMeshGenerator::NodeData;

class Meshes : public ToolkitTest {
protected:
    /// A generator of width 2 and a flat curve over a renderer of its own.
    LineMeshGenerator line() {
        const auto renderer = SceneNode::create()->addComponent<MeshRenderer>();
        return LineMeshGenerator(2, *renderer, Gradient::between(Color::red, Color::blue), AnimationCurve::constant(1));
    }
    // Makes the callback that update() asks for node i. It holds its own copy of the points, so it
    // stays valid after the argument is gone. The distance is measured back to the node before,
    // and is 0 for the first, which has none.
    static LineMeshGenerator::GetNode through(std::vector<Vector2> points) {
        return [points](std::int32_t i) {
            const float distance = i == 0 ? 0 : Vector2::distance(points[i], points[i - 1]);
            return Node{{points[i].x, points[i].y, 0}, distance};
        };
    }
    static std::vector<float> ys(const Mesh& mesh) {
        std::vector<float> all;
        for (const auto& vertex : mesh.vertices) all.push_back(vertex.position.y);
        return all;
    }
};

TEST_F(Meshes, AStraightLineIsAStripOfItsWidth) {
    auto generator = line();
    generator.update(3, 20, through({{0, 0}, {10, 0}, {20, 0}}));
    const auto& mesh = *generator.mesh();
    // Each node gives two vertices, half the width of 2 to either side.
    EXPECT_THAT(ys(mesh), testing::ElementsAre(1, -1, 1, -1, 1, -1));
    // Two segments of two triangles, three indices each.
    EXPECT_EQ(mesh.triangles.size(), 12U);
    EXPECT_EQ(mesh.vertices[0].color, Color32(Color::red));
    EXPECT_EQ(mesh.vertices[5].color, Color32(Color::blue));
    // Vertex 3 is the second one of the middle node: 10 of the length of 20 gives u = 0.5, and v =
    // 1 is the lower edge.
    EXPECT_EQ(mesh.vertices[3].uv, Vector2(0.5f, 1));
}

TEST_F(Meshes, ASharpTurnLeavesTheSegmentsUnjoined) {
    auto generator = line();
    // Out along x and back at 45 degrees.
    generator.update(3, 20, through({{0, 0}, {10, 0}, {0, 10}}));
    const auto& mesh = *generator.mesh();
    // The middle node gets two pairs of vertices, one for each segment. A shared mitre would run
    // far out at such a sharp turn.
    EXPECT_EQ(mesh.vertices.size(), 8U);
    // The first segment uses vertices 0 to 3 and the second 4 to 7, so no triangle spans the turn.
    EXPECT_THAT(mesh.triangles, testing::ElementsAre(0, 2, 1, 3, 1, 2, 4, 6, 5, 7, 5, 6));
}

TEST_F(Meshes, NearlyParallelSegmentsTakeTheOutgoingEdge) {
    const auto corners = MeshGenerationHelpers::findCorners({0, 0}, {10, 0}, {20, 1}, 1, 0.2f);
    // Edges that are nearly parallel meet at a poorly defined point. The corner is taken from the
    // outgoing segment instead: (-1, 10) is perpendicular to its direction (10, 1), and the sign
    // picks the side on the right of travel.
    const Vector2 outgoing = Vector2(-1, 10).normalized() * -1;
    EXPECT_NEAR(corners.res1.x, 10 + outgoing.x, 1e-5f);
    EXPECT_NEAR(corners.res1.y, outgoing.y, 1e-5f);
    const auto mitred = MeshGenerationHelpers::findCorners({0, 0}, {10, 0}, {10, 10}, -1, 0.2f);
    // At a right angle the edges do cross. On the left side they are y = 1 and x = 10 - 1, hence
    // (9, 1).
    EXPECT_EQ(mitred.res1.xy(), Vector2(9, 1));
}

TEST_F(Meshes, OneNodeChangesNothingAndALineOfNoLengthHasNoNaN) {
    auto generator = line();
    generator.update(1, 0, through({{0, 0}}));
    EXPECT_TRUE(generator.mesh()->vertices.empty());
    // Both the distances and the total length are 0, so a plain division of one by the other would
    // give NaN.
    generator.update(3, 0, through({{5, 5}, {5, 5}, {5, 5}}));
    for (const auto& vertex : generator.mesh()->vertices) EXPECT_FALSE(std::isnan(vertex.position.x));
}

TEST_F(Meshes, ARopeHasSubSegmentsBetweenItsTransforms) {
    const auto root = spawn("children: {A: {position: [0, 0]}, B: {position: [10, 0]}, C: {position: [20, 5]}}");
    std::vector<Handle<Transform>> chain;
    for (const char* name : {"A", "B", "C"}) chain.push_back(root->find(name)->transform());
    const auto renderer = root->addComponent<MeshRenderer>();
    RopeMeshGenerator rope(4, 2, chain, *renderer);
    // Two gaps of 4 sub-segments plus the closing end make 9 cross-sections. With two vertices
    // each that is 18, and the 8 strips between them take 8 * 6 = 48 indices.
    EXPECT_EQ(rope.totalSegments(), 9);
    EXPECT_EQ(renderer->mesh->vertices.size(), 18U);
    EXPECT_EQ(renderer->mesh->triangles.size(), 48U);
    // The last cross-section has index 8 of 9, so v stops short of 1.
    EXPECT_EQ(renderer->mesh->vertices[17].uv, Vector2(1, 8.f / 9));
    // Vertices 8 and 9 belong to cross-section 4, the one at transform B, so their midpoint must
    // lie on B itself.
    const Vector3 middle = (renderer->mesh->vertices[8].position + renderer->mesh->vertices[9].position) / 2;
    EXPECT_NEAR(middle.x, 10, 1e-4f);
    EXPECT_NEAR(middle.y, 0, 1e-4f);

    chain[2]->setLocalPosition({20, 50, 0});
    // Moving a transform doesn't touch the mesh; update() reads the chain again.
    rope.update();
    EXPECT_GT(renderer->mesh->vertices[17].position.y, 40);
    EXPECT_THROW(RopeMeshGenerator(0, 2, chain, *renderer), ArgumentOutOfRangeException);
    EXPECT_THROW(RopeMeshGenerator(4, 2, {chain[0]}, *renderer), ArgumentException);
}

TEST_F(Meshes, AStillTrailKeepsOneNodeAfterTheOthersSlideAndExpire) {
    const auto node =
        spawn("LineRendererTrailDrawer: {duration: 1, minVertexDistance: 0.1, lineRenderer: .}\nLineRenderer:");
    const auto trail = node->getComponent<LineRendererTrailDrawer>();
    // Keeps the frame loop from advancing the trail, so that the times passed to step() are the
    // ones that count.
    trail->setEnabled(false);
    for (const auto& [time, x] : {std::pair{0.f, 0.f}, {0.5f, 1.f}, {1.f, 2.f}}) {
        node->transform().setPosition({x, 0, 0});
        trail->step(time, 0.5f);
    }
    trail->step(1.25f, 0.25f);
    ASSERT_EQ(trail->nodes().Count(), 3);
    // At 1.25 with a duration of 1, anything older than 0.25 has expired. The oldest node, from
    // time 0, isn't dropped but slides halfway towards the one from 0.5, so the tail shortens
    // smoothly instead of in jumps.
    const TrailDrawerBase::NodeData slid{0.25f, {0.5f, 0, 0}, 0.5f};
    EXPECT_EQ(trail->nodes()[2], slid);
    EXPECT_EQ(toText(slid), "NodeData(time: 0.25, position: (0.5, 0.0, 0.0), distanceToPrevNode: 0.5)");
    // Nodes are stored newest first, so the previous node is the newer neighbour and the newest
    // has a distance of 0.
    EXPECT_EQ(trail->nodes()[0].distanceToPrevNode, 0);
    EXPECT_EQ(trail->nodes()[1].distanceToPrevNode, 1);
    trail->step(3, 1.75f);
    // The limit is now 2 and the older nodes are gone, but one is kept so the trail has a start to
    // grow from.
    EXPECT_EQ(trail->nodes().Count(), 1);
}

TEST_F(Meshes, ATrailDriftsByItsOwnTurnedSpeedAndDrawsNewestFirst) {
    const auto node = spawn("LineRendererTrailDrawer: {duration: 10, lineRenderer: .}\nLineRenderer:\nrotation: 90");
    const auto trail = node->getComponent<LineRendererTrailDrawer>();
    trail->setEnabled(false);
    trail->setForcedLocalSpeed({1, 0, 0});
    trail->step(0, 0);
    trail->step(1, 1);
    ASSERT_EQ(trail->nodes().Count(), 2);
    const Vector3 drifted = trail->nodes()[1].position;
    EXPECT_NEAR(drifted.x, 0, 1e-5f);
    // The local speed (1, 0, 0) turned by 90 degrees points up, so one second moves the older node
    // to (0, 1).
    EXPECT_NEAR(drifted.y, 1, 1e-5f);

    // The drift must stop before frames run, or the positions below would no longer be those of
    // the node.
    trail->setForcedLocalSpeed({});
    trail->setEnabled(true);
    for (int i = 1; i <= 3; ++i) {
        node->transform().setPosition({static_cast<float>(i), 0, 0});
        step();
    }
    const auto& positions = node->getComponent<LineRenderer>()->positions;
    ASSERT_GE(positions.size(), 3U);
    EXPECT_EQ(positions[0], Vector3(3, 0, 0));
    EXPECT_EQ(positions[1], Vector3(2, 0, 0));
}

TEST_F(Meshes, ATrailDrawsAStripBehindItsNode) {
    const auto node = spawn("TrailDrawer: {duration: 10, trailWidth: 1}\nMeshRenderer:\nrotation: 30");
    for (int i = 0; i < 4; ++i) {
        node->transform().setPosition({static_cast<float>(i), 0, 0});
        step();
    }
    const auto mesh = node->getComponent<TrailDrawer>()->mesh();
    ASSERT_TRUE(mesh);
    // Four nodes with two vertices each, and three strips of six indices between them.
    EXPECT_EQ(mesh->vertices.size(), 8U);
    EXPECT_EQ(mesh->triangles.size(), 18U);
    EXPECT_EQ(mesh->vertices[0].position.x, 0);
    // Vertices are relative to the node, now at x = 3, so the oldest point at 0 comes out as -3.
    // The rotation of 30 is reset to identity, since it would turn these offsets a second time.
    EXPECT_EQ(mesh->vertices[7].position.x, -3);
    EXPECT_EQ(node->transform().rotation(), Quaternion::identity);

    spawn("TrailDrawer: ");
    step(3);
    EXPECT_THAT(takeErrors(), testing::ElementsAre(testing::HasSubstr("has no mesh renderer to draw with")));
}

} // namespace
} // namespace vrk
