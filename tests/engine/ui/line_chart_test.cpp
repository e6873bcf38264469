// The line chart graphic: where its points land in its rectangle and what it adds to the mesh.
#include "engine/ui/LineChart.h"

#include "engine/core/Scene.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace vx {
namespace {

struct Bounds {
    float minX = 1e9f, minY = 1e9f, maxX = -1e9f, maxY = -1e9f;
};

Bounds VertexBounds(const UiMeshBuilder& mesh, size_t& count) {
    Bounds b;
    count = 0;
    for (const auto& batch : mesh.GetBatches())
        for (const OverlayVertex& v : batch.vertices) {
            b.minX = std::min(b.minX, v.x);
            b.maxX = std::max(b.maxX, v.x);
            b.minY = std::min(b.minY, v.y);
            b.maxY = std::max(b.maxY, v.y);
            ++count;
        }
    return b;
}

TEST(LineChartTest, PointsMapFromTheChartRangesToTheRectangleClampedAtItsEdges) {
    Scene scene("Chart");
    auto* chart = scene.CreateObject("Chart")->AddComponent<UiLineChart>();
    chart->xMin = 10.0f;
    chart->xMax = 30.0f;
    chart->yMax = 50.0f;
    const Rect rect{100.0f, 200.0f, 400.0f, 300.0f};
    struct Case {
        Vec2 point, expected;
    };
    for (const Case& c : {Case{{10.0f, 0.0f}, {100.0f, 200.0f}}, Case{{30.0f, 50.0f}, {500.0f, 500.0f}},
                          Case{{20.0f, 25.0f}, {300.0f, 350.0f}}, Case{{0.0f, -5.0f}, {100.0f, 200.0f}},
                          Case{{99.0f, 80.0f}, {500.0f, 500.0f}}}) {
        const Vec2 at = chart->ToScreen(rect, c.point);
        EXPECT_FLOAT_EQ(at.x, c.expected.x) << c.point.x << "," << c.point.y;
        EXPECT_FLOAT_EQ(at.y, c.expected.y) << c.point.x << "," << c.point.y;
    }
}

TEST(LineChartTest, EverySegmentOfEverySeriesIsAQuadAroundItsLine) {
    Scene scene("Chart");
    auto* chart = scene.CreateObject("Chart")->AddComponent<UiLineChart>();
    chart->xMax = 10.0f;
    chart->yMax = 10.0f;
    chart->lineWidth = 4.0f;
    chart->series = {{{{0.0f, 10.0f}, {5.0f, 10.0f}, {10.0f, 0.0f}}, {1, 0, 0, 1}}, {{{0.0f, 5.0f}}, {0, 0, 1, 1}}};
    const Rect rect{0.0f, 0.0f, 100.0f, 100.0f};
    UiMeshBuilder mesh;
    chart->Populate(mesh, rect, 1.0f, {1.0f, 1.0f});
    size_t vertices = 0;
    const Bounds b = VertexBounds(mesh, vertices);
    // Two segments of the first series (a single point draws nothing), four corners each.
    EXPECT_EQ(vertices, 8u);
    // From (0, 100) along the top to (50, 100), then down to (100, 0); 2 px either side (the
    // segments' ends reach half a width further, so the corner at the top stands a little out).
    EXPECT_GE(b.maxY, 101.99f);
    EXPECT_LT(b.maxY, 103.0f);
    EXPECT_LT(b.minX, 0.0f);
    EXPECT_GT(b.maxX, 100.0f);
    EXPECT_LT(b.minY, 0.0f);
    EXPECT_GT(b.minY, -4.0f);

    // Nothing to draw: no series, or a zero-width line.
    UiMeshBuilder none;
    chart->lineWidth = 0.0f;
    chart->Populate(none, rect, 1.0f, {1.0f, 1.0f});
    EXPECT_EQ(none.GetBatches().empty() ? 0u : none.GetBatches().front().vertices.size(), 0u);
}

}  // namespace
}  // namespace vx
