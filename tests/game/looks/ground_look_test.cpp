// The battlefield's ground: four blended paint layers with textures made in code, bare earth
// where the field is worn and along the track, grass only where it is green, and the plains
// scene dressed and lit by its builder.
#include "content/Content.h"
#include "content/looks/GroundLook.h"
#include "engine/core/Scene.h"
#include "engine/render/Light.h"
#include "engine/render/Renderer.h"
#include "engine/terrain/Terrain.h"
#include "engine/terrain/TerrainData.h"
#include "game/battle/Soldier.h"
#include "game/core/SavedValues.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>

namespace looks = content::looks;

namespace {

class GroundLookTest : public ::testing::Test {
protected:
    // A flat 240 x 240 field centred on the origin.
    void SetUp() override {
        data = std::make_shared<vx::TerrainData>();
        data->SetHeightmapResolution(33);
        data->SetSize({240.0f, 2.0f, 240.0f});
        vx::GameObject* o = scene.CreateObject("Terrain");
        o->GetTransform().SetPosition({-120.0f, 0.0f, -120.0f});
        terrain = o->AddComponent<vx::Terrain>(data);
    }

    // Grass tufts planted in the detail cell under a world point, both layers.
    int GrassAt(float x, float z) const {
        const int res = data->GetDetailResolution();
        const int cx = int((x + 120.0f) / 240.0f * float(res)), cz = int((z + 120.0f) / 240.0f * float(res));
        return data->GetDetailLayer(cx, cz, 1, 1, 0)[0] + data->GetDetailLayer(cx, cz, 1, 1, 1)[0];
    }

    vx::Scene scene{"Ground"};
    std::shared_ptr<vx::TerrainData> data;
    vx::Terrain* terrain = nullptr;
};

TEST_F(GroundLookTest, PaintsFourTexturedLayersThatAddUpEverywhere) {
    looks::GroundLook look;
    looks::DressGround(*terrain, look);
    ASSERT_EQ(data->GetAlphamapLayers(), looks::kGroundLayers);
    EXPECT_GE(data->GetAlphamapResolution(), 240);  // about a cell per world unit
    for (const vx::TerrainLayer& l : data->GetTerrainLayers()) EXPECT_GT(l.textureId, 0) << l.name;
    // The grasses share one texture and tiling, so the shader fetches it once where they blend.
    const auto& layers = data->GetTerrainLayers();
    EXPECT_EQ(layers[looks::kMeadowLayer].textureId, layers[looks::kLushLayer].textureId);
    EXPECT_EQ(layers[looks::kMeadowLayer].textureId, layers[looks::kDryLayer].textureId);
    EXPECT_NE(layers[looks::kMeadowLayer].textureId, layers[looks::kEarthLayer].textureId);
    const int res = data->GetAlphamapResolution();
    const std::vector<float> w = data->GetAlphamaps(0, 0, res, res);
    double used[looks::kGroundLayers] = {};
    for (int cell = 0; cell < res * res; ++cell) {
        float sum = 0.0f;
        for (int l = 0; l < looks::kGroundLayers; ++l) {
            const float v = w[size_t(cell) * looks::kGroundLayers + size_t(l)];
            ASSERT_GE(v, 0.0f);
            sum += v;
            used[l] += v;
        }
        ASSERT_NEAR(sum, 1.0f, 1e-3f) << "cell " << cell;
    }
    // Every layer shows somewhere, and the meadow and lush grass cover most of the field.
    for (int l = 0; l < looks::kGroundLayers; ++l) EXPECT_GT(used[l] / (res * res), 0.01) << "layer " << l;
    EXPECT_GT((used[looks::kMeadowLayer] + used[looks::kLushLayer]) / (res * res), 0.6);
}

TEST_F(GroundLookTest, WornEarthLiesOnTheFieldTrackAndAreasAndGrowsNoGrass) {
    looks::GroundLook look;
    look.wornPatches = 0;
    look.trackZ = 50.0f;
    look.worn.push_back({-40.0f, -10.0f, -30.0f, 0.0f});
    looks::DressGround(*terrain, look);
    // No patches: the middle of the field is green.
    EXPECT_LT(looks::GroundWeightAt(*terrain, looks::kEarthLayer, 0.0f, 0.0f), 0.05f);
    // The trampled area is mostly earth, and the track crosses the field near z = 50.
    EXPECT_GT(looks::GroundWeightAt(*terrain, looks::kEarthLayer, -35.0f, -5.0f), 0.5f);
    for (float x : {-90.0f, -30.0f, 20.0f, 80.0f}) {
        float best = 0.0f;
        for (float z = 35.0f; z <= 65.0f; z += 0.5f) best = std::max(best, looks::GroundWeightAt(*terrain, looks::kEarthLayer, x, z));
        EXPECT_GT(best, 0.5f) << "x " << x;
    }
    EXPECT_EQ(GrassAt(-35.0f, -5.0f), 0);

    // Patches on: some of the fighting ground is bare, and no grass grows on bare earth while
    // green ground carries it.
    look.wornPatches = 9;
    looks::DressGround(*terrain, look);
    int bare = 0, bareWithGrass = 0, green = 0, greenWithGrass = 0;
    for (float x = -48.0f; x <= 48.0f; x += 2.0f)
        for (float z = -24.0f; z <= 24.0f; z += 2.0f) {
            const float earth = looks::GroundWeightAt(*terrain, looks::kEarthLayer, x, z);
            if (earth > 0.95f) ++bare, bareWithGrass += GrassAt(x, z) > 0;
            if (earth < 0.01f) ++green, greenWithGrass += GrassAt(x, z) > 0;
        }
    EXPECT_GT(bare, 5);
    EXPECT_EQ(bareWithGrass, 0);
    EXPECT_GT(greenWithGrass, green * 0.6);
    EXPECT_FLOAT_EQ(terrain->detailObjectDistance, look.grassDistance);
}

TEST_F(GroundLookTest, TheSameSeedPaintsTheSameGroundAndAnotherDoesNot) {
    looks::GroundLook look;
    looks::DressGround(*terrain, look);
    const int res = data->GetAlphamapResolution();
    const std::vector<float> first = data->GetAlphamaps(0, 0, res, res);
    looks::DressGround(*terrain, look);
    EXPECT_EQ(data->GetAlphamaps(0, 0, res, res), first);
    look.seed += 1;
    looks::DressGround(*terrain, look);
    EXPECT_NE(data->GetAlphamaps(0, 0, res, res), first);
}

TEST_F(GroundLookTest, NoGrassWhenTheLookPlantsNone) {
    looks::GroundLook look;
    look.grassPerUnit = 0.0f;
    looks::DressGround(*terrain, look);
    for (float x = -100.0f; x <= 100.0f; x += 25.0f)
        for (float z = -100.0f; z <= 100.0f; z += 25.0f) EXPECT_EQ(GrassAt(x, z), 0);
}

// The textures tile without a seam and average to the same grey in every channel, so a layer
// shows its own colour on average.
TEST(GroundTextures, TileSeamlesslyAndAverageToOneGrey) {
    for (looks::GroundLayer layer : {looks::kMeadowLayer, looks::kEarthLayer}) {
        const vx::TextureHandle h = looks::GroundTexture(layer);
        ASSERT_TRUE(vx::Renderer::IsTextureValid(h));
        EXPECT_EQ(looks::GroundTexture(layer), h);  // made once
        const vx::Image img = looks::GroundImage(layer);
        int w = 0, hgt = 0;
        ASSERT_TRUE(vx::Renderer::GetTextureSize(h, w, hgt));
        EXPECT_EQ(w, img.Width());
        EXPECT_EQ(hgt, img.Height());
        const int n = img.Width();
        double sum[3] = {};
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x) {
                const vx::Rgba8 c = img.Get(x, y);
                sum[0] += c.r, sum[1] += c.g, sum[2] += c.b;
            }
        for (double s : sum) EXPECT_NEAR(s / (n * n) / 255.0, looks::kGroundTextureMean, 0.01);
        // The step across the wrap (last column to the first, last row to the first) is no
        // larger than a step inside the picture.
        auto step = [&](int x0, int y0, int x1, int y1) {
            const vx::Rgba8 a = img.Get(x0, y0), b = img.Get(x1, y1);
            return std::abs(int(a.r) - int(b.r)) + std::abs(int(a.g) - int(b.g)) + std::abs(int(a.b) - int(b.b));
        };
        double wrapX = 0, insideX = 0, wrapY = 0, insideY = 0;
        for (int i = 0; i < n; ++i) {
            wrapX += step(n - 1, i, 0, i), insideX += step(n / 2 - 1, i, n / 2, i);
            wrapY += step(i, n - 1, i, 0), insideY += step(i, n / 2 - 1, i, n / 2);
        }
        EXPECT_LT(wrapX, insideX * 1.6);
        EXPECT_LT(wrapY, insideY * 1.6);
    }
}

TEST(GroundLookOnTheField, ThePlainsSceneIsPaintedAndLitFromTheSide) {
    SavedValues::ResetToInitialValues();
    std::string error;
    ASSERT_TRUE(content::RegisterContent(error)) << error;
    vx::Scene scene("Boot");
    ASSERT_TRUE(scene.LoadNow("Scene_Battle_Plains"));
    const vx::Terrain* ground = scene.FindObjectOfType<vx::Terrain>(true);
    ASSERT_NE(ground, nullptr);
    ASSERT_EQ(ground->GetTerrainData()->GetAlphamapLayers(), looks::kGroundLayers);
    EXPECT_GT(ground->GetTerrainData()->GetDetailLayerCount(), 0);
    const vx::Light* sun = scene.FindObjectOfType<vx::Light>();
    ASSERT_NE(sun, nullptr);
    // The strategy camera looks along +Z: a sun from the side throws shadows it can see.
    const vx::Vec3 d = sun->GetDirection();
    EXPECT_LT(d.y, -0.5f);
    EXPECT_GT(std::fabs(d.x), 0.4f);
    EXPECT_TRUE(scene.GetOrCreateSystem<vx::Renderer>().Settings().fog);
    SavedValues::ResetToInitialValues();
}

}  // namespace

namespace {

// On the rolling plain, soldiers standing and walking keep their feet on the drawn ground:
// neither floating over the swells nor sunk into them by more than a hand's breadth or two.
// (They follow the navigation mesh, which the battle map builds 0.25 units coarse in height:
// up to about 0.25 off today; a finer mesh would let this tighten.)
TEST(GroundLookOnTheField, SoldiersWalkOnTheDrawnGround) {
    SavedValues::ResetToInitialValues();
    std::string error;
    ASSERT_TRUE(content::RegisterContent(error)) << error;
    vx::Scene scene("Boot");
    ASSERT_TRUE(scene.LoadNow("Scene_Battle_Skirmish"));
    const vx::Terrain* ground = scene.FindObjectOfType<vx::Terrain>(true);
    ASSERT_NE(ground, nullptr);
    float worst = 0.0f;
    int seen = 0;
    // Where each soldier (by its object's id) was at the first look, and how far from there it got.
    std::map<std::pair<uint32_t, uint32_t>, std::pair<vx::Vec3, float>> walks;
    for (int frame = 0; frame < 150; ++frame) {
        scene.Step(1.0f / 60.0f);
        if (frame % 30 != 29) continue;
        for (Soldier* s : scene.FindObjectsOfType<Soldier>()) {
            const vx::Vec3 p = s->GetTransform().GetPosition();
            worst = std::max(worst, std::fabs(p.y - ground->SampleHeight(p)));
            const vx::Id id = s->GetGameObject().GetRef().GetId();
            auto& [from, farthest] = walks.try_emplace({id.index, id.generation}, p, 0.0f).first->second;
            farthest = std::max(farthest, std::hypot(p.x - from.x, p.z - from.z));
            ++seen;
        }
    }
    EXPECT_GT(seen, 100);
    // The battle starts half a second in; by the end the front ranks are on the move.
    size_t walkers = 0;
    for (const auto& entry : walks) walkers += entry.second.second > 3.0f;
    EXPECT_GT(walkers, walks.size() / 4) << "soldiers that walked more than 3 units, of " << walks.size();
    EXPECT_LT(worst, 0.3f) << "a soldier's feet are this far off the drawn ground";
    SavedValues::ResetToInitialValues();
}

}  // namespace
