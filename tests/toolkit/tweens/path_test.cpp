#include <gmock/gmock.h>

#include "platform/engine/scene/transform.h"
#include "toolkit/geometry/math_utils.h"
#include "toolkit/support/toolkit_test.h"
#include "toolkit/tweens/path/vector3_path.h"

namespace vrk {
namespace {

using Method = Vector3Path::InterpolationMethod;

Vector3Path path(Method method, std::vector<Vector3> nodes, int resolution = 100, bool closed = false) {
    return Vector3Path(method, closed, std::move(nodes), None, resolution);
}

void expectNear(Vector3 actual, Vector3 expected, float tolerance = 1e-4f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

TEST(Paths, AStraightPathIsAtConstantSpeedAlready) {
    const auto line = path(Method::Linear, {{0, 0, 0}, {10, 0, 0}});
    expectNear(line.evaluate(0.5f, false), {5, 0, 0});
    expectNear(line.evaluate(0.5f, true), {5, 0, 0});
    expectNear(line.evaluate(1.5f, true), {10, 0, 0});
    EXPECT_EQ(line.recalculatePercentage(1.5f), 1.5f) << "unchanged and unclamped";

    const auto eight = path(Method::Linear, {{0, 0, 0}, {8, 0, 0}}, 4);
    using Entry = Vector3Path::ConstantSpeedTable::Entry;
    EXPECT_THAT(eight.constantSpeedTable.entries(),
                testing::ElementsAre(Entry{0.25f, 2}, Entry{0.5f, 4}, Entry{0.75f, 6}, Entry{1, 8}));

    const auto bent = path(Method::Linear, {{0, 0, 0}, {2, 0, 0}, {2, 6, 0}});
    EXPECT_FLOAT_EQ(bent.points[1].percentageOfPathTraveled, 0.25f);
    EXPECT_FLOAT_EQ(bent.realLength, 8);
    expectNear(bent.evaluate(0.5f, false), {2, 2, 0});
}

TEST(Paths, ACurveAtConstantSpeedStaysWithinItsEnds) {
    const std::vector<Vector3> nodes{{0, 0, 0}, {1, 3, 0}, {5, 3, 0}, {6, 0, 0}};
    for (const Method method : {Method::CatmullRom, Method::Cubic, Method::Hermite}) {
        const auto curve = path(method, nodes);
        expectNear(curve.evaluate(-0.5f, true), curve.calculate(0));
        expectNear(curve.evaluate(0, true), nodes.front());
        expectNear(curve.evaluate(1.5f, true), curve.calculate(1));
        expectNear(curve.evaluate(1, true), nodes.back());
        const Vector3 beyond = curve.evaluate(1.2f, false);
        EXPECT_GT(Vector3::distance(beyond, nodes.back()), 0.01f) << "extrapolates the last segment";

        // Equal steps of the fraction cover nearly equal lengths.
        std::vector<float> steps;
        for (int i = 0; i < 10; ++i) {
            steps.push_back(Vector3::distance(curve.evaluate(i / 10.f, true), curve.evaluate((i + 1) / 10.f, true)));
        }
        const auto [shortest, longest] = std::minmax_element(steps.begin(), steps.end());
        EXPECT_LT(*longest / *shortest, 1.05f) << toText(method);
    }
}

TEST(Paths, EachMethodDrawsItsOwnSplineThroughTheNodes) {
    const std::vector<Vector3> nodes{{0, 0, 0}, {1, 3, 0}, {5, 3, 0}, {6, 0, 0}};
    const InterpolationUtils::GetPoint node = [&](int i) { return nodes[i]; };
    const std::pair<Method, Vector3 (*)(const InterpolationUtils::GetPoint&, float)> splines[] = {
        {Method::CatmullRom,
         [](const auto& at, float t) { return InterpolationUtils::catmullRomGetPt(at, 4, 1, t, false); }},
        {Method::Cubic, [](const auto& at, float t) { return InterpolationUtils::cubicGetPt(at, 4, 1, t, false); }},
        {Method::Hermite,
         [](const auto& at, float t) { return InterpolationUtils::hermiteGetPt(at, 4, 1, t, false, 0, 0); }},
    };
    for (const auto& [method, spline] : splines) {
        const auto curve = path(method, nodes);
        const float from = curve.points[1].percentageOfPathTraveled, to = curve.points[2].percentageOfPathTraveled;
        for (const float t : {0.25f, 0.5f, 0.75f}) {
            expectNear(curve.calculate(from + (to - from) * t), spline(node, t));
        }
    }
}

TEST(Paths, AClosedSplineLoopsOnlyWithMoreThanThreeNodes) {
    const std::vector<Vector3> square{{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}, {0, 0, 0}};
    const auto loop = path(Method::CatmullRom, square, 100, true);
    const auto open = path(Method::CatmullRom, square, 100, false);
    // Closed, the curve leaves the start along the direction it arrives in.
    const Vector3 out = loop.calculate(0.01f) - loop.calculate(0), in = loop.calculate(1) - loop.calculate(0.99f);
    EXPECT_GT(Vector3::dot(out.normalized(), in.normalized()), 0.9f);
    EXPECT_GT(Vector3::distance(loop.calculate(0.05f), open.calculate(0.05f)), 0.01f);

    const std::vector<Vector3> three{{0, 0, 0}, {4, 0, 0}, {4, 4, 0}};
    expectNear(path(Method::CatmullRom, three, 50, true).calculate(0.7f),
               path(Method::CatmullRom, three, 50, false).calculate(0.7f));
}

TEST(Paths, DegenerateSegmentsAndPathsStandOnANode) {
    const auto repeated = path(Method::Linear, {{0, 0, 0}, {0, 0, 0}, {4, 0, 0}});
    expectNear(repeated.calculate(0), {0, 0, 0});
    expectNear(repeated.calculate(0.5f), {2, 0, 0});
    const auto point = path(Method::Linear, {{3, 1, 0}, {3, 1, 0}});
    expectNear(point.evaluate(0.5f, true), {3, 1, 0});
    const auto curvedPoint = path(Method::Cubic, {{3, 1, 0}, {3, 1, 0}, {3, 1, 0}});
    expectNear(curvedPoint.evaluate(0.5f, true), {3, 1, 0});

    EXPECT_THROW(path(Method::Linear, {{0, 0, 0}}), ArgumentException);
    EXPECT_THROW(path(Method::Hermite, {{0, 0, 0}, {1, 0, 0}}, 1), ArgumentException);
    EXPECT_THROW(path(static_cast<Method>(4), {{0, 0, 0}, {1, 0, 0}}), ArgumentOutOfRangeException);
}

TEST(Paths, Texts) {
    const auto line = path(Method::Linear, {{0, 0, 0}, {8, 0, 0}}, 2);
    EXPECT_THAT(line.constantSpeedTable.ToString(),
                testing::StartsWith("ConstantSpeedTable(entries: [Entry(percentageOfPath: 0.5, "
                                    "summedDistanceFromPathStart: 4), Entry("));
    EXPECT_THAT(line.points[1].ToString(),
                testing::EndsWith("percentageOfPathTraveled: 1, realDistanceToThisPoint: 8)"));
    EXPECT_EQ(line.constantSpeedTable, line.constantSpeedTable);
    EXPECT_NE(line.constantSpeedTable, path(Method::Linear, {{0, 0, 0}, {8, 0, 0}}, 2).constantSpeedTable);
}

using PathBehaviours = ToolkitTest;

TEST_F(PathBehaviours, ARelativePathGivesWorldPointsAndIsKeptUntilInvalidated) {
    const auto node = spawn(R"(
position: [10, 0, 0]
scale: 2
Vector3PathBehaviour: {_relative: true, _method: CatmullRom, pathResolution: 20, _nodes: [[0, 0, 0], [1, 1, 0], [2, 0, 0]]}
)");
    const auto behaviour = node->getComponent<Vector3PathBehaviour>();
    const auto built = behaviour->path();
    EXPECT_FALSE(built->closed);
    EXPECT_EQ(built->constantSpeedTable.entries().size(), 20u) << "one entry for each step of its resolution";
    expectNear(built->evaluate(1, true), {14, 0, 0});
    EXPECT_LT(built->realLength, 4) << "lengths stay in local space";

    behaviour->_nodes.push_back({3, 3, 0});
    behaviour->_closed = true;
    EXPECT_EQ(behaviour->path(), built);
    behaviour->invalidate();
    EXPECT_NE(behaviour->path(), built);
    EXPECT_EQ(behaviour->path()->points.size(), 4u);
    EXPECT_TRUE(behaviour->path()->closed);
}

} // namespace
} // namespace vrk
