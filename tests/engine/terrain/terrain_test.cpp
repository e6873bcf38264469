// Terrain components in a scene: world sampling, neighbours (by hand and automatic), triangles
// for the navigation build, the change counter and the height-field collider.
#include "engine/core/Scene.h"
#include "engine/terrain/Terrain.h"
#include "engine/terrain/TerrainSystem.h"

#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace vx;

namespace {

std::shared_ptr<TerrainData> FlatData(int res, Vec3 size, float height01 = 0.0f) {
    auto d = std::make_shared<TerrainData>();
    d->SetHeightmapResolution(res);
    d->SetSize(size);
    d->SetHeights(0, 0, d->GetHeightmapResolution(), d->GetHeightmapResolution(),
                  std::vector<float>(static_cast<size_t>(d->GetHeightmapResolution()) * d->GetHeightmapResolution(), height01));
    return d;
}

Terrain* MakeTerrain(Scene& scene, Vec3 corner, std::shared_ptr<TerrainData> data, bool autoConnect) {
    GameObject* o = scene.CreateObject("Terrain");
    o->GetTransform().SetPosition(corner);
    Terrain* t = o->AddComponent<Terrain>(std::move(data));
    t->SetAllowAutoConnect(autoConnect);
    return t;
}

}  // namespace

TEST(Terrain, SampleHeightInWorldSpaceOnASlope) {
    Scene scene("T");
    auto d = FlatData(17, {32, 8, 16});
    std::vector<float> h(17 * 17);
    for (int z = 0; z < 17; ++z)
        for (int x = 0; x < 17; ++x) h[static_cast<size_t>(z) * 17 + x] = x / 16.0f;  // 0..8 along x
    d->SetHeights(0, 0, 17, 17, h);
    Terrain* t = MakeTerrain(scene, {100, 2, -50}, d, false);

    EXPECT_NEAR(t->SampleHeight({100, 0, -50}), 2.0f, 1e-5f);
    EXPECT_NEAR(t->SampleHeight({108, 99, -41}), 2.0f + 2.0f, 1e-5f);   // a quarter across
    EXPECT_NEAR(t->SampleHeight({131, 0, -35}), 2.0f + 7.75f, 1e-5f);
    EXPECT_NEAR(t->SampleHeight({500, 0, 0}), 10.0f, 1e-5f);             // outside: nearest edge
    EXPECT_NEAR(t->GetInterpolatedHeight(0.5f, 0.3f), 4.0f, 1e-5f);      // above the corner
    Vec3 n = t->GetInterpolatedNormal(0.4f, 0.6f);
    EXPECT_NEAR(Length(n - Normalize(Vec3(-0.25f, 1, 0))), 0.0f, 1e-5f);  // rise 8 over 32
    EXPECT_TRUE(t->ContainsXZ({132, 0, -34}));
    EXPECT_FALSE(t->ContainsXZ({99.9f, 0, -40}));
}

TEST(Terrain, NeighboursByHandAndAutomaticallyAcrossAGrid) {
    Scene scene("T");
    // A 2 x 2 grid of auto-connecting patches, plus one elsewhere and one of another size.
    Terrain* p00 = MakeTerrain(scene, {0, 0, 0}, FlatData(9, {16, 4, 16}), true);
    Terrain* p10 = MakeTerrain(scene, {16, 0, 0}, FlatData(9, {16, 4, 16}), true);
    Terrain* p01 = MakeTerrain(scene, {0, 0, 16}, FlatData(9, {16, 4, 16}), true);
    Terrain* p11 = MakeTerrain(scene, {16, 0, 16}, FlatData(9, {16, 4, 16}), true);
    Terrain* far = MakeTerrain(scene, {64, 0, 0}, FlatData(9, {16, 4, 16}), true);
    Terrain* big = MakeTerrain(scene, {-32, 0, 0}, FlatData(9, {32, 4, 32}), true);

    EXPECT_EQ(p00->GetRightNeighbor(), p10);
    EXPECT_EQ(p00->GetTopNeighbor(), p01);
    EXPECT_EQ(p00->GetLeftNeighbor(), nullptr);  // `big` touches it but has another size
    EXPECT_EQ(p00->GetBottomNeighbor(), nullptr);
    EXPECT_EQ(p11->GetLeftNeighbor(), p01);
    EXPECT_EQ(p11->GetBottomNeighbor(), p10);
    // The diagonal patch is reached as a neighbour of a neighbour.
    EXPECT_EQ(p00->GetTopNeighbor()->GetRightNeighbor(), p11);
    EXPECT_EQ(far->GetLeftNeighbor(), nullptr);
    EXPECT_EQ(big->GetRightNeighbor(), nullptr);

    // Moving a patch next to another reconnects on the next query.
    far->GetTransform().SetPosition({32, 0, 0});
    EXPECT_EQ(p10->GetRightNeighbor(), far);
    EXPECT_EQ(far->GetLeftNeighbor(), p10);

    // A deactivated patch drops out of the grid.
    p10->GetGameObject().SetActive(false);
    EXPECT_EQ(p00->GetRightNeighbor(), nullptr);
    EXPECT_EQ(p11->GetBottomNeighbor(), nullptr);
    EXPECT_EQ(TerrainSystem::ActiveTerrains(scene).size(), 5u);

    // Neighbours set by hand stay as set (and switch automatic connection off).
    p00->SetNeighbors(big, nullptr, far, nullptr);
    EXPECT_EQ(p00->GetLeftNeighbor(), big);
    EXPECT_EQ(p00->GetRightNeighbor(), far);
    EXPECT_EQ(p00->GetTopNeighbor(), nullptr);
    EXPECT_FALSE(p00->GetAllowAutoConnect());
    // A destroyed neighbour reads as none.
    scene.Destroy(&far->GetGameObject());
    scene.Step(0.02f);
    EXPECT_EQ(p00->GetRightNeighbor(), nullptr);
}

TEST(Terrain, WorldTrianglesCoverTheGridFacingUp) {
    Scene scene("T");
    auto d = FlatData(9, {16, 10, 32}, 0.5f);
    Terrain* t = MakeTerrain(scene, {10, 1, 20}, d, false);

    std::vector<Vec3> verts(3, Vec3(0.0f));  // existing content: indices must be offset
    std::vector<uint32_t> tris{0, 1, 2};
    t->AppendWorldTriangles(verts, tris);
    ASSERT_EQ(verts.size(), 3u + 9u * 9u);
    ASSERT_EQ(tris.size(), 3u + 2u * 8u * 8u * 3u);
    float area = 0.0f;
    for (size_t i = 3; i < tris.size(); i += 3) {
        ASSERT_GE(tris[i], 3u);
        const Vec3 a = verts[tris[i]], b = verts[tris[i + 1]], c = verts[tris[i + 2]];
        const Vec3 n = Cross(b - a, c - a);
        EXPECT_GT(n.y, 0.0f);
        area += 0.5f * Length(n);
    }
    EXPECT_NEAR(area, 16.0f * 32.0f, 1e-2f);  // the flat grid covers the footprint exactly
    EXPECT_FLOAT_EQ(verts[3].y, 1.0f + 5.0f);
    EXPECT_EQ(verts[3], Vec3(10, 6, 20));
    EXPECT_EQ(verts.back(), Vec3(26, 6, 52));

    // Limited to a box: only the cells the box overlaps (2 x 1 cells of 2 x 4 units here).
    std::vector<Vec3> v2;
    std::vector<uint32_t> t2;
    t->AppendWorldTriangles(v2, t2, {12.5f, -100, 21}, {15.5f, 100, 23});
    EXPECT_EQ(v2.size(), 3u * 2u);
    EXPECT_EQ(t2.size(), 2u * 1u * 6u);
    t->AppendWorldTriangles(v2, t2, {100, 0, 100}, {200, 0, 200});  // outside: nothing
    EXPECT_EQ(t2.size(), 12u);
}

TEST(Terrain, ChangeCounterFollowsHeightsDataAndPlacement) {
    Scene scene("T");
    auto d = FlatData(9, {16, 4, 16});
    Terrain* t = MakeTerrain(scene, {0, 0, 0}, d, false);
    uint64_t c0 = t->GetChangeCount();
    d->SetHeights(2, 2, 1, 1, std::vector<float>{0.5f});
    uint64_t c1 = t->GetChangeCount();
    EXPECT_GT(c1, c0);
    // A copy of the data (an undo snapshot) is not observed by the terrain.
    TerrainData snapshot = *d;
    snapshot.SetHeights(0, 0, 1, 1, std::vector<float>{0.9f});
    EXPECT_EQ(t->GetChangeCount(), c1);
    t->GetTransform().SetPosition({5, 0, 0});
    scene.Step(0.02f);
    EXPECT_GT(t->GetChangeCount(), c1);
    uint64_t c2 = t->GetChangeCount();
    t->SetTerrainData(FlatData(9, {16, 4, 16}));
    EXPECT_GT(t->GetChangeCount(), c2);
    // The old data no longer reaches this terrain.
    uint64_t c3 = t->GetChangeCount();
    d->SetHeights(0, 0, 1, 1, std::vector<float>{0.1f});
    EXPECT_EQ(t->GetChangeCount(), c3);
}

TEST(Terrain, SetHeightsUpdatesTheHeightfieldCollider) {
    Scene scene("T");
    auto d = FlatData(9, {16, 10, 16});
    GameObject* o = scene.CreateObject("Terrain");
    Terrain* t = o->AddComponent<Terrain>(d);
    auto* collider = o->AddComponent<TerrainCollider>();  // added after the terrain
    scene.Step(0.02f);
    EXPECT_EQ(collider->GetResolution(), 9);
    EXPECT_FLOAT_EQ(collider->GetSampleHeight(3, 4), 0.0f);

    d->SetHeights(3, 4, 1, 1, std::vector<float>{0.7f});  // no frame needed
    EXPECT_FLOAT_EQ(collider->GetSampleHeight(3, 4), 7.0f);
    EXPECT_EQ(collider->GetSize(), Vec3(16, 10, 16));
    d->SetSize({16, 20, 16});
    EXPECT_FLOAT_EQ(collider->GetSampleHeight(3, 4), 14.0f);
    (void)t;
}

TEST(Terrain, RaysHitTheReshapedGround) {
    Scene scene("T");
    scene.MakeCurrent();
    auto d = FlatData(9, {16, 10, 16});
    GameObject* o = scene.CreateObject("Terrain");
    o->GetTransform().SetPosition({10, 1, 10});
    Terrain* t = o->AddComponent<Terrain>(d);
    o->AddComponent<TerrainCollider>();
    scene.Step(0.02f);

    // A plane rising along z: after the change a downward ray meets it where SampleHeight says.
    std::vector<float> h(81);
    for (int z = 0; z < 9; ++z)
        for (int x = 0; x < 9; ++x) h[static_cast<size_t>(z) * 9 + x] = 0.1f * z;
    d->SetHeights(0, 0, 9, 9, h);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({15.3f, 50, 17.7f}, {0, -1, 0}, 100.0f, kDefaultRaycastLayers, &hit));
    EXPECT_EQ(hit.gameObject, o);
    EXPECT_NEAR(hit.point.y, t->SampleHeight({15.3f, 0, 17.7f}), 1e-3f);
    EXPECT_NEAR(hit.point.y, 1.0f + 10.0f * 0.8f * 7.7f / 16.0f, 1e-3f);
}

// Delayed height writes reach the collider and the change counter only at the next upkeep
// (or SyncHeightmap), once for many writes.
TEST(Terrain, DelayedHeightWritesReachTheColliderAtTheNextStep) {
    Scene scene("T");
    scene.MakeCurrent();
    auto d = FlatData(9, {16, 10, 16});
    GameObject* o = scene.CreateObject("Terrain");
    Terrain* t = o->AddComponent<Terrain>(d);
    auto* collider = o->AddComponent<TerrainCollider>();
    scene.Step(0.02f);
    const uint64_t count = t->GetChangeCount();
    const uint64_t revision = d->GetHeightsRevision();

    const float a = 0.5f, b = 0.7f;
    d->SetHeightsDelayed(3, 4, 1, 1, &a);
    d->SetHeightsDelayed(5, 4, 1, 1, &b);
    EXPECT_FLOAT_EQ(d->GetHeight(3, 4), 5.0f);  // the data has it at once
    EXPECT_GT(d->GetHeightsRevision(), revision);
    EXPECT_TRUE(d->HasDelayedHeights());
    EXPECT_FLOAT_EQ(collider->GetSampleHeight(3, 4), 0.0f);  // the collider not yet
    EXPECT_EQ(t->GetChangeCount(), count);

    scene.Step(0.02f);
    EXPECT_FALSE(d->HasDelayedHeights());
    EXPECT_FLOAT_EQ(collider->GetSampleHeight(3, 4), 5.0f);
    EXPECT_FLOAT_EQ(collider->GetSampleHeight(5, 4), 7.0f);
    EXPECT_EQ(t->GetChangeCount(), count + 1);

    // An immediate write after a delayed one tells everything at once.
    d->SetHeightsDelayed(1, 1, 1, 1, &a);
    d->SetHeights(2, 2, 1, 1, &b);
    EXPECT_FALSE(d->HasDelayedHeights());
    EXPECT_FLOAT_EQ(collider->GetSampleHeight(1, 1), 5.0f);
}

// A stroke's blocks reach the collider one by one, also past the heights the collider was made
// for: rays meet the ground where the data has it, inside and beside each block.
TEST(Terrain, RaysFollowTheGroundRaisedBlockByBlock) {
    Scene scene("T");
    scene.MakeCurrent();
    auto d = FlatData(33, {32, 10, 32}, 0.2f);
    GameObject* o = scene.CreateObject("Terrain");
    Terrain* t = o->AddComponent<Terrain>(d);
    o->AddComponent<TerrainCollider>();
    scene.Step(0.02f);
    for (int step = 0; step < 12; ++step) {
        const int x = 4 + step;
        std::vector<float> block(9);
        for (int i = 0; i < 9; ++i) block[size_t(i)] = std::min(1.0f, 0.25f + 0.07f * float(step) + 0.01f * float(i));
        d->SetHeightsDelayed(x, 10, 3, 3, block);
        scene.Step(0.02f);
        for (Vec3 p : {Vec3(float(x) + 1.0f, 0, 11.0f), Vec3(float(x) + 0.4f, 0, 10.6f), Vec3(25.0f, 0, 25.0f)}) {
            RaycastHit hit;
            ASSERT_TRUE(Physics::Raycast({p.x, 50, p.z}, {0, -1, 0}, 100.0f, kDefaultRaycastLayers, &hit)) << step;
            EXPECT_NEAR(hit.point.y, t->SampleHeight(p), 1e-3f) << "step " << step << " at " << p.x << ", " << p.z;
        }
    }
    // A box dropped on the raised ground comes to rest on it, far above where the ground was
    // when the collider was made.
    GameObject* box = scene.CreateObject("Box");
    box->GetTransform().SetPosition({16.0f, 14.0f, 11.0f});
    box->AddComponent<BoxCollider>()->SetSize({1, 1, 1});
    box->AddComponent<Rigidbody>();
    for (int i = 0; i < 150; ++i) scene.Step(0.02f);
    const Vec3 at = box->GetTransform().GetPosition();
    EXPECT_GT(t->SampleHeight({16.0f, 0, 11.0f}), 8.0f);
    EXPECT_NEAR(at.y, t->SampleHeight(at) + 0.5f, 0.3f);
}
