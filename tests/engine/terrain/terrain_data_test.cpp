// TerrainData on its own: resolutions, block round trips with clipping, sampling on a known
// slope, paint layers, trees and grass layers.
#include "engine/terrain/TerrainData.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using namespace vx;

TEST(TerrainData, ResolutionsRoundToWhatTheGridsSupport) {
    struct Case {
        int requested, height, alpha;
    };
    const Case cases[] = {{128, 129, 128}, {129, 129, 128}, {100, 129, 128}, {513, 513, 512},
                          {2, 3, 2},       {1, 3, 1},       {0, 3, 1}};
    for (const Case& c : cases) {
        TerrainData d;
        d.SetHeightmapResolution(c.requested);
        d.SetAlphamapResolution(c.requested);
        EXPECT_EQ(d.GetHeightmapResolution(), c.height) << c.requested;
        EXPECT_EQ(d.GetAlphamapResolution(), c.alpha) << c.requested;
        EXPECT_EQ(d.GetHeights(0, 0, 1, 1).size(), 1u);
    }
}

TEST(TerrainData, HeightBlocksRoundTripClipAndClamp) {
    TerrainData d;
    d.SetHeightmapResolution(17);
    d.SetSize({32, 50, 32});
    std::vector<float> block(4 * 3);
    for (size_t i = 0; i < block.size(); ++i) block[i] = 0.05f * static_cast<float>(i + 1);
    d.SetHeights(5, 7, 4, 3, block);  // 4 columns by 3 rows at x = 5, z = 7
    EXPECT_EQ(d.GetHeights(5, 7, 4, 3), block);
    // Row-major [z][x]: the value at row 2, column 1 of the block sits at (x 6, z 9).
    EXPECT_FLOAT_EQ(d.GetHeight(6, 9), block[2 * 4 + 1] * 50.0f);
    EXPECT_FLOAT_EQ(d.GetHeightsData()[9 * 17 + 6], block[2 * 4 + 1]);

    // A block that overhangs the grid writes only its inside part; reads outside clamp to edge.
    std::vector<float> edge(3 * 2, 0.5f);
    d.SetHeights(15, -1, 3, 2, edge);
    EXPECT_FLOAT_EQ(d.GetHeight(15, 0), 25.0f);
    EXPECT_FLOAT_EQ(d.GetHeight(16, 0), 25.0f);
    EXPECT_FLOAT_EQ(d.GetHeight(14, 0), 0.0f);
    EXPECT_FLOAT_EQ(d.GetHeight(20, -5), 25.0f);  // outside: the corner sample

    // Heights are kept within 0..1, non-finite ones read as 0; short input is refused.
    const float odd[3] = {1.7f, -0.2f, std::numeric_limits<float>::quiet_NaN()};
    d.SetHeights(0, 0, 3, 1, odd);
    EXPECT_EQ(d.GetHeights(0, 0, 3, 1), (std::vector<float>{1.0f, 0.0f, 0.0f}));
    const uint64_t rev = d.GetHeightsRevision();
    d.SetHeights(0, 0, 4, 4, std::vector<float>(3, 0.9f));
    EXPECT_EQ(d.GetHeightsRevision(), rev);
    EXPECT_FLOAT_EQ(d.GetHeight(0, 0), 50.0f);
}

TEST(TerrainData, InterpolatedHeightAndNormalOnAKnownSlope) {
    // A plane rising 0.3 of the height over x and 0.2 over z: h = 10 * (0.3 nx + 0.2 nz).
    TerrainData d;
    d.SetHeightmapResolution(33);
    d.SetSize({64, 10, 128});
    std::vector<float> h(33 * 33);
    for (int z = 0; z < 33; ++z)
        for (int x = 0; x < 33; ++x) h[static_cast<size_t>(z) * 33 + x] = 0.3f * x / 32.0f + 0.2f * z / 32.0f;
    d.SetHeights(0, 0, 33, 33, h);

    const Vec3 expectedNormal = Normalize(Vec3(-3.0f / 64.0f, 1.0f, -2.0f / 128.0f));
    const float points[][2] = {{0.0f, 0.0f}, {0.123f, 0.77f}, {0.5f, 0.5f}, {0.999f, 0.01f}, {1.0f, 1.0f}};
    for (const auto& p : points) {
        EXPECT_NEAR(d.GetInterpolatedHeight(p[0], p[1]), 3.0f * p[0] + 2.0f * p[1], 1e-4f);
        Vec3 n = d.GetInterpolatedNormal(p[0], p[1]);
        EXPECT_NEAR(Length(n - expectedNormal), 0.0f, 1e-4f) << p[0] << "," << p[1];
    }
    EXPECT_NEAR(d.GetSteepness(0.5f, 0.5f), std::acos(expectedNormal.y) * kRad2Deg, 1e-2f);
    // Outside 0..1 the coordinates clamp to the edge.
    EXPECT_NEAR(d.GetInterpolatedHeight(-1.0f, 2.0f), 2.0f, 1e-4f);
}

TEST(TerrainData, NormalsBlendAcrossACrease) {
    // A ridge along x = middle: the interpolated normal turns smoothly from one side to the other.
    TerrainData d;
    d.SetHeightmapResolution(9);
    d.SetSize({8, 8, 8});
    std::vector<float> h(81);
    for (int z = 0; z < 9; ++z)
        for (int x = 0; x < 9; ++x) h[static_cast<size_t>(z) * 9 + x] = (4 - std::abs(x - 4)) / 8.0f;
    d.SetHeights(0, 0, 9, 9, h);
    EXPECT_LT(d.GetInterpolatedNormal(0.25f, 0.5f).x, -0.5f);  // rising toward +x
    EXPECT_GT(d.GetInterpolatedNormal(0.75f, 0.5f).x, 0.5f);   // falling beyond the ridge
    EXPECT_NEAR(d.GetInterpolatedNormal(0.5f, 0.5f).x, 0.0f, 1e-5f);
    // Between the ridge vertex and its neighbour the normal lies between theirs.
    float mid = d.GetInterpolatedNormal(0.5f + 0.5f / 8.0f, 0.5f).x;
    EXPECT_GT(mid, 0.0f);
    EXPECT_LT(mid, d.GetInterpolatedNormal(0.625f, 0.5f).x);
}

TEST(TerrainData, PaintLayersAndAlphaBlocks) {
    TerrainData d;
    d.SetAlphamapResolution(8);
    d.SetTerrainLayers({TerrainLayer{"grass"}, TerrainLayer{"dirt"}});
    ASSERT_EQ(d.GetAlphamapLayers(), 2);
    // Fresh layers: every cell fully the first layer.
    EXPECT_EQ(d.GetAlphamaps(7, 7, 1, 1), (std::vector<float>{1.0f, 0.0f}));

    std::vector<float> w = {0.25f, 0.75f, 0.5f, 0.5f};  // two cells in one row
    d.SetAlphamaps(3, 4, 2, 1, w);
    EXPECT_EQ(d.GetAlphamaps(3, 4, 2, 1), w);

    // A third layer keeps the existing weights and starts at 0.
    d.SetTerrainLayers({TerrainLayer{"grass"}, TerrainLayer{"dirt"}, TerrainLayer{"rock"}});
    EXPECT_EQ(d.GetAlphamaps(3, 4, 1, 1), (std::vector<float>{0.25f, 0.75f, 0.0f}));
    // A changed resolution resets the map.
    d.SetAlphamapResolution(16);
    EXPECT_EQ(d.GetAlphamaps(3, 4, 1, 1), (std::vector<float>{1.0f, 0.0f, 0.0f}));
    EXPECT_EQ(d.GetAlphamapWidth(), 16);
}

TEST(TerrainData, TreesSnapToTheGroundAndDetailLayersRoundTrip) {
    TerrainData d;
    d.SetHeightmapResolution(5);
    d.SetSize({4, 20, 4});
    d.SetHeights(0, 0, 5, 5, std::vector<float>(25, 0.4f));
    d.SetTreePrototypes({TreePrototype{"Pine"}, TreePrototype{"Bush"}});
    TreeInstance t;
    t.position = {0.5f, 0.9f, 0.25f};
    t.prototypeIndex = 1;
    d.SetTreeInstances({t}, false);
    EXPECT_FLOAT_EQ(d.GetTreeInstance(0).position.y, 0.9f);
    d.SetTreeInstances({t}, true);
    EXPECT_FLOAT_EQ(d.GetTreeInstance(0).position.y, 0.4f);
    d.AddTreeInstance(t);
    EXPECT_EQ(d.GetTreeInstanceCount(), 2);
    EXPECT_EQ(d.GetTreeInstance(5), TreeInstance{});  // out of range: a default instance

    d.SetDetailResolution(8, 8);
    d.SetDetailPrototypes({DetailPrototype{}});
    std::vector<int> grass = {0, 1, 2, 3, 4, 5};
    d.SetDetailLayer(2, 3, 3, 2, 0, grass);
    EXPECT_EQ(d.GetDetailLayer(2, 3, 3, 2, 0), grass);
    d.SetDetailLayer(0, 0, 2, 1, 0, std::vector<int>{-4, 6});
    EXPECT_EQ(d.GetDetailLayer(0, 0, 2, 1, 0), (std::vector<int>{0, 6}));
    d.SetDetailLayer(0, 0, 1, 1, 3, std::vector<int>{9});  // no such layer: ignored
    EXPECT_EQ(d.GetDetailLayer(0, 0, 1, 1, 3), (std::vector<int>{0}));
    EXPECT_EQ(d.GetDetailWidth(), 8);
}

TEST(TerrainData, CopyKeepsGridsIndependent) {
    TerrainData a;
    a.SetHeightmapResolution(9);
    a.SetHeights(0, 0, 1, 1, std::vector<float>{0.5f});
    TerrainData b = a;
    b.SetHeights(0, 0, 1, 1, std::vector<float>{0.25f});
    EXPECT_FLOAT_EQ(a.GetHeights(0, 0, 1, 1)[0], 0.5f);
    a = b;
    EXPECT_FLOAT_EQ(a.GetHeights(0, 0, 1, 1)[0], 0.25f);
}

// What changed since a revision: delayed writes join one block until they are told, later
// changes add to it, the history has an end, and a change of the whole grid is the whole grid.
TEST(TerrainData, ChangedBlocksSinceARevision) {
    TerrainData d;
    d.SetHeightmapResolution(33);
    const float v = 0.5f;
    const uint64_t r0 = d.GetHeightsRevision();
    GridBlock b;
    ASSERT_TRUE(d.HeightsChangedSince(r0, b));
    EXPECT_TRUE(b.Empty());

    d.SetHeightsDelayed(3, 4, 1, 1, &v);
    const float two[2] = {v, v};
    d.SetHeightsDelayed(10, 2, 2, 1, two);
    d.SyncHeightmap();
    ASSERT_TRUE(d.HeightsChangedSince(r0, b));
    EXPECT_EQ(b, (GridBlock{3, 2, 12, 5}));
    const uint64_t r1 = d.GetHeightsRevision();
    d.SetHeights(7, 7, 1, 1, &v);
    ASSERT_TRUE(d.HeightsChangedSince(r1, b));
    EXPECT_EQ(b, (GridBlock{7, 7, 8, 8}));
    ASSERT_TRUE(d.HeightsChangedSince(r0, b));
    EXPECT_EQ(b, (GridBlock{3, 2, 12, 8}));
    // A block reaching past the grid is the part inside it.
    const std::vector<float> four(4, v);
    d.SetHeights(31, 31, 2, 2, four);
    ASSERT_TRUE(d.HeightsChangedSince(r1, b));
    EXPECT_EQ(b, (GridBlock{7, 7, 33, 33}));

    // Many changes later the first revision is out of the history.
    const uint64_t r2 = d.GetHeightsRevision();
    for (int i = 0; i < 40; ++i) d.SetHeights(i % 30, 1, 1, 1, &v);
    EXPECT_FALSE(d.HeightsChangedSince(r0, b));
    EXPECT_FALSE(d.HeightsChangedSince(r2, b));
    ASSERT_TRUE(d.HeightsChangedSince(d.GetHeightsRevision() - 1, b));
    EXPECT_EQ(b, (GridBlock{9, 1, 10, 2}));

    // A new resolution or size changes the whole grid; paint changes no height.
    const uint64_t r3 = d.GetHeightsRevision();
    d.SetSize({64, 10, 64});
    ASSERT_TRUE(d.HeightsChangedSince(r3, b));
    EXPECT_EQ(b, (GridBlock{0, 0, 33, 33}));
    const uint64_t r4 = d.GetHeightsRevision();
    d.SetTerrainLayers({TerrainLayer{"a"}, TerrainLayer{"b"}});
    d.SetAlphamapResolution(16);
    const uint64_t a0 = d.GetAlphamapRevision();
    d.SetAlphamaps(2, 3, 1, 1, std::vector<float>{0.0f, 1.0f});
    ASSERT_TRUE(d.AlphamapsChangedSince(a0, b));
    EXPECT_EQ(b, (GridBlock{2, 3, 3, 4}));
    EXPECT_EQ(d.GetHeightsRevision(), r4);
    ASSERT_TRUE(d.AlphamapsChangedSince(a0 - 1, b));
    EXPECT_EQ(b, (GridBlock{0, 0, 16, 16}));  // the new resolution before it

    // Densities: the written block of any layer, clipped to the grid.
    d.SetDetailResolution(32, 16);
    d.SetDetailPrototypes({DetailPrototype{}, DetailPrototype{}});
    const uint64_t g0 = d.GetDetailsRevision();
    d.SetDetailLayer(30, 4, 4, 2, 1, std::vector<int>(8, 2));
    d.SetDetailLayer(5, 6, 1, 1, 0, std::vector<int>{3});
    ASSERT_TRUE(d.DetailsChangedSince(g0, b));
    EXPECT_EQ(b, (GridBlock{5, 4, 32, 7}));
    EXPECT_EQ(d.GetAlphamapRevision(), a0 + 1);
}
