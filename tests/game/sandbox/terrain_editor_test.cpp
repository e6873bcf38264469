// The terrain editor on a sandbox map, played through its screen: the panels set the brush,
// strokes reshape the map's ground with placed objects keeping to it, undo and redo, and the
// ground saved and loaded with the scene (and refused whole when its file is damaged).
#include "tests/game/sandbox/SandboxFixture.h"

#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Widgets.h"
#include "game/cameras/CameraControls.h"
#include "game/sandbox/Item.h"
#include "engine/nav/Nav.h"
#include "game/battle/FactionController.h"
#include "game/battle/Soldier.h"
#include "game/frontend/Localization.h"
#include "game/terrain/GrassFromPaint.h"
#include "game/terrain/LocalNavMeshBuilder.h"
#include "game/terrain/RuntimeTerrain.h"
#include "game/terrain/SandboxTerrainEditor.h"
#include "game/terrain/TerrainCommands.h"
#include "game/terrain/TerrainSaving.h"
#include "game/terrain/ViewController.h"

#include <gmock/gmock.h>

#include <fstream>

namespace {

namespace fs = std::filesystem;
using namespace Groundwright;
using ::testing::HasSubstr;

struct Ground {
    std::vector<float> heights, alpha;
    std::vector<int> grass, straw;
    vx::Vec3 size{0.0f};
    bool operator==(const Ground&) const = default;
};

class TerrainEditor : public SandboxFixture {
protected:
    void OpenEditor() {
        Open("Scene_Sandbox");
        editor = scene->FindObjectOfType<SandboxTerrainEditor>();
        ASSERT_NE(editor, nullptr);
        Click("OpenTerrainEditorButton");
        ASSERT_TRUE(editor->IsOpen());
        core = editor->runtimeTerrain.Get();
        ASSERT_NE(core, nullptr);
    }
    vx::Terrain* Map() { return scene->FindObjectOfType<vx::Terrain>(); }
    Ground Now() {
        Ground g;
        const vx::TerrainData* d = Map()->GetTerrainData();
        const int res = d->GetHeightmapResolution(), aRes = d->GetAlphamapResolution();
        g.heights = d->GetHeights(0, 0, res, res);
        g.alpha = d->GetAlphamaps(0, 0, aRes, aRes);
        const int dRes = d->GetDetailResolution();
        g.grass = d->GetDetailLayer(0, 0, dRes, dRes, 0);
        g.straw = d->GetDetailLayer(0, 0, dRes, dRes, 1);
        g.size = d->GetSize();
        return g;
    }
    // A press and drag on the ground from (x0, z) to (x1, z), in world units.
    void Stroke(float x0, float x1, float z, int frames = 40) {
        Drag(Screen(x0, z), Screen(x1, z), frames);
        Run(0.1f);
    }
    // A tap on a slider at a share of its length.
    void TapSlider(const std::string& name, float share) {
        vx::GameObject* o = scene->Find(name);
        ASSERT_NE(o, nullptr) << name;
        const vx::Vec2 centre = Where(name);
        const float width = o->GetComponent<vx::RectTransform>()->sizeDelta.x * (720.0f / 1080.0f);
        Tap(centre + vx::Vec2((share - 0.5f) * width, 0.0f));
    }
    void Choose(const std::string& dropdown, int option) {
        Click(dropdown);
        Click("Item " + std::to_string(option));
    }
    void SaveAs(const std::string& name) {
        Click("SaveButton");
        Click("PressNewSaveButton");
        Type(name);
        Click("SaveNewLevelPressButton");
    }
    void LoadFromList(const std::string& name) {
        Click("LoadButton");
        Click("SaveEntry_" + name);
        const vx::Id before = GameController::_I.GetId();
        for (int i = 0; i < 300 && GameController::_I.GetId() == before; ++i) Frame();
        ASSERT_NE(GameController::_I.GetId(), before) << "the map was not loaded";
        Refresh();
        Run(0.5f);
    }

    SandboxTerrainEditor* editor = nullptr;
    RuntimeTerrain* core = nullptr;
};

TEST_F(TerrainEditor, ThePanelsSetTheBrush) {
    OpenEditor();
    ViewController* view = editor->viewController.Get();
    ASSERT_NE(view, nullptr);
    // Both panels start closed; each button opens its own and closes the other.
    EXPECT_FALSE(view->toolView->GetGameObject().IsActiveSelf());
    EXPECT_FALSE(view->savePanelView->GetGameObject().IsActiveSelf());
    Click("OpenSavePanelButton");
    EXPECT_TRUE(view->savePanelView->GetGameObject().IsActiveSelf());
    Click("OpenToolPanelButton");
    EXPECT_TRUE(view->toolView->GetGameObject().IsActiveSelf());
    EXPECT_FALSE(view->savePanelView->GetGameObject().IsActiveSelf());

    // Brush images: the pressed one is marked and becomes the brush.
    EXPECT_EQ(core->BrushIndex(), 0);
    const std::vector<float> soft = RuntimeTerrain::BrushWeights();
    Click("SetBrushSelectedButton1");
    EXPECT_EQ(core->BrushIndex(), 1);
    EXPECT_NE(RuntimeTerrain::BrushWeights(), soft);
    EXPECT_EQ(view->BrushSelections()[1]->selectButton->GetComponent<vx::Graphic>()->color, vx::Color(0.35f, 0.85f, 0.35f, 1.0f));
    EXPECT_EQ(view->BrushSelections()[0]->selectButton->GetComponent<vx::Graphic>()->color, vx::Color(1, 1, 1, 1));

    // Size and strength from the sliders' ends and middle.
    TapSlider("BrushSizeSlider", 1.0f);
    EXPECT_EQ(core->BrushSize(), editor->_Settings.brushSizeMax);
    EXPECT_EQ(static_cast<int>(RuntimeTerrain::BrushWeights().size()), editor->_Settings.brushSizeMax * editor->_Settings.brushSizeMax);
    TapSlider("BrushSizeSlider", 0.0f);
    EXPECT_EQ(core->BrushSize(), editor->_Settings.brushSizeMin);
    TapSlider("BrushStrengthSlider", 0.5f);
    EXPECT_NEAR(core->BrushStrength(), 0.5f, 0.03f);

    // The mode list shows each mode's section only.
    struct Case {
        int option;
        BrushMode mode;
        bool flatten, paint;
    };
    for (const Case& c : {Case{2, BrushMode::FLATTEN, true, false}, Case{4, BrushMode::PAINT_TEXTURE, false, true},
                          Case{3, BrushMode::SMOOTH, false, false}, Case{1, BrushMode::LOWER, false, false}}) {
        Choose("BrushModeDropdown", c.option);
        EXPECT_EQ(core->GetBrushMode(), c.mode) << c.option;
        EXPECT_EQ(view->toolView->flattenGroup->IsActiveSelf(), c.flatten) << c.option;
        EXPECT_EQ(view->toolView->paintGroup->IsActiveSelf(), c.paint) << c.option;
    }
    Choose("BrushModeDropdown", 2);
    TapSlider("FlattenSlider", 1.0f);
    EXPECT_FLOAT_EQ(core->FlattenHeight(), 1.0f);  // the top of the slider is the top of the ground

    // Paint layers: one thumbnail per layer of the map.
    Choose("BrushModeDropdown", 4);
    ASSERT_EQ(view->PaintLayerSelections().size(), Map()->GetTerrainData()->GetTerrainLayers().size());
    Click("SetPaintLayerSelectedButton3");
    EXPECT_EQ(core->PaintLayerIndex(), 3);
}

TEST_F(TerrainEditor, AStrokeRaisesTheGroundAndPlacedObjectsKeepToIt) {
    Open("Scene_Sandbox");
    vx::GameObject* rock = PlaceFrom("OpenSubmenuButton0", "Sandbox_Rock", -40.0f, 10.0f);
    ASSERT_NE(rock, nullptr);
    Run(0.5f);
    const vx::Vec3 at = rock->GetTransform().GetPosition();
    const float above = at.y - GroundHeight(at.x, at.z);
    editor = scene->FindObjectOfType<SandboxTerrainEditor>();
    Click("OpenTerrainEditorButton");
    core = editor->runtimeTerrain.Get();
    EXPECT_TRUE(SavedValues::_IsProEditing);
    EXPECT_FALSE(hub->_CameraControls->_Control);  // the brush has the gesture
    const Ground before = Now();
    const vx::Vec3 camera = vx::Camera::Main()->GetTransform().GetPosition();

    vx::Rect area{0, 0, 0, 0};
    const int subscription = core->OnGroundChanged.Subscribe([&](vx::Rect r) { area = r; });
    Stroke(at.x - 6.0f, at.x + 6.0f, at.z, 90);
    core->OnGroundChanged.Unsubscribe(subscription);
    const float ground = GroundHeight(at.x, at.z);
    // The changed ground, in world units: the stroke's line widened by the brush (10 samples of
    // about two units each).
    const float brush = 10.0f * 260.0f / 128.0f;
    EXPECT_NEAR(area.x, at.x - 6.0f - brush * 0.5f, 1.0f);
    EXPECT_NEAR(area.width, 12.0f + brush, 2.0f);
    EXPECT_NEAR(area.y + area.height * 0.5f, at.z, 1.0f);
    EXPECT_GT(ground, at.y - above + 1.0f) << "the ground under the rock was not raised";
    EXPECT_EQ(vx::Camera::Main()->GetTransform().GetPosition(), camera);  // the stroke did not move the camera
    EXPECT_EQ(CommandHistory::UndoCount(), 1u);
    Run(1.5f);
    const vx::Vec3 now = rock->GetTransform().GetPosition();
    EXPECT_NEAR(now.y - GroundHeight(now.x, now.z), above, 0.05f);
    EXPECT_FLOAT_EQ(now.x, at.x);
    EXPECT_FLOAT_EQ(now.z, at.z);

    // Undo and redo through the panel give the grids back exactly.
    const Ground raised = Now();
    Click("OpenToolPanelButton");
    Click("OnUndoButton");
    EXPECT_EQ(Now(), before);
    Click("OnRedoButton");
    EXPECT_EQ(Now(), raised);

    // With the camera gesture the same drag moves the camera and leaves the ground.
    Click("UseCameraGesturesButton");
    EXPECT_TRUE(hub->_CameraControls->_Control);
    Stroke(at.x - 6.0f, at.x + 6.0f, at.z - 20.0f);
    EXPECT_EQ(Now(), raised);
    Click("CloseTerrainEditorButton");
    EXPECT_FALSE(SavedValues::_IsProEditing);
    EXPECT_TRUE(sandbox->IsEnabled());
}

TEST_F(TerrainEditor, ASavedSceneBringsBackItsEditedGroundExactly) {
    OpenEditor();
    Stroke(-30.0f, -10.0f, 20.0f);
    // And a track painted in bare earth.
    Click("OpenToolPanelButton");
    Choose("BrushModeDropdown", 4);
    Click("SetPaintLayerSelectedButton3");
    Stroke(10.0f, 30.0f, -10.0f);
    Click("CloseTerrainEditorButton");
    const Ground edited = Now();
    SaveAs("Hills");
    ASSERT_TRUE(fs::exists(dataDir / "HillsTERRAIN.txt"));
    EXPECT_FALSE(fs::exists(dataDir / "Saves/HillsTERRAIN.txt"));

    LoadFromList("Hills");
    EXPECT_EQ(Now(), edited);

    // The autosave (written when a battle starts) keeps the ground as well, and brings it back.
    ASSERT_TRUE(sandbox->SaveSandboxLevel("", true));
    EXPECT_TRUE(fs::exists(dataDir / "AutoSaveTERRAIN.txt"));
    Open("Scene_Sandbox");
    ASSERT_NE(Now(), edited);
    EXPECT_TRUE(sandbox->LoadSandboxLevel(true));
    EXPECT_EQ(Now(), edited);
}

TEST_F(TerrainEditor, ADamagedTerrainFileIsSaidOnceAndLeavesTheGround) {
    OpenEditor();
    Stroke(-30.0f, -10.0f, 20.0f);
    Click("CloseTerrainEditorButton");
    PlaceFrom("OpenSubmenuButton0", "Sandbox_Rock", -40.0f, 10.0f);
    SaveAs("Hills");
    const std::string file = (dataDir / "HillsTERRAIN.txt").string();
    // A cut file and one that is no terrain at all.
    std::string bytes;
    {
        std::ifstream in(file, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    for (const std::string& damaged : {bytes.substr(0, bytes.size() / 2), std::string("not a terrain")}) {
        std::ofstream(file, std::ios::binary | std::ios::trunc) << damaged;
        // The map as it is before the load.
        Open("Scene_Sandbox");
        const Ground authored = Now();
        LoadFromList("Hills");
        EXPECT_EQ(Now(), authored);
        EXPECT_THAT(hub->_NotificationText->text, HasSubstr("HillsTERRAIN.txt"));
        EXPECT_THAT(hub->_NotificationText->text, HasSubstr("terrain"));
        // The placed objects still come back.
        EXPECT_EQ(Placed<Item>().size(), 1u);
    }
}

TEST_F(TerrainEditor, TheSavePanelKeepsMapsOfTheGround) {
    OpenEditor();
    Stroke(-30.0f, -10.0f, 20.0f);
    const Ground ridge = Now();
    Click("OpenSavePanelButton");
    Click("TerrainNameField");
    Type("Ridge");
    Click("OnSaveButton");
    ASSERT_TRUE(fs::exists(dataDir / "Ridge.RUNTIMEMAP"));
    Click("TerrainNameField");
    Frame({vx::InputEvent::KeyDown(vx::Key::Backspace)});
    Frame({vx::InputEvent::KeyUp(vx::Key::Backspace)});
    Type("2");  // "Ridg2", newer: listed first
    Click("OnSaveButton");
    ViewController* view = editor->viewController.Get();
    ASSERT_EQ(view->LoadFileNames().size(), 2u);
    EXPECT_EQ(view->LoadFileNames()[0], "Ridg2.RUNTIMEMAP");

    // Lowered, then loaded back from the list.
    Click("UseBrushGesturesButton");
    Stroke(-30.0f, -10.0f, 20.0f);
    ASSERT_NE(Now(), ridge);
    Click("OnLoadButton_Ridge");
    EXPECT_EQ(Now(), ridge);
    EXPECT_EQ(CommandHistory::UndoCount(), 0u);  // a loaded map starts a fresh history
    Click("OnDeleteButton_Ridg2");
    EXPECT_FALSE(fs::exists(dataDir / "Ridg2.RUNTIMEMAP"));
    EXPECT_EQ(view->LoadFileNames().size(), 1u);

    // A damaged map is said to the player and the ground stays.
    std::ofstream(dataDir / "Ridge.RUNTIMEMAP", std::ios::binary | std::ios::trunc) << "no map";
    Stroke(-30.0f, -10.0f, 20.0f);
    const Ground now = Now();
    Click("OnLoadButton_Ridge");
    EXPECT_EQ(Now(), now);
    EXPECT_THAT(hub->_NotificationText->text, HasSubstr("Ridge.RUNTIMEMAP"));
}

// With the editor open a press on a placed object neither deletes nor picks it up, whatever the
// sandbox's own mode was, with either gesture.
TEST_F(TerrainEditor, PlacedThingsRestWhileTheEditorIsOpen) {
    Open("Scene_Sandbox");
    vx::GameObject* rock = PlaceFrom("OpenSubmenuButton0", "Sandbox_Rock", -40.0f, 10.0f);
    vx::GameObject* man = PlaceFrom("OpenAllyFactionButton", "Soldier_Roman_Legionary", -30.0f, 10.0f);
    ASSERT_TRUE(rock && man);
    Click("DeleteSandboxItemButton");
    ASSERT_FALSE(sandbox->_ActivBuild);
    Click("OpenTerrainEditorButton");
    for (const char* gesture : {"UseCameraGesturesButton", "UseBrushGesturesButton"}) {
        Click(gesture);
        const vx::ObjectRef r = rock, m = man;
        const vx::Vec3 at = man->GetTransform().GetPosition();
        Tap(On(*rock, 0.3f));
        Tap(On(*man));
        Run(0.2f);
        EXPECT_TRUE(r.Get() && !rock->IsBeingDestroyed()) << gesture;
        ASSERT_TRUE(m.Get() && !man->IsBeingDestroyed()) << gesture;
        EXPECT_LT(vx::Distance(man->GetTransform().GetPosition() * vx::Vec3(1, 0, 1), at * vx::Vec3(1, 0, 1)), 0.01f) << gesture;
    }
    // Back in the sandbox its delete mode works again.
    Click("CloseTerrainEditorButton");
    Tap(On(*rock, 0.3f));
    Run(0.1f);
    EXPECT_TRUE(rock->IsBeingDestroyed() || Placed<Item>().empty());
}

// The map's grass follows its paint: it starts as the paint gives it, a stroke of bare earth
// takes the tufts under it once the button is released, a stroke of lush grass brings them back,
// and undo and redo give the grass back bit for bit.
TEST_F(TerrainEditor, TheGrassFollowsThePaintedGround) {
    OpenEditor();
    const vx::TerrainData* d = Map()->GetTerrainData();
    const int res = d->GetDetailResolution();
    ASSERT_EQ(res, d->GetAlphamapResolution());
    const int layers = d->GetAlphamapLayers();
    auto grass = [&] { return d->GetDetailLayer(0, 0, res, res, 0); };
    // Cells whose grass is not what their paint gives.
    auto astray = [&] {
        const std::vector<float> paint = d->GetAlphamaps(0, 0, res, res);
        const std::vector<int> g = grass();
        int n = 0;
        for (size_t c = 0; c < g.size(); ++c) n += g[c] != GrassDensityOfWeight(paint[c * size_t(layers) + 1]);
        return n;
    };
    auto grassAt = [&](float x, float z) {
        const vx::Vec3 o = Map()->GetPosition(), size = d->GetSize();
        return d->GetDetailLayer(int((x - o.x) / size.x * float(res)), int((z - o.z) / size.z * float(res)), 1, 1, 0)[0];
    };
    // The dressing grew the grass by the same rule: growing it again at start changed nothing.
    EXPECT_EQ(astray(), 0);
    const auto* setter = Map()->GetGameObject().GetComponent<TerrainSetter>();
    ASSERT_TRUE(setter && setter->_DefaultTerrainTemplate && setter->_IsCustomLevelVariant);
    EXPECT_EQ(setter->_DefaultTerrainTemplate->GetDetailLayer(0, 0, res, res, 0), grass());
    EXPECT_GE(grassAt(20.0f, -10.0f), 3) << "the meadow has tufts";

    Click("OpenToolPanelButton");
    Choose("BrushModeDropdown", 4);
    TapSlider("BrushStrengthSlider", 1.0f);
    Click("SetPaintLayerSelectedButton3");  // bare earth
    const std::vector<int> meadow = grass();
    // Pressed and dragged: the paint changes, the grass waits for the release.
    Frame({vx::InputEvent::PointerMove(Screen(10.0f, -10.0f)), vx::InputEvent::PointerDown(Screen(10.0f, -10.0f))});
    for (int i = 1; i <= 40; ++i) Frame({vx::InputEvent::PointerMove(Screen(10.0f + 20.0f * float(i) / 40.0f, -10.0f))});
    EXPECT_GT(astray(), 0);
    EXPECT_EQ(grass(), meadow);
    Frame({vx::InputEvent::PointerUp(Screen(30.0f, -10.0f))});
    EXPECT_EQ(astray(), 0);
    EXPECT_EQ(grassAt(20.0f, -10.0f), 0);
    const std::vector<int> bare = grass();

    Click("SetPaintLayerSelectedButton1");  // lush grass
    Stroke(10.0f, 30.0f, -10.0f);
    EXPECT_EQ(astray(), 0);
    EXPECT_GT(grassAt(20.0f, -10.0f), 0);
    const std::vector<int> lush = grass();

    // By the panel's buttons and by the keys (no pointer released there).
    auto keys = [&](vx::Key key) {
        Frame({vx::InputEvent::KeyDown(vx::Key::LeftControl), vx::InputEvent::KeyDown(key)});
        Frame({vx::InputEvent::KeyUp(key), vx::InputEvent::KeyUp(vx::Key::LeftControl)});
    };
    Click("OnUndoButton");
    EXPECT_EQ(grass(), bare);
    keys(vx::Key::Z);
    EXPECT_EQ(grass(), meadow);
    keys(vx::Key::Y);
    EXPECT_EQ(grass(), bare);
    Click("OnRedoButton");
    EXPECT_EQ(grass(), lush);
}

// The map's grass is drawn as far and as densely as the chosen quality says, after the map's
// own look has been laid.
TEST_F(TerrainEditor, TheMapsGrassFollowsTheQuality) {
    const struct Case {
        int quality;
        float distance, density;
    } cases[] = {{0, 60.0f, 0.05f}, {2, 180.0f, 0.2f}, {4, 250.0f, 0.8f}};
    for (const Case& c : cases) {
        SavedValues::_QualityLevel = c.quality;
        Open("Scene_Sandbox", 0.5f);
        EXPECT_EQ(Map()->detailObjectDistance, c.distance) << c.quality;
        EXPECT_EQ(Map()->detailObjectDensity, c.density) << c.quality;
    }
}

// Soldiers walk on reshaped ground: a hill raised across a soldier's way is laid into the paths
// in the background while the editor shows a notice of it, and the soldier, sent off by the
// battle's start, climbs the hill instead of walking through it.
TEST_F(TerrainEditor, ASoldierWalksOverAHillRaisedAcrossItsWay) {
    Open("Scene_Sandbox");
    vx::GameObject* own = PlaceFrom("OpenAllyFactionButton", "Soldier_Roman_Legionary", -36.0f, 8.0f);
    ASSERT_NE(own, nullptr);
    ASSERT_NE(PlaceFrom("OpenEnemyFactionButton", "Soldier_Barbarian_Tribesman", 40.0f, 8.0f), nullptr);
    auto* nav = scene->GetSystem<vx::NavSystem>();
    ASSERT_TRUE(nav && nav->HasNavMesh());
    const float hillX = -22.0f, hillZ = 8.0f;
    const float flat = GroundHeight(hillX, hillZ);
    auto pathHeight = [&](float x, float z) {
        vx::NavMeshHit hit;
        EXPECT_TRUE(nav->SamplePosition({x, GroundHeight(x, z), z}, 8.0f, hit));
        return hit.position.y;
    };
    EXPECT_NEAR(pathHeight(hillX, hillZ), flat, 0.4f);

    editor = scene->FindObjectOfType<SandboxTerrainEditor>();
    ASSERT_NE(editor, nullptr);
    Click("OpenTerrainEditorButton");
    ASSERT_TRUE(editor->IsOpen());
    vx::GameObject* notice = editor->_RebuildNotice.Get();
    ASSERT_NE(notice, nullptr);
    EXPECT_FALSE(notice->IsActiveInHierarchy());
    auto* caption = notice->GetTransform().Find("Text")->GetGameObject().GetComponent<vx::Text>();
    EXPECT_EQ(caption->text, WordTable::Find("terrain.rebuilding")->at(size_t(CurrentLanguage())));
    const int64_t builds = nav->GetLastBuild().count;
    // A wide brush, and two strokes along the way make a broad hill a few units high.
    Click("OpenToolPanelButton");
    TapSlider("BrushSizeSlider", 0.5f);
    Click("CloseTerrainEditorButton");  // and back, with the panels closed
    Click("OpenTerrainEditorButton");
    Drag(Screen(hillX - 3.0f, hillZ), Screen(hillX + 3.0f, hillZ), 90);
    Drag(Screen(hillX - 3.0f, hillZ), Screen(hillX + 3.0f, hillZ), 90);
    const float top = GroundHeight(hillX, hillZ);
    ASSERT_GT(top, flat + 2.0f) << "the strokes raised no hill";
    // The notice is up while the paths are rebuilt, its bar showing how far, and goes once the
    // new paths have landed.
    EXPECT_TRUE(notice->IsActiveInHierarchy());
    int shown = 0;
    float share = -1.0f;
    for (int i = 0; i < 120 && editor->RebuildNoticeShown(); ++i, ++shown) {
        share = editor->RebuildBarShare();
        EXPECT_GE(share, 0.0f);
        EXPECT_LE(share, 1.0f);
        Frame();
    }
    EXPECT_FALSE(editor->RebuildNoticeShown());
    EXPECT_GT(shown, 0);
    EXPECT_LE(shown, 2 * LocalNavMeshBuilder::kRebuildLandingFrames);
    EXPECT_GT(nav->GetLastBuild().count, builds);
    EXPECT_NEAR(pathHeight(hillX, hillZ), top, 0.8f) << "the paths were not laid over the hill";

    // Undo lays the paths back on the flat ground, redo on the hill again.
    Click("OpenToolPanelButton");
    Click("OnUndoButton");
    EXPECT_TRUE(editor->RebuildNoticeShown());
    Run(0.5f);
    EXPECT_FALSE(editor->RebuildNoticeShown());
    const float undone = GroundHeight(hillX, hillZ);
    EXPECT_LT(undone, top - 0.5f);
    EXPECT_NEAR(pathHeight(hillX, hillZ), undone, 0.4f);
    Click("OnRedoButton");
    Run(0.5f);
    ASSERT_NEAR(GroundHeight(hillX, hillZ), top, 0.01f);
    EXPECT_NEAR(pathHeight(hillX, hillZ), top, 0.8f);
    Click("CloseTerrainEditorButton");

    // The battle starts and the attack order sends the soldier toward the enemy, over the hill.
    Click("StartBattleButton");
    Click("AttackButton");
    ASSERT_EQ(hub->_Ally->_FactionSoldiers.size(), 1u);
    const vx::GameObject& soldier = hub->_Ally->_FactionSoldiers.front()->GetGameObject();
    int onHill = 0;
    float highest = -1000.0f, worst = 0.0f;
    for (int i = 0; i < 60 * 20 && soldier.GetTransform().GetPosition().x < hillX + 6.0f; ++i) {
        Frame();
        const vx::Vec3 at = soldier.GetTransform().GetPosition();
        const float ground = GroundHeight(at.x, at.z);
        if (ground < flat + 1.0f) continue;  // not on the raised part
        ++onHill;
        highest = std::max(highest, at.y);
        worst = std::max(worst, std::fabs(at.y - ground));
    }
    EXPECT_GT(onHill, 10) << "the soldier never crossed the hill";
    EXPECT_LT(worst, 0.5f) << "the soldier's feet left the hill's surface";
    EXPECT_GT(highest, flat + 1.5f);
}

}  // namespace
