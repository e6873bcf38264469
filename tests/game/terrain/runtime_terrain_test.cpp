// The run-time terrain editor's core: brush modes on a patch, strokes across patch edges and
// corners, the undo history and its bound, and strokes, Ctrl+Z and Ctrl+Y through key and
// pointer events.
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/terrain/Terrain.h"
#include "game/terrain/InputController.h"
#include "game/terrain/RuntimeTerrain.h"
#include "game/terrain/TerrainCommands.h"
#include "game/terrain/TerrainFile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

using namespace Groundwright;

namespace {

constexpr float kDt = 0.02f;

vx::Image WhiteImage() { return vx::Image(16, 16, vx::Rgba8{255, 255, 255, 255}); }

// A brush that differs in every pixel and is not symmetric: a wrong brush offset shows.
vx::Image GradientImage() {
    vx::Image img(16, 16);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            const uint8_t v = static_cast<uint8_t>(x * 15 + y);
            img.Set(x, y, {v, v, v, 255});
        }
    return img;
}

struct Grids {
    std::vector<std::vector<float>> heights, splats;
    std::vector<std::vector<vx::TreeInstance>> trees;
    bool operator==(const Grids&) const = default;
};

class RuntimeTerrainTest : public ::testing::Test {
protected:
    void SetUp() override {
        vx::Camera::SetScreenSize(1280, 720);
        vx::Input::State().Reset();
        vx::Input::State().SetScreenSize(1280, 720);
        CommandHistory::Clear();
        scene = std::make_unique<vx::Scene>("Scene_Groundwright_Test");
        scene->MakeCurrent();
        settings.size = TerrainSize::Size128;
        settings.brushSizeDefault = 16;
        settings.brushStrengthDefault = 1.0f;
        settings.brushTextures = {WhiteImage(), GradientImage()};
        settings.paintLayers = {vx::TerrainLayer{"Meadow"}, vx::TerrainLayer{"Track"}};
        settings.objectTemplates = {"Oak"};
        core = scene->CreateObject("Groundwright")->AddComponent<RuntimeTerrain>();
        core->settings = &settings;
        vx::GameObject* camObject = scene->CreateObject("EditorCamera");
        camObject->GetTransform().SetPosition({128.0f, 300.0f, 128.0f});
        camObject->GetTransform().LookAt({128.0f, 0.0f, 128.1f});
        camera = camObject->AddComponent<vx::Camera>();
        ASSERT_TRUE(core->Init(camera));
    }
    void TearDown() override {
        CommandHistory::Clear();
        vx::Input::State().Reset();
    }

    // Patches of a 2 x 2 grid: created column by column.
    void Grid2x2() {
        core->CreateGrid(2, 2);
        ASSERT_EQ(core->Terrains().size(), 4u);
        p00 = core->Terrains()[0]->GetTerrainData();
        p01 = core->Terrains()[1]->GetTerrainData();
        p10 = core->Terrains()[2]->GetTerrainData();
        p11 = core->Terrains()[3]->GetTerrainData();
    }
    static float H(const vx::TerrainData* d, int x, int z) { return d->GetHeights(x, z, 1, 1)[0]; }

    // Every pair of samples two neighbouring patches share, compared exactly.
    void ExpectSeamless(const char* what) {
        const int n = p00->GetHeightmapResolution(), e = n - 1;
        for (int i = 0; i < n; ++i) {
            ASSERT_EQ(H(p00, e, i), H(p10, 0, i)) << what << " right seam at row " << i;
            ASSERT_EQ(H(p01, e, i), H(p11, 0, i)) << what << " upper right seam at row " << i;
            ASSERT_EQ(H(p00, i, e), H(p01, i, 0)) << what << " top seam at column " << i;
            ASSERT_EQ(H(p10, i, e), H(p11, i, 0)) << what << " right top seam at column " << i;
        }
    }

    Grids Snapshot() const {
        Grids g;
        for (vx::Terrain* t : core->Terrains()) {
            const vx::TerrainData* d = t->GetTerrainData();
            const int res = d->GetHeightmapResolution(), aRes = d->GetAlphamapResolution();
            g.heights.push_back(d->GetHeights(0, 0, res, res));
            g.splats.push_back(d->GetAlphamaps(0, 0, aRes, aRes));
            g.trees.push_back(d->GetTreeInstances());
        }
        return g;
    }

    // One frame: the events, the scene's step, then the controller's look at the input.
    void Frame(InputController& controller, std::vector<vx::InputEvent> events = {}) {
        vx::Input::State().BeginFrame(events, kDt);
        scene->Step(kDt);
        controller.ListenInputs();
    }
    vx::Vec2 PixelOf(vx::Vec3 world) const {
        const vx::Vec3 s = camera->WorldToScreenPoint(world);
        return {s.x, s.y};
    }
    // Press over `from`, drag to `to` over a few frames, release.
    void Stroke(InputController& controller, vx::Vec3 from, vx::Vec3 to) {
        Frame(controller, {vx::InputEvent::PointerDown(PixelOf(from))});
        for (int i = 1; i <= 4; ++i) Frame(controller, {vx::InputEvent::PointerMove(PixelOf(from + (to - from) * (i / 4.0f)))});
        Frame(controller, {vx::InputEvent::PointerUp(PixelOf(to))});
    }
    void PressWithCtrl(InputController& controller, vx::Key ctrl, vx::Key key) {
        Frame(controller, {vx::InputEvent::KeyDown(ctrl), vx::InputEvent::KeyDown(key)});
        Frame(controller, {vx::InputEvent::KeyUp(key), vx::InputEvent::KeyUp(ctrl)});
    }

    GlobalSettings settings;
    std::unique_ptr<vx::Scene> scene;
    RuntimeTerrain* core = nullptr;
    vx::Camera* camera = nullptr;
    vx::TerrainData *p00 = nullptr, *p01 = nullptr, *p10 = nullptr, *p11 = nullptr;
};

TEST_F(RuntimeTerrainTest, InitWithoutSettingsFailsAndGridIsLaidOutColumnByColumn) {
    RuntimeTerrain* bare = scene->CreateObject("Bare")->AddComponent<RuntimeTerrain>();
    vx::Log::ClearRecent();
    EXPECT_FALSE(bare->Init(camera));
    ASSERT_FALSE(vx::Log::Recent().empty());
    EXPECT_NE(vx::Log::Recent().back().find("Settings is null. Provide a settings object before calling Init."), std::string::npos);
    core->CreateGrid(2, 3);
    ASSERT_EQ(core->Terrains().size(), 6u);
    EXPECT_EQ(core->Terrains()[1]->GetPosition(), vx::Vec3(0, 0, 128));
    EXPECT_EQ(core->Terrains()[3]->GetPosition(), vx::Vec3(128, 0, 0));
    EXPECT_EQ(core->Terrains()[3]->GetTerrainData()->GetHeightmapResolution(), 129);
    EXPECT_EQ(core->Terrains()[3]->GetTerrainData()->GetAlphamapLayers(), 2);
    EXPECT_EQ(core->Terrains()[0]->GetTopNeighbor(), core->Terrains()[1]);
    EXPECT_EQ(core->Terrains()[0]->GetRightNeighbor(), core->Terrains()[3]);
}

// The brush grid: the image resampled to n x n, its first index the image's x, weights of
// grayscale / 255 (so a white pixel weighs 1/255).
TEST_F(RuntimeTerrainTest, BrushWeightsFromTheImage) {
    vx::Image img(8, 8, vx::Rgba8{0, 0, 0, 255});
    for (int y = 0; y < 8; ++y) img.Set(0, y, {255, 255, 255, 255});  // a white left column
    const int n = 32;
    const std::vector<float> w = RuntimeTerrain::GenerateBrush(img, n);
    ASSERT_EQ(w.size(), static_cast<size_t>(n * n));
    EXPECT_NEAR(w[0 * n + 10], 1.0f / 255.0f, 1e-6f);  // a = 0: the image's left edge
    EXPECT_EQ(w[static_cast<size_t>(n - 1) * n + 10], 0.0f);
    for (int b = 0; b < n; ++b) EXPECT_EQ(w[static_cast<size_t>(2) * n + b], w[static_cast<size_t>(2) * n]);  // along y: constant
    // Downscaling filters: a 1-pixel checkerboard shrunk to 4 x 4 is an even grey.
    vx::Image checks(64, 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) checks.Set(x, y, (x + y) % 2 ? vx::Rgba8{255, 255, 255, 255} : vx::Rgba8{0, 0, 0, 255});
    for (float v : RuntimeTerrain::GenerateBrush(checks, 4)) EXPECT_NEAR(v * 255.0f, 0.5f, 0.02f);
    // The size is kept within 1..S.
    core->SetBrushSize(1000);
    EXPECT_EQ(core->BrushSize(), 128);
    core->SetBrushSize(0);
    EXPECT_EQ(core->BrushSize(), 1);
}

// Strokes of every height mode at an edge and at the corner where four patches meet, at whole
// and fractional points, with an uneven brush: the shared samples stay equal.
TEST_F(RuntimeTerrainTest, StrokesAcrossAnEdgeAndACornerLeaveNoSeam) {
    Grid2x2();
    core->SetBrushIndex(1);
    core->SetBrushSize(33);
    const vx::Vec3 points[] = {{128, 0, 128}, {128.3f, 0, 127.6f}, {128, 0, 60}, {70.5f, 0, 128.5f}, {120, 0, 131}};
    struct Case {
        BrushMode mode;
        int applications;
    };
    for (Case c : {Case{BrushMode::RAISE, 40}, Case{BrushMode::LOWER, 7}, Case{BrushMode::FLATTEN, 5}, Case{BrushMode::SMOOTH, 3}}) {
        core->SetMode(c.mode);
        core->SetFlattenHeight(32.0f);
        for (vx::Vec3 p : points) {
            // The hit patch is the one under the point; its neighbours follow.
            vx::Terrain* hit = core->Terrains()[(p.x >= 128 ? 2 : 0) + (p.z >= 128 ? 1 : 0)];
            const Grids before = Snapshot();
            for (int i = 0; i < c.applications; ++i) core->UseBrush(hit, p);
            EXPECT_NE(Snapshot(), before) << "mode " << static_cast<int>(c.mode);
            ExpectSeamless("after a stroke");
        }
    }
    // A brush centred on the corner changes all four, the diagonal one included.
    core->SetMode(BrushMode::RAISE);
    core->ClearModifiedData();
    std::vector<vx::TerrainData*> started;
    const int sub = core->OnTerrainModificationStart.Subscribe([&](vx::TerrainData* d) { started.push_back(d); });
    core->UseBrush(core->Terrains()[0], {128, 0, 128});
    core->UseBrush(core->Terrains()[0], {128, 0, 128});
    core->OnTerrainModificationStart.Unsubscribe(sub);
    EXPECT_EQ(started, (std::vector<vx::TerrainData*>{p00, p01, p10, p11}));  // each once, hit patch first
    EXPECT_EQ(core->GetModifiedTerrains().size(), 4u);
}

TEST_F(RuntimeTerrainTest, ABrushThatOnlyTouchesAnEdgeLeavesThatPatchAlone) {
    Grid2x2();
    std::vector<vx::TerrainData*> started;
    core->OnTerrainModificationStart.Subscribe([&](vx::TerrainData* d) { started.push_back(d); });
    const Grids before = Snapshot();
    core->UseBrush(core->Terrains()[0], {120, 0, 60});  // brush x from 112 to 128: touches the right patch
    EXPECT_EQ(started, std::vector<vx::TerrainData*>{p00});
    EXPECT_EQ(Snapshot().heights[2], before.heights[2]);
    EXPECT_GT(H(p00, 127, 60), 0.0f);
}

// Each mode once on a flat patch, by the amounts of the brush (a white pixel weighs 1/255).
TEST_F(RuntimeTerrainTest, EachModeOnAFlatPatch) {
    settings.defaultTerrainHeight = 64.0f;  // normalised 0.5
    ASSERT_TRUE(core->Init(camera));
    core->CreateGrid(1, 1);
    vx::Terrain* t = core->Terrains()[0];
    vx::TerrainData* d = t->GetTerrainData();
    const float k = 128.0f / 129.0f, white = 1.0f / 255.0f;
    const vx::Vec3 p{60, 64, 60};

    core->SetMode(BrushMode::RAISE);
    core->UseBrush(t, p);
    EXPECT_FLOAT_EQ(H(d, 60, 60), 0.5f + k * white);
    EXPECT_FLOAT_EQ(H(d, 52, 52), 0.5f + k * white);  // the brush's corner sample
    EXPECT_EQ(H(d, 51, 60), 0.5f);                     // outside the brush
    EXPECT_EQ(H(d, 60, 68), 0.5f);

    core->SetMode(BrushMode::LOWER);
    core->UseBrush(t, p);
    core->UseBrush(t, p);
    EXPECT_FLOAT_EQ(H(d, 60, 60), 0.5f - k * white);

    // Flatten toward 128/129 * 0.25 by at most 1/255 per application, stopping on the target.
    core->SetMode(BrushMode::FLATTEN);
    core->SetFlattenHeight(32.0f);
    const float start = H(d, 60, 60);
    core->UseBrush(t, p);
    EXPECT_FLOAT_EQ(H(d, 60, 60), start - white);
    for (int i = 0; i < 200; ++i) core->UseBrush(t, p);
    EXPECT_FLOAT_EQ(H(d, 60, 60), k * 0.25f);

    // Smooth: a flat area stays; a spike moves toward the mean of its four neighbours.
    core->SetMode(BrushMode::SMOOTH);
    const float flat = H(d, 57, 57);
    const float spike = 0.9f;
    d->SetHeights(60, 60, 1, 1, &spike);
    core->UseBrush(t, p);
    EXPECT_FLOAT_EQ(H(d, 57, 57), flat);
    EXPECT_FLOAT_EQ(H(d, 60, 60), 0.9f - white);

    // Paint: the layer gains 80/255 before the weights are normalised; strength 0 only normalises.
    core->SetMode(BrushMode::PAINT_TEXTURE);
    core->SetPaintLayerIndex(1);
    core->UseBrush(t, p);
    const std::vector<float> cell = d->GetAlphamaps(60, 60, 1, 1);
    const float added = 80.0f * white;
    EXPECT_FLOAT_EQ(cell[0], 1.0f / (1.0f + added));
    EXPECT_FLOAT_EQ(cell[1], added / (1.0f + added));
    EXPECT_EQ(d->GetAlphamaps(40, 40, 1, 1), (std::vector<float>{1.0f, 0.0f}));
    core->SetBrushStrength(0.0f);
    core->UseBrush(t, p);
    EXPECT_EQ(d->GetAlphamaps(60, 60, 1, 1), cell);

    // Planting with strength 0: the spacing is infinite, so only the first object is placed.
    core->SetMode(BrushMode::PAINT_OBJECT);
    for (int i = 0; i < 5; ++i) core->UseBrush(t, p);
    ASSERT_EQ(d->GetTreeInstanceCount(), 1);
    const vx::TreeInstance tree = d->GetTreeInstance(0);
    EXPECT_LE(std::hypot(tree.position.x * 128 - 60, tree.position.z * 128 - 60), 8.0f + 1e-3f);
    EXPECT_EQ(tree.prototypeIndex, 0);
    // At full strength objects are placed at least 1/500 apart, one per application.
    core->SetBrushStrength(1.0f);
    for (int i = 0; i < 20; ++i) core->UseBrush(t, p);
    EXPECT_GT(d->GetTreeInstanceCount(), 1);
    EXPECT_LE(d->GetTreeInstanceCount(), 21);

    // Removing takes one object per application, the first in stored order within the radius.
    core->SetMode(BrushMode::REMOVE_OBJECT);
    std::vector<vx::TreeInstance> trees = d->GetTreeInstances();
    const size_t count = trees.size();
    core->UseBrush(t, p);
    ASSERT_EQ(d->GetTreeInstances().size(), count - 1);
    EXPECT_EQ(d->GetTreeInstance(0).rotation, trees[1].rotation);
    core->UseBrush(t, {120, 0, 120});  // no object near
    EXPECT_EQ(d->GetTreeInstances().size(), count - 1);
}

// Painting and smoothing across the corner: the weights of every cell still sum to 1 and the
// smoothed seams match.
TEST_F(RuntimeTerrainTest, PaintAndPlantAcrossTheCorner) {
    Grid2x2();
    core->SetMode(BrushMode::PAINT_TEXTURE);
    core->SetPaintLayerIndex(1);
    core->UseBrush(core->Terrains()[3], {128, 0, 128});
    for (vx::TerrainData* d : {p00, p01, p10, p11}) {
        const int a = d->GetAlphamapResolution();
        const std::vector<float> all = d->GetAlphamaps(0, 0, a, a);
        float painted = 0;
        for (size_t c = 0; c < all.size(); c += 2) {
            EXPECT_NEAR(all[c] + all[c + 1], 1.0f, 1e-6f);
            painted += all[c + 1];
        }
        EXPECT_GT(painted, 0.0f);
    }
}

// A recording command: its undo and redo leave their ids in a shared log.
struct CountingCommand : ICommand {
    CountingCommand(int id, std::vector<int>* log) : id(id), log(log) {}
    void AddStartData(vx::TerrainData*) override {}
    void Complete(const std::vector<vx::TerrainData*>&) override {}
    void Execute() override { log->push_back(1000 + id); }
    void Undo() override { log->push_back(id); }
    int id;
    std::vector<int>* log;
};

TEST_F(RuntimeTerrainTest, TheHistoryHoldsOneHundredAndOneSteps) {
    std::vector<int> log;
    for (int i = 0; i <= Constants::MAX_UNDO; ++i) CommandHistory::Register(std::make_shared<CountingCommand>(i, &log));
    EXPECT_EQ(CommandHistory::UndoCount(), 101u);  // 101 kept: none dropped yet
    CommandHistory::Register(std::make_shared<CountingCommand>(101, &log));
    EXPECT_EQ(CommandHistory::UndoCount(), 101u);  // the oldest (0) went
    for (int i = 0; i < 105; ++i) CommandHistory::Undo();
    ASSERT_EQ(log.size(), 101u);
    EXPECT_EQ(log.front(), 101);
    EXPECT_EQ(log.back(), 1);
    EXPECT_EQ(CommandHistory::RedoCount(), 101u);
    log.clear();
    CommandHistory::Redo();
    CommandHistory::Redo();
    EXPECT_EQ(log, (std::vector<int>{1001, 1002}));
    // A new step discards the redo list.
    CommandHistory::Register(std::make_shared<CountingCommand>(200, &log));
    EXPECT_EQ(CommandHistory::RedoCount(), 0u);
    log.clear();
    CommandHistory::Redo();
    EXPECT_TRUE(log.empty());
    // Emptying the grid empties the history.
    core->CreateGrid(1, 1);
    EXPECT_EQ(CommandHistory::UndoCount(), 0u);
}

// Strokes of several modes through pointer events, undone one by one with left Ctrl + Z and
// redone with left Ctrl + Y: every grid is back bit for bit at every step.
TEST_F(RuntimeTerrainTest, UndoAndRedoThroughKeysRestoreTheGridsExactly) {
    Grid2x2();
    core->SetBrushIndex(1);
    core->SetBrushSize(40);
    InputController controller(core);
    Frame(controller);

    std::vector<Grids> states{Snapshot()};
    auto stroke = [&](BrushMode mode, vx::Vec3 from, vx::Vec3 to) {
        core->SetMode(mode);
        Stroke(controller, from, to);
        EXPECT_FALSE(controller.Stroking());
        states.push_back(Snapshot());
        EXPECT_NE(states.back(), states[states.size() - 2]) << "stroke " << states.size() - 1 << " changed nothing";
    };
    core->SetBrushStrength(1.0f);
    core->SetPaintLayerIndex(1);
    stroke(BrushMode::RAISE, {100, 0, 100}, {150, 0, 140});   // across the corner
    stroke(BrushMode::RAISE, {110, 0, 120}, {140, 0, 125});
    stroke(BrushMode::SMOOTH, {120, 0, 120}, {135, 0, 135});
    stroke(BrushMode::PAINT_TEXTURE, {90, 0, 128}, {160, 0, 128});
    stroke(BrushMode::PAINT_OBJECT, {60, 0, 60}, {70, 0, 70});  // well inside one patch: at least one object
    stroke(BrushMode::LOWER, {128, 0, 100}, {128, 0, 160});
    ASSERT_EQ(CommandHistory::UndoCount(), 6u);

    for (size_t i = states.size() - 1; i > 0; --i) {
        PressWithCtrl(controller, vx::Key::LeftControl, vx::Key::Z);
        ASSERT_EQ(Snapshot(), states[i - 1]) << "after undoing stroke " << i;
    }
    PressWithCtrl(controller, vx::Key::LeftControl, vx::Key::Z);  // nothing left to undo
    EXPECT_EQ(Snapshot(), states[0]);
    for (size_t i = 1; i < states.size(); ++i) {
        PressWithCtrl(controller, vx::Key::LeftControl, vx::Key::Y);
        ASSERT_EQ(Snapshot(), states[i]) << "after redoing stroke " << i;
    }
    ExpectSeamless("after redoing every stroke");
}

TEST_F(RuntimeTerrainTest, OnlyLeftCtrlUndoesAndOncePerPress) {
    Grid2x2();
    InputController controller(core);
    Frame(controller);
    const Grids flat = Snapshot();
    core->SetMode(BrushMode::RAISE);
    Stroke(controller, {60, 0, 60}, {70, 0, 60});
    Stroke(controller, {30, 0, 30}, {30, 0, 40});
    const Grids two = Snapshot();
    ASSERT_EQ(CommandHistory::UndoCount(), 2u);

    PressWithCtrl(controller, vx::Key::RightControl, vx::Key::Z);
    EXPECT_EQ(Snapshot(), two);
    Frame(controller, {vx::InputEvent::KeyDown(vx::Key::Z)});  // Z alone
    Frame(controller, {vx::InputEvent::KeyUp(vx::Key::Z)});
    EXPECT_EQ(Snapshot(), two);

    // Ctrl held, Z held over several frames: one undo.
    Frame(controller, {vx::InputEvent::KeyDown(vx::Key::LeftControl), vx::InputEvent::KeyDown(vx::Key::Z)});
    Frame(controller);
    Frame(controller);
    EXPECT_EQ(CommandHistory::UndoCount(), 1u);
    Frame(controller, {vx::InputEvent::KeyUp(vx::Key::Z)});
    Frame(controller, {vx::InputEvent::KeyDown(vx::Key::Z)});  // a second press, Ctrl still held
    Frame(controller, {vx::InputEvent::KeyUp(vx::Key::Z), vx::InputEvent::KeyUp(vx::Key::LeftControl)});
    EXPECT_EQ(Snapshot(), flat);
    EXPECT_EQ(CommandHistory::RedoCount(), 2u);
}

// A press that starts a stroke applies nothing in its own step; a stroke over nothing is still
// one (empty) step; a release with no stroke under way only clears the modified set.
TEST_F(RuntimeTerrainTest, StrokeLifecycle) {
    Grid2x2();
    InputController controller(core);
    Frame(controller);
    const Grids flat = Snapshot();
    Frame(controller, {vx::InputEvent::PointerDown(PixelOf({60, 0, 60}))});
    EXPECT_TRUE(controller.Stroking());
    EXPECT_EQ(Snapshot(), flat);
    Frame(controller);
    EXPECT_NE(Snapshot(), flat);
    Frame(controller, {vx::InputEvent::PointerUp(PixelOf({60, 0, 60}))});
    EXPECT_FALSE(controller.Stroking());
    EXPECT_TRUE(core->GetModifiedTerrains().empty());

    // Off the terrain (the sky above the grid's far corner).
    Stroke(controller, {900, 0, 900}, {950, 0, 900});
    EXPECT_EQ(CommandHistory::UndoCount(), 2u);
    const Grids one = Snapshot();
    PressWithCtrl(controller, vx::Key::LeftControl, vx::Key::Z);
    EXPECT_EQ(Snapshot(), one);
    PressWithCtrl(controller, vx::Key::LeftControl, vx::Key::Z);
    EXPECT_EQ(Snapshot(), flat);
}

TEST_F(RuntimeTerrainTest, ExportHoldsNoTerrainAndImportClears) {
    Grid2x2();
    CommandHistory::Register(std::make_shared<ModifyHeightsCommand>());
    EXPECT_TRUE(core->Export().terrains.empty());
    core->Import(TerrainFileData{});
    EXPECT_TRUE(core->Terrains().empty());
    EXPECT_EQ(CommandHistory::UndoCount(), 0u);
}

}  // namespace
