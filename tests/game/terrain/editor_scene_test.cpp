// The terrain editor's own scene, played through its screen: the start grid and its patch
// names, a new grid from the tool panel, a brush stroke, the camera keys, saving and loading
// through the save panel.
#include "tests/game/sandbox/SandboxFixture.h"

#include "content/sandbox/TerrainEditorUi.h"
#include "engine/core/Application.h"
#include "engine/ui/Widgets.h"
#include "game/terrain/CameraController.h"
#include "game/terrain/Groundwright_Demo.h"
#include "game/terrain/RuntimeTerrain.h"
#include "game/terrain/TerrainCommands.h"
#include "game/terrain/ViewController.h"

#include <gmock/gmock.h>

namespace {

using namespace Groundwright;

// Plays the editor as a user does, by clicks, drags and keys sent to the loaded scene, then reads
// the core and the view behind the screen to see what came of it. Each test calls OpenEditor
// first, which sets the three pointers the other helpers and the tests use.
class EditorScene : public SandboxFixture {
protected:
    void OpenEditor() {
        // The old scene goes before the new one is made, so the two never exist side by side.
        scene.reset();
        scene = std::make_unique<vx::Scene>("Boot");
        scene->MakeCurrent();
        scene->GetOrCreateSystem<vx::UiSystem>();
        ASSERT_TRUE(scene->LoadNow(content::kTerrainEditorScene));
        Run(1.2f);  // past the fade-in
        demo = scene->FindObjectOfType<Groundwright_Demo>();
        ASSERT_NE(demo, nullptr);
        // Core and view are taken from the demo component, so the tests look at the same objects
        // the screen works on.
        core = demo->runtimeTerrain.Get();
        view = demo->viewController.Get();
        ASSERT_NE(core, nullptr);
        ASSERT_NE(view, nullptr);
    }
    std::vector<std::string> PatchNames() const {
        std::vector<std::string> names;
        for (vx::Terrain* t : core->Terrains()) names.push_back(t->GetGameObject().GetName());
        return names;
    }
    // Finds the patch under p by x and z and samples it there. The near edge belongs to a patch
    // and the far edge doesn't, so with patches 128 wide a point at x = 128 falls to the second
    // one and no point has two owners.
    float HeightAt(vx::Vec3 p) const {
        for (vx::Terrain* t : core->Terrains()) {
            const vx::Vec3 o = t->GetTransform().GetPosition(), s = t->GetTerrainData()->GetSize();
            if (p.x >= o.x && p.x < o.x + s.x && p.z >= o.z && p.z < o.z + s.z) return t->SampleHeight(p);
        }
        // Stands for a point outside the grid, or for a grid with no patches.
        return -1.0f;
    }
    void Field(const std::string& name, const std::string& text) {
        // Press the field, select its text with Ctrl+A and type over it.
        Click(name);
        // Control goes down a frame before A, so that A arrives as part of the shortcut; both are
        // let go before typing, so the new text isn't taken for shortcuts.
        Frame({vx::InputEvent::KeyDown(vx::Key::LeftControl)});
        Frame({vx::InputEvent::KeyDown(vx::Key::A)});
        Frame({vx::InputEvent::KeyUp(vx::Key::A), vx::InputEvent::KeyUp(vx::Key::LeftControl)});
        Type(text);
    }

    // These point into the loaded scene and end with it.
    Groundwright_Demo* demo = nullptr;
    RuntimeTerrain* core = nullptr;
    ViewController* view = nullptr;
};

TEST_F(EditorScene, StartsWithTheStartGridAndItsPatchNames) {
    OpenEditor();
    EXPECT_EQ(vx::Application::TargetFrameRate(), 60);
    EXPECT_EQ(core->PatchSize(), static_cast<int32_t>(demo->settings.size));
    const int n = demo->settings.startColumnCount * demo->settings.startRowCount;
    // With a single patch the order of the names would show nothing.
    ASSERT_GT(n, 1);
    std::vector<std::string> expected;
    // Names count from 1 and run over the whole grid: 2 columns and 3 rows would give Terrain_1 to
    // Terrain_6.
    for (int i = 1; i <= n; ++i) expected.push_back("Terrain_" + std::to_string(i));
    EXPECT_EQ(PatchNames(), expected);
    // The panels start closed; the tool panel shows the start grid in its fields.
    EXPECT_FALSE(view->toolView->GetGameObject().IsActiveSelf());
    EXPECT_FALSE(view->savePanelView->GetGameObject().IsActiveSelf());
    Click("OpenToolPanelButton");
    EXPECT_EQ(view->toolView->columnField->GetText(), std::to_string(demo->settings.startColumnCount));
    EXPECT_EQ(view->toolView->rowField->GetText(), std::to_string(demo->settings.startRowCount));
    // Ends the scene inside the test, so the frame rate can be read afterwards; core, view and
    // demo must not be used from here on.
    scene.reset();
    EXPECT_EQ(vx::Application::TargetFrameRate(), 0) << "the request ends with the scene";
}

TEST_F(EditorScene, GenerateBuildsTheGridOfTheFieldsAndClearsUndo) {
    OpenEditor();
    // A stroke first, so there is something to undo.
    const vx::Vec3 middle{128.0f, 0.0f, 128.0f};
    // The points are given on the ground and turned into screen positions, and the stroke comes
    // before the panel is opened, so the panel can't catch it.
    Drag(Screen(middle), Screen(middle + vx::Vec3(10.0f, 0.0f, 0.0f)), 30);
    ASSERT_GT(CommandHistory::UndoCount(), 0u);
    Click("OpenToolPanelButton");
    Field("ColumnCountField", "3");
    Field("RowCountField", "1");
    Click("PatchSizeDropdown");
    Click("Item 1");  // 256
    Click("OnGenerateButton");
    EXPECT_EQ(core->PatchSize(), 256);
    EXPECT_EQ(PatchNames(), (std::vector<std::string>{"Terrain_1", "Terrain_2", "Terrain_3"}));
    ASSERT_EQ(core->Terrains().size(), 3u);
    // Third column of 256 patches: 2 * 256 = 512 along X.
    EXPECT_EQ(core->Terrains()[2]->GetTransform().GetPosition(), vx::Vec3(512.0f, 0.0f, 0.0f));
    EXPECT_EQ(CommandHistory::UndoCount(), 0u);
    // A zero typed in a field turns into 1 at once.
    Field("ColumnCountField", "0");
    EXPECT_EQ(view->toolView->columnField->GetText(), "1");
}

TEST_F(EditorScene, AStrokeRaisesTheGroundAndUndoLowersIt) {
    OpenEditor();
    const vx::Vec3 at{128.0f, 0.0f, 128.0f};
    const float before = HeightAt(at);
    // The stroke runs from x = 124 to x = 132, so the measured point lies in its middle.
    Drag(Screen(at - vx::Vec3(4.0f, 0.0f, 0.0f)), Screen(at + vx::Vec3(4.0f, 0.0f, 0.0f)), 40);
    EXPECT_GT(HeightAt(at), before + 0.5f);
    // A whole drag counts as one step, however many frames it took, so the single click on undo
    // below takes all of it back.
    EXPECT_EQ(CommandHistory::UndoCount(), 1u);
    Click("OpenToolPanelButton");
    Click("OnUndoButton");
    EXPECT_NEAR(HeightAt(at), before, 1e-3f);
    // A stroke over the open panel changes nothing.
    Drag(Where("BrushStrengthSlider") + vx::Vec2(0.0f, 30.0f), Where("BrushStrengthSlider") + vx::Vec2(0.0f, 31.0f), 20);
    // The height still matches the one from before the first stroke, so the pointer over the panel
    // didn't reach the ground behind it.
    EXPECT_NEAR(HeightAt(at), before, 1e-3f);
}

TEST_F(EditorScene, TheCameraMovesWithTheKeys) {
    OpenEditor();
    CameraController* camera = demo->cameraController.Get();
    ASSERT_NE(camera, nullptr);
    vx::GameObject* rig = camera->camHolder.Get();
    ASSERT_NE(rig, nullptr);
    const vx::Vec3 start = rig->GetTransform().GetPosition();
    Frame({vx::InputEvent::KeyDown(vx::Key::W)});
    Run(1.0f);
    Frame({vx::InputEvent::KeyUp(vx::Key::W)});
    // Time for the rig to come to rest after the key is let go; otherwise leftover motion would
    // blur the positions compared below.
    Run(1.0f);
    const vx::Vec3 moved = rig->GetTransform().GetPosition();
    EXPECT_GT(moved.z, start.z + 5.0f) << "W slides the rig forward";
    // Forward is along Z alone, so X has to stay where it was.
    EXPECT_NEAR(moved.x, start.x, 0.01f);
    Frame({vx::InputEvent::KeyDown(vx::Key::D)});
    Run(0.5f);
    Frame({vx::InputEvent::KeyUp(vx::Key::D)});
    Run(1.0f);
    // Measured from where the first move ended, not from the start.
    EXPECT_GT(rig->GetTransform().GetPosition().x, moved.x + 2.0f) << "D slides it right";
}

TEST_F(EditorScene, SavesAndLoadsThroughTheSavePanel) {
    OpenEditor();
    const vx::Vec3 at{128.0f, 0.0f, 128.0f};
    // Leaves a command in the history, so the later count of 0 shows that loading cleared it.
    Drag(Screen(at), Screen(at + vx::Vec3(6.0f, 0.0f, 0.0f)), 30);
    Click("OpenSavePanelButton");
    Click("TerrainNameField");
    Type("Hills");
    Click("OnSaveButton");
    EXPECT_EQ(view->LastError(), "");
    // In this run's own data folder (the folder changes from test to test).
    const std::filesystem::path path = dataDir / "Hills.RUNTIMEMAP";
    EXPECT_TRUE(std::filesystem::exists(path)) << path;
    // The list shows the new map right after the save, without a press on a refresh button.
    EXPECT_EQ(view->LoadFileNames(), std::vector<std::string>{"Hills.RUNTIMEMAP"});
    // Loading clears the grid and the undo history; the grid waits for Generate.
    Click("OnLoadButton_Hills");
    EXPECT_EQ(view->LastError(), "");
    EXPECT_TRUE(core->Terrains().empty());
    EXPECT_EQ(CommandHistory::UndoCount(), 0u);
    // Each list button carries the map's name in its own, which is how a click finds the right
    // row.
    Click("OnDeleteButton_Hills");
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_TRUE(view->LoadFileNames().empty());
}

}  // namespace
