// Grass that follows the paint, and the terrain setter's grass in terrain files: the density
// rule and where each detail cell reads its paint, the grass grown again only over new paint,
// the grass grid written by Export, and Import growing the grass from the file's paint (the
// file's own grass ignored), copying the template's layers on a map whose grass does not follow
// the paint, and leaving the grass alone without a template.
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/terrain/Terrain.h"
#include "game/terrain/GrassFromPaint.h"
#include "game/terrain/TerrainCommands.h"
#include "game/terrain/TerrainFile.h"
#include "game/terrain/TerrainSaving.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

using namespace Groundwright;
using ::testing::HasSubstr;

namespace {

constexpr int kLayers = 4;

// A ground of four paint layers, all layer 0, with two grass layers.
std::shared_ptr<vx::TerrainData> Ground(int alphaRes, int detailRes) {
    auto d = std::make_shared<vx::TerrainData>();
    d->SetHeightmapResolution(33);
    d->SetSize({64.0f, 10.0f, 64.0f});
    d->SetTerrainLayers({vx::TerrainLayer{"Meadow"}, vx::TerrainLayer{"LushGrass"}, vx::TerrainLayer{"DryGrass"},
                         vx::TerrainLayer{"Earth"}});
    d->SetAlphamapResolution(alphaRes);
    d->SetDetailResolution(detailRes, 8);
    d->SetDetailPrototypes({vx::DetailPrototype{}, vx::DetailPrototype{}});
    return d;
}

// Paint layer 1 at `weight` over a block of alpha cells (the rest of the weight on layer 0).
void PaintLush(vx::TerrainData& d, int x, int z, int w, int h, float weight) {
    std::vector<float> cells(size_t(w) * size_t(h) * kLayers, 0.0f);
    for (size_t c = 0; c < size_t(w) * size_t(h); ++c) {
        cells[c * kLayers + 0] = 1.0f - weight;
        cells[c * kLayers + 1] = weight;
    }
    d.SetAlphamaps(x, z, w, h, cells);
}

int Grass(const vx::TerrainData& d, int x, int z, int layer = 0) { return d.GetDetailLayer(x, z, 1, 1, layer)[0]; }
std::vector<int> Layer(const vx::TerrainData& d, int layer) {
    return d.GetDetailLayer(0, 0, d.GetDetailResolution(), d.GetDetailResolution(), layer);
}
int Tufted(const vx::TerrainData& d) {
    int n = 0;
    for (int v : Layer(d, 0)) n += v > 0;
    return n;
}

TEST(GrassFromPaint, SixTuftsTimesTheLushWeightCutTowardZero) {
    const struct {
        float weight;
        int tufts;
    } cases[] = {{1.0f, 6}, {0.5f, 3}, {0.16f, 0}, {0.0f, 0}, {0.34f, 2}, {0.999f, 5},
                 {1.5f, 6}, {-0.2f, 0}, {std::numeric_limits<float>::quiet_NaN(), 0}};
    for (const auto& c : cases) EXPECT_EQ(GrassDensityOfWeight(c.weight), c.tufts) << c.weight;

    // The same through a ground: cell for cell with equal resolutions.
    auto d = Ground(16, 16);
    PaintLush(*d, 5, 3, 1, 1, 1.0f);
    PaintLush(*d, 7, 9, 1, 1, 0.5f);
    PaintLush(*d, 2, 2, 1, 1, 0.16f);
    d->SetDetailLayer(0, 0, 1, 1, 1, std::vector<int>{4});  // straw is not the rule's
    ASSERT_TRUE(GrowGrassFromPaint(*d, 16, 16).ok());
    EXPECT_EQ(Grass(*d, 5, 3), 6);
    EXPECT_EQ(Grass(*d, 7, 9), 3);
    EXPECT_EQ(Grass(*d, 2, 2), 0);
    EXPECT_EQ(Tufted(*d), 2);
    EXPECT_EQ(Grass(*d, 0, 0, 1), 4);
}

// With a finer paint grid each detail cell reads the paint under its own centre; a paint grid
// coarser than the grass grid is refused, writing nothing.
TEST(GrassFromPaint, EachCellReadsThePaintAtItsOwnPlace) {
    auto d = Ground(32, 16);
    PaintLush(*d, 10, 6, 2, 2, 1.0f);  // under detail cell (5, 3)
    PaintLush(*d, 28, 30, 1, 1, 1.0f);  // the cell that detail cell (14, 15) reads
    ASSERT_TRUE(GrowGrassFromPaint(*d, 16, 16).ok());
    EXPECT_EQ(Grass(*d, 5, 3), 6);
    EXPECT_EQ(Grass(*d, 14, 15), 0);  // reads alpha cell (29, 31)
    EXPECT_EQ(Tufted(*d), 1);
    PaintLush(*d, 29, 31, 1, 1, 0.5f);
    ASSERT_TRUE(GrowGrassFromPaint(*d, 16, 16).ok());
    EXPECT_EQ(Grass(*d, 14, 15), 3);

    // Only the template's width and height are grown.
    auto small = Ground(16, 16);
    PaintLush(*small, 0, 0, 16, 16, 1.0f);
    ASSERT_TRUE(GrowGrassFromPaint(*small, 8, 4).ok());
    EXPECT_EQ(Tufted(*small), 8 * 4);
    EXPECT_EQ(Grass(*small, 7, 3), 6);
    EXPECT_EQ(Grass(*small, 8, 3), 0);

    auto coarse = Ground(16, 32);
    PaintLush(*coarse, 0, 0, 16, 16, 1.0f);
    const vx::Status st = GrowGrassFromPaint(*coarse, 32, 32);
    ASSERT_FALSE(st.ok());
    EXPECT_THAT(st.error(), HasSubstr("paint grid (16 cells) is smaller than its grass grid (32 cells)"));
    EXPECT_EQ(Tufted(*coarse), 0);
}

class TerrainSetterTest : public ::testing::Test {
protected:
    void SetUp() override {
        CommandHistory::Clear();
        scene = std::make_unique<vx::Scene>("Scene_Setter_Test");
        scene->MakeCurrent();
        data = Ground(16, 16);
        PaintLush(*data, 4, 4, 4, 4, 1.0f);
        ASSERT_TRUE(GrowGrassFromPaint(*data, 16, 16).ok());
        std::vector<int> straw(16 * 16);
        for (size_t i = 0; i < straw.size(); ++i) straw[i] = int(i % 5);
        data->SetDetailLayer(0, 0, 16, 16, 1, straw);
        vx::GameObject* map = scene->CreateObject("Map");
        terrain = map->AddComponent<vx::Terrain>(data);
        setter = map->AddComponent<TerrainSetter>();
        setter->_Terrain = terrain;
        auto tmpl = std::make_shared<vx::TerrainData>(*data);
        tmpl->wavingGrassSpeed = 0.125f;
        tmpl->wavingGrassTint = {0.1f, 0.2f, 0.3f, 1.0f};
        templateData = tmpl;
        setter->_DefaultTerrainTemplate = tmpl;
        setter->_IsCustomLevelVariant = true;
        setter->_DetailPrototypeLayers = 2;
        setter->_DetailResolution = 16;
        setter->_DetailResolutionPerPatch = 8;
    }
    void TearDown() override { CommandHistory::Clear(); }

    std::unique_ptr<vx::Scene> scene;
    std::shared_ptr<vx::TerrainData> data;
    std::shared_ptr<const vx::TerrainData> templateData;
    vx::Terrain* terrain = nullptr;
    TerrainSetter* setter = nullptr;
};

// The grass follows the paint from the start, and later only over what was painted.
TEST_F(TerrainSetterTest, GrassIsGrownAtStartAndThenOnlyUnderNewPaint) {
    PaintLush(*data, 10, 1, 2, 1, 0.5f);  // painted before the setter starts
    scene->Step(1.0f / 60.0f);
    EXPECT_EQ(Grass(*data, 10, 1), 3);
    EXPECT_EQ(Grass(*data, 11, 1), 3);
    EXPECT_EQ(Tufted(*data), 16 + 2);

    PaintLush(*data, 12, 13, 2, 2, 1.0f);
    const uint64_t before = data->GetDetailsRevision();
    setter->RegenerateGrassFromSplatMaps();
    vx::GridBlock written;
    ASSERT_TRUE(data->DetailsChangedSince(before, written));
    EXPECT_EQ(written, (vx::GridBlock{12, 13, 14, 15}));
    EXPECT_EQ(Grass(*data, 13, 14), 6);
    // Nothing painted since: nothing written.
    const uint64_t after = data->GetDetailsRevision();
    setter->RegenerateGrassFromSplatMaps();
    EXPECT_EQ(data->GetDetailsRevision(), after);

    // Not a custom level variant, or no template: the grass stays.
    PaintLush(*data, 0, 15, 1, 1, 1.0f);
    setter->_IsCustomLevelVariant = false;
    setter->RegenerateGrassFromSplatMaps();
    EXPECT_EQ(Grass(*data, 0, 15), 0);
    setter->_IsCustomLevelVariant = true;
    setter->_DefaultTerrainTemplate.reset();
    setter->RegenerateGrassFromSplatMaps();
    EXPECT_EQ(Grass(*data, 0, 15), 0);
}

TEST_F(TerrainSetterTest, ExportWritesGrassLayerZeroOverTheTemplatesSize) {
    const TerrainFileData file = setter->Export();
    ASSERT_EQ(file.terrains.size(), 1u);
    const TerrainSaveData& e = file.terrains[0];
    ASSERT_TRUE(e.hasDetailMap);
    EXPECT_EQ(e.detailDims, (std::array<int32_t, 2>{16, 16}));
    EXPECT_EQ(e.detailMap, Layer(*data, 0));

    // Without a template the file holds no grass, and it reads back as none.
    setter->_DefaultTerrainTemplate.reset();
    const TerrainFileData bare = setter->Export();
    EXPECT_FALSE(bare.terrains[0].hasDetailMap);
    EXPECT_TRUE(bare.terrains[0].detailMap.empty());
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(Serialization::Serialize(bare, bytes).ok());
    TerrainFileData back;
    ASSERT_TRUE(Serialization::Deserialize(bytes, back).ok());
    EXPECT_FALSE(back.terrains[0].hasDetailMap);
}

// The file's paint brings its grass; a doctored grass grid in the file is not read.
TEST_F(TerrainSetterTest, ImportGrowsTheGrassFromTheFilesPaint) {
    TerrainFileData file = setter->Export();
    TerrainSaveData& e = file.terrains[0];
    // The file's paint: lush over the first row at 0.5, nothing else.
    for (size_t c = 0; c < 16 * 16; ++c) {
        e.splatMap[c * kLayers + 0] = c < 16 ? 0.5f : 1.0f;
        e.splatMap[c * kLayers + 1] = c < 16 ? 0.5f : 0.0f;
    }
    e.detailMap.assign(e.detailMap.size(), 9);
    const std::vector<int> straw = Layer(*data, 1);
    data->wavingGrassSpeed = 0.9f;
    ASSERT_TRUE(setter->Import(file).ok());
    for (int x = 0; x < 16; ++x) EXPECT_EQ(Grass(*data, x, 0), 3) << x;
    EXPECT_EQ(Tufted(*data), 16);
    EXPECT_EQ(Layer(*data, 1), straw);
    EXPECT_EQ(data->wavingGrassSpeed, 0.125f);
    EXPECT_EQ(data->wavingGrassTint, templateData->wavingGrassTint);

    // A paint grid coarser than the map's grass grid is refused, the ground as it was.
    setter->_DetailResolution = 32;
    const std::vector<float> paint = data->GetAlphamaps(0, 0, 16, 16);
    e.splatMap.assign(e.splatMap.size(), 0.25f);
    const vx::Status st = setter->Import(file);
    ASSERT_FALSE(st.ok());
    EXPECT_THAT(st.error(), HasSubstr("smaller than its grass grid"));
    EXPECT_EQ(data->GetAlphamaps(0, 0, 16, 16), paint);
    EXPECT_EQ(data->GetDetailResolution(), 16);
}

TEST_F(TerrainSetterTest, ImportOfAMapWhoseGrassDoesNotFollowThePaintCopiesTheTemplatesLayers) {
    setter->_IsCustomLevelVariant = false;
    TerrainFileData file = setter->Export();
    file.terrains[0].detailMap.assign(file.terrains[0].detailMap.size(), 9);
    for (float& w : file.terrains[0].splatMap) w = 0.0f;
    // The map's grass drifted from the template's meanwhile.
    data->SetDetailLayer(0, 0, 16, 16, 0, std::vector<int>(256, 1));
    data->SetDetailLayer(0, 0, 16, 16, 1, std::vector<int>(256, 2));
    std::vector<std::string> lines;
    vx::Log::SetQuiet(false);
    vx::Log::SetSink([&](vx::LogLevel, std::string_view line) { lines.emplace_back(line); });
    const vx::Status st = setter->Import(file);
    vx::Log::SetSink(nullptr);
    vx::Log::SetQuiet(true);
    ASSERT_TRUE(st.ok()) << st.error();
    EXPECT_EQ(Layer(*data, 0), templateData->GetDetailLayer(0, 0, 16, 16, 0));
    EXPECT_EQ(Layer(*data, 1), templateData->GetDetailLayer(0, 0, 16, 16, 1));
    EXPECT_EQ(lines, (std::vector<std::string>{"nacten layer travy 0", "nacten layer travy 1"}));

    // One layer asked for: the second keeps the map's own.
    setter->_DetailPrototypeLayers = 1;
    data->SetDetailLayer(0, 0, 16, 16, 1, std::vector<int>(256, 2));
    ASSERT_TRUE(setter->Import(file).ok());
    EXPECT_EQ(Layer(*data, 1), std::vector<int>(256, 2));
}

TEST_F(TerrainSetterTest, WithoutATemplateImportLeavesTheGrass) {
    setter->_DefaultTerrainTemplate.reset();
    TerrainFileData file = setter->Export();
    TerrainSaveData& e = file.terrains[0];
    for (size_t c = 0; c < 16 * 16; ++c) {
        e.splatMap[c * kLayers + 0] = 0.0f;
        e.splatMap[c * kLayers + 1] = 1.0f;
    }
    e.hasDetailMap = true;
    e.detailDims = {16, 16};
    e.detailMap.assign(256, 9);
    const std::vector<int> green = Layer(*data, 0), straw = Layer(*data, 1);
    ASSERT_TRUE(setter->Import(file).ok());
    EXPECT_EQ(data->GetAlphamaps(0, 0, 1, 1)[1], 1.0f);  // the paint came
    EXPECT_EQ(Layer(*data, 0), green);
    EXPECT_EQ(Layer(*data, 1), straw);
}

}  // namespace
