// The terrain editor's panels on a grid of its own patches, and its camera: choices reach the
// core, the grid fields and Generate, the brush size bound, the map files newest first, and the
// camera's per-frame moves, turns and zoom.
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Template.h"
#include "engine/input/Input.h"
#include "engine/platform/DataDirectory.h"
#include "engine/render/Camera.h"
#include "engine/terrain/Terrain.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiBuilder.h"
#include "engine/ui/Widgets.h"
#include "game/terrain/CameraController.h"
#include "game/terrain/RuntimeTerrain.h"
#include "game/terrain/TerrainCommands.h"
#include "game/terrain/ViewController.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace Groundwright;

namespace {

namespace fs = std::filesystem;

// Registers the two list items the panels copy. The registry outlives each test while SetUp runs
// for every one, so the static flag lets the registration happen once per process.
void RegisterItemTemplates() {
    static bool done = false;
    if (done) return;
    done = true;
    vx::TemplateRegistry::Register("TestSelectionItem", [](vx::Scene& scene) {
        vx::GameObject* o = scene.CreateObject("SelectionItem");
        o->AddComponent<vx::RectTransform>();
        o->AddComponent<vx::UiImage>();
        auto* item = o->AddComponent<SelectionItem>();
        // Button and UiImage sit on the same object, and that image is the graphic whose colour
        // ColorOf reads; item->image is a separate child for the picture.
        item->selectButton = o->AddComponent<vx::Button>();
        item->image = vx::UiBuilder::CreateImage(o, "Image", {0.5f, 0.5f}, {40, 40})->GetComponent<vx::UiImage>();
        return o;
    });
    vx::TemplateRegistry::Register("TestLoadItem", [](vx::Scene& scene) {
        vx::GameObject* o = scene.CreateObject("LoadItem");
        o->AddComponent<vx::RectTransform>();
        // The view fills in the name and answers the two buttons, so a test can load or remove a
        // map by pressing the item's own button.
        auto* item = o->AddComponent<LoadItem>();
        item->nameText = vx::UiBuilder::CreateText(o, "Name", "", 20, {0, 0}, {100, 30})->GetComponent<vx::Text>();
        item->loadButton = vx::UiBuilder::CreateButton(o, "Load", "", {0, 0}, {50, 30})->GetComponent<vx::Button>();
        item->removeButton = vx::UiBuilder::CreateButton(o, "Remove", "", {0, 0}, {50, 30})->GetComponent<vx::Button>();
        return o;
    });
}

// Knows two words: RAISE gives "raise" and any other mode gives "smooth", so callers must ask for
// RAISE or SMOOTH alone.
std::string ModeWordOf(BrushMode mode) { return mode == BrushMode::RAISE ? "raise" : "smooth"; }

// Builds the core, both panels and the view by hand, without the editor's own scene, so each test
// can set a widget and read the core directly. SetUp goes from data folder to settings, core,
// widgets and view, each step needing the ones before it; TearDown takes the scene down before the
// folder it may use.
class EditorPanels : public ::testing::Test {
protected:
    void SetUp() override {
        vx::Log::SetQuiet(true);
        // mkdtemp replaces the X's in place, so the string must be writable and afterwards holds
        // the real path. A new folder for each test matters because the map list is compared as a
        // whole.
        std::string pattern = (fs::temp_directory_path() / "vx-panels-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dataDir = pattern;
        vx::DataDirectory::SetCurrentRoot(dataDir);
        RegisterItemTemplates();
        // The history is static, so commands left by an earlier test would spoil the undo counts.
        CommandHistory::Clear();
        scene = std::make_unique<vx::Scene>("Scene_Panels_Test");
        scene->MakeCurrent();
        settings.size = TerrainSize::Size128;
        // Columns and rows differ on purpose: if the two fields were swapped, the first test would
        // show 3 and 2 instead of 2 and 3.
        settings.startColumnCount = 2;
        settings.startRowCount = 3;
        settings.brushSizeMin = 1;
        // The slider's range reaches beyond the 128 patch, so a value of 200 gets past the slider
        // and it is the core that has to refuse it.
        settings.brushSizeMax = 300;
        settings.brushSizeDefault = 16;
        settings.brushStrengthDefault = 0.4f;
        // These bounds are fractions of the patch size while the default is a height in units: 32
        // / 128 = 0.25, which lies between 0 and 0.5.
        settings.flattenHeightMin = 0.0f;
        settings.flattenHeightMax = 0.5f;
        settings.flattenHeightDefault = 32.0f;  // 0.25 of a 128 patch
        // Two brushes, three layers and two objects: the counts of selection items checked in the
        // tests come from these lists.
        settings.brushTextures = {vx::Image(8, 8, vx::Rgba8{255, 255, 255, 255}), vx::Image(8, 8, vx::Rgba8{90, 90, 90, 255})};
        settings.paintLayers = {vx::TerrainLayer{"Meadow"}, vx::TerrainLayer{"Track"}, vx::TerrainLayer{"Sand"}};
        settings.objectTemplates = {"Oak", "Pine"};
        core = scene->CreateObject("Groundwright")->AddComponent<RuntimeTerrain>();
        // The core is given the address of the fixture's own settings, so they have to live as
        // long as the scene that owns the core.
        core->settings = &settings;
        // The core has to be ready before the view's Init, which shows the core's brush, strength,
        // height and grid in the widgets.
        ASSERT_TRUE(core->Init(nullptr));

        vx::GameObject* canvas = vx::UiBuilder::CreateCanvas(*scene, "Canvas");
        vx::GameObject* tools = vx::UiBuilder::CreateElement(canvas, "ToolPanel", {0, 0}, {600, 900});
        tv = tools->AddComponent<ToolPanelView>();
        tv->brushSelectionParent = vx::UiBuilder::CreateElement(tools, "Brushes", {0, 0}, {500, 60});
        tv->paintLayerSelectionParent = vx::UiBuilder::CreateElement(tools, "Layers", {0, 0}, {500, 60});
        tv->objectSelectionParent = vx::UiBuilder::CreateElement(tools, "Objects", {0, 0}, {500, 60});
        tv->selectionItemTemplate = vx::Template("TestSelectionItem");
        // Created without options; the view fills in the seven mode names, as it does the patch
        // sizes further down.
        tv->modeDropdown = vx::UiBuilder::CreateDropdown(tools, "Mode", {}, {0, 0}, {300, 40})->GetComponent<vx::Dropdown>();
        tv->sizeSlider = vx::UiBuilder::CreateSlider(tools, "Size", {0, 0}, {300, 40})->GetComponent<vx::Slider>();
        tv->strengthSlider = vx::UiBuilder::CreateSlider(tools, "Strength", {0, 0}, {300, 40})->GetComponent<vx::Slider>();
        tv->flattenSlider = vx::UiBuilder::CreateSlider(tools, "Flatten", {0, 0}, {300, 40})->GetComponent<vx::Slider>();
        tv->columnField = vx::UiBuilder::CreateInputField(tools, "Columns", "", {0, 0}, {100, 40})->GetComponent<vx::InputField>();
        tv->rowField = vx::UiBuilder::CreateInputField(tools, "Rows", "", {0, 0}, {100, 40})->GetComponent<vx::InputField>();
        tv->terrainSizeDropdown = vx::UiBuilder::CreateDropdown(tools, "PatchSize", {}, {0, 0}, {300, 40})->GetComponent<vx::Dropdown>();
        tv->generateButton = vx::UiBuilder::CreateButton(tools, "Generate", "", {0, 0}, {100, 40})->GetComponent<vx::Button>();
        tv->undoButton = vx::UiBuilder::CreateButton(tools, "Undo", "", {0, 0}, {100, 40})->GetComponent<vx::Button>();
        tv->redoButton = vx::UiBuilder::CreateButton(tools, "Redo", "", {0, 0}, {100, 40})->GetComponent<vx::Button>();
        tv->paintGroup = vx::UiBuilder::CreateElement(tools, "PaintGroup", {0, 0}, {10, 10});
        tv->objectGroup = vx::UiBuilder::CreateElement(tools, "ObjectGroup", {0, 0}, {10, 10});
        tv->flattenGroup = vx::UiBuilder::CreateElement(tools, "FlattenGroup", {0, 0}, {10, 10});
        vx::GameObject* files = vx::UiBuilder::CreateElement(canvas, "SavePanel", {0, 0}, {600, 900});
        sv = files->AddComponent<SavePanelView>();
        sv->nameField = vx::UiBuilder::CreateInputField(files, "Name", "", {0, 0}, {300, 40})->GetComponent<vx::InputField>();
        sv->saveButton = vx::UiBuilder::CreateButton(files, "Save", "", {0, 0}, {100, 40})->GetComponent<vx::Button>();
        sv->refreshButton = vx::UiBuilder::CreateButton(files, "Refresh", "", {0, 0}, {100, 40})->GetComponent<vx::Button>();
        sv->loadItemHolder = vx::UiBuilder::CreateElement(files, "List", {0, 0}, {500, 500});
        sv->loadItemTemplate = vx::Template("TestLoadItem");
        view = scene->CreateObject("Views")->AddComponent<ViewController>();
        view->toolView = tv;
        view->savePanelView = sv;
        view->toolPanelButton = vx::UiBuilder::CreateButton(canvas, "Tools", "", {0, 0}, {100, 40})->GetComponent<vx::Button>();
        view->savePanelButton = vx::UiBuilder::CreateButton(canvas, "Files", "", {0, 0}, {100, 40})->GetComponent<vx::Button>();
        // Comes last, once every widget and template is assigned, because Init fills the lists,
        // hooks up the buttons and leaves both panels closed.
        view->Init(core);
    }
    void TearDown() override {
        // Ends the components first, while settings, data folder and data root are still in place.
        scene.reset();
        CommandHistory::Clear();
        std::error_code ec;
        fs::remove_all(dataDir, ec);
        vx::DataDirectory::SetCurrentRoot(vx::DataDirectory::DefaultRoot());
    }
    static vx::Color ColorOf(const SelectionItem& item) { return item.selectButton->GetComponent<vx::Graphic>()->color; }

    // Declared before scene: members are destroyed in reverse order, so the core never outlives
    // the settings it points to, even without TearDown.
    GlobalSettings settings;
    std::unique_ptr<vx::Scene> scene;
    // The scene owns the components behind these pointers; they are valid until scene.reset().
    RuntimeTerrain* core = nullptr;
    ToolPanelView* tv = nullptr;
    SavePanelView* sv = nullptr;
    ViewController* view = nullptr;
    fs::path dataDir;
};

// Giving a slider its first value can look like a choice by the user. The test reads both the
// widgets and the core after Init to show that the core's values went one way, into the panel.
TEST_F(EditorPanels, TheSetUpShowsTheCoresChoicesAndNoneOfTheFirstValuesReachesIt) {
    EXPECT_FALSE(tv->GetGameObject().IsActiveSelf());
    EXPECT_FALSE(sv->GetGameObject().IsActiveSelf());
    ASSERT_EQ(view->BrushSelections().size(), 2u);
    ASSERT_EQ(view->PaintLayerSelections().size(), 3u);
    ASSERT_EQ(view->ObjectSelections().size(), 2u);
    // The chosen item is green and the rest white; the first brush is chosen at the start.
    EXPECT_EQ(ColorOf(*view->BrushSelections()[0]), vx::Color(0.35f, 0.85f, 0.35f, 1.0f));
    EXPECT_EQ(ColorOf(*view->BrushSelections()[1]), vx::Color(1, 1, 1, 1));
    // The order is that of the BrushMode values, so a list index can be used as a mode: 3 is
    // SMOOTH.
    const std::vector<std::string> modes = {"RAISE", "LOWER", "FLATTEN", "SMOOTH", "PAINT_TEXTURE", "PAINT_OBJECT", "REMOVE_OBJECT"};
    EXPECT_EQ(tv->modeDropdown->options, modes);
    EXPECT_EQ(tv->terrainSizeDropdown->options, (std::vector<std::string>{"128", "256", "512", "1024"}));
    EXPECT_EQ(tv->sizeSlider->GetValue(), 16.0f);
    EXPECT_EQ(tv->strengthSlider->GetValue(), 0.4f);
    // The flatten slider shows the core's normalised height (0.25) while the core keeps it.
    EXPECT_EQ(tv->flattenSlider->GetValue(), 0.25f);
    // Were the slider's 0.25 sent back as a height in units and divided by 128 again, the core
    // would hold about 0.002.
    EXPECT_EQ(core->FlattenHeight(), 0.25f);
    EXPECT_EQ(tv->rowField->GetText(), "3");
    EXPECT_EQ(tv->columnField->GetText(), "2");
    // Each panel button opens its own panel only.
    view->savePanelButton->Press();
    EXPECT_TRUE(sv->GetGameObject().IsActiveSelf());
    // Pressed while the save panel is open, so this one press has to open one panel and close the
    // other.
    view->toolPanelButton->Press();
    EXPECT_TRUE(tv->GetGameObject().IsActiveSelf());
    EXPECT_FALSE(sv->GetGameObject().IsActiveSelf());
}

// The mode list asks for its words each time the tool panel opens: words changed since (a
// language chosen in between) show at the next opening, the chosen mode's caption with them;
// a mode without a word keeps its name.
TEST_F(EditorPanels, TheModeListTakesItsWordsAgainEachTimeTheToolPanelOpens) {
    // The callback holds this by reference, so changing the string later acts like a change of
    // language with the same callback in place.
    std::string suffix = " (en)";
    view->_modeWord = [&suffix](BrushMode mode) -> std::string {
        // An empty string means there is no word for the mode, and the list then falls back to the
        // mode's own name, such as LOWER.
        return mode == BrushMode::RAISE || mode == BrushMode::SMOOTH ? ModeWordOf(mode) + suffix : std::string();
    };
    view->toolPanelButton->Press();
    ASSERT_EQ(tv->modeDropdown->options.size(), 7u);
    EXPECT_EQ(tv->modeDropdown->options[0], "raise (en)");
    EXPECT_EQ(tv->modeDropdown->options[1], "LOWER");
    tv->modeDropdown->SetValue(3);
    EXPECT_EQ(tv->modeDropdown->captionText->text, "smooth (en)");

    suffix = " (fr)";
    // Opening the save panel closes the tool panel, which makes the next press a real opening, the
    // moment at which the words are asked for again.
    view->savePanelButton->Press();
    view->toolPanelButton->Press();
    EXPECT_EQ(tv->modeDropdown->options[0], "raise (fr)");
    EXPECT_EQ(tv->modeDropdown->options[3], "smooth (fr)");
    EXPECT_EQ(tv->modeDropdown->options[2], "FLATTEN");
    // The options are replaced while a mode is chosen; going back to index 0 here would change the
    // user's brush without a press.
    EXPECT_EQ(tv->modeDropdown->GetValue(), 3) << "the chosen mode stays";
    EXPECT_EQ(tv->modeDropdown->captionText->text, "smooth (fr)");
}

TEST_F(EditorPanels, ModesShowTheirSectionsOnly) {
    // One row per mode, with the index equal to the BrushMode value. FLATTEN (2), PAINT_TEXTURE
    // (4) and PAINT_OBJECT (5) each have a section; the other four, REMOVE_OBJECT among them, show
    // none.
    const struct Case {
        int index;
        bool flatten, paint, object;
    } cases[] = {{0, false, false, false}, {1, false, false, false}, {2, true, false, false}, {3, false, false, false},
                 {4, false, true, false},  {5, false, false, true},  {6, false, false, false}};
    for (const Case& c : cases) {
        tv->modeDropdown->SetValue(c.index);
        EXPECT_EQ(static_cast<int>(core->GetBrushMode()), c.index);
        EXPECT_EQ(tv->flattenGroup->IsActiveSelf(), c.flatten) << c.index;
        EXPECT_EQ(tv->paintGroup->IsActiveSelf(), c.paint) << c.index;
        EXPECT_EQ(tv->objectGroup->IsActiveSelf(), c.object) << c.index;
    }
    // The tool panel is still closed in this test. Press calls the button directly, so the choice
    // reaches the core without the item being on screen.
    view->ObjectSelections()[1]->selectButton->Press();
    EXPECT_EQ(core->ObjectIndex(), 1);
    view->PaintLayerSelections()[2]->selectButton->Press();
    EXPECT_EQ(core->PaintLayerIndex(), 2);
    // Layer 0 is white again once layer 2 is chosen, so the highlight moves and doesn't pile up.
    EXPECT_EQ(ColorOf(*view->PaintLayerSelections()[0]), vx::Color(1, 1, 1, 1));
}

TEST_F(EditorPanels, BrushSizeIsBoundByThePatchAndGenerateKeepsTheBrush) {
    // Quiet is lifted for the one slider change, so that its message reaches the sink and nothing
    // else is collected.
    vx::Log::SetQuiet(false);
    std::vector<std::string> lines;
    vx::Log::SetSink([&](vx::LogLevel, std::string_view line) { lines.emplace_back(line); });
    tv->sizeSlider->SetValue(200.0f);  // over a 128 patch
    // The sink writes into the local vector by reference, so it is taken off before the checks and
    // long before the vector goes.
    vx::Log::SetSink(nullptr);
    vx::Log::SetQuiet(true);
    EXPECT_EQ(core->BrushSize(), 128);
    EXPECT_EQ(tv->sizeSlider->GetValue(), 128.0f);
    // Exactly one line: putting the slider back to 128 must not set off a second warning, since a
    // size equal to the patch is allowed.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "Brush size must be lower than a terrain patch");
    tv->sizeSlider->SetValue(128.0f);  // equal is taken (and is no change of the slider)
    // The fraction is cut off, not rounded: 70.6 becomes 70, where rounding would give 71.
    tv->sizeSlider->SetValue(70.6f);
    EXPECT_EQ(core->BrushSize(), 70);

    // Generate with 256 patches: a 3 x 1 grid, the brush as it was, the history cleared.
    tv->sizeSlider->SetValue(100.0f);
    // Gives the brush a patch to work on and leaves an old grid for Generate to replace.
    core->CreateGrid(1, 1);
    core->UseBrush(core->Terrains()[0], {64.0f, 0.0f, 64.0f});
    // An empty command is enough to make the history non-empty; without it the count of 0 after
    // Generate would prove nothing.
    CommandHistory::Register(std::make_shared<ModifyHeightsCommand>());
    tv->columnField->SetText("3");
    tv->rowField->SetText("1");
    // Index 1 of 128, 256, 512, 1024 is 256.
    tv->terrainSizeDropdown->SetValue(1);
    tv->generateButton->Press();
    ASSERT_EQ(core->Terrains().size(), 3u);
    EXPECT_EQ(core->PatchSize(), 256);
    // The third patch is column 2 of the only row, so it starts at 2 * 256 = 512 along X: columns
    // run along +X, and the new patch size sets the spacing.
    EXPECT_EQ(core->Terrains()[2]->GetPosition(), vx::Vec3(512.0f, 0.0f, 0.0f));
    EXPECT_EQ(core->BrushSize(), 100);
    EXPECT_EQ(CommandHistory::UndoCount(), 0u);
    view->OnUndo();  // nothing to undo: nothing happens
    EXPECT_EQ(core->Terrains().size(), 3u);
}

TEST_F(EditorPanels, GridFieldsGoBackToOneAsTheyAreTyped) {
    // Text that is empty, blank or zero turns into 1, while letters stay as they are: the fields
    // correct those few cases and leave the rest for Generate to turn down.
    const struct Case {
        const char* typed;
        const char* shown;
    } cases[] = {{"0", "1"}, {"", "1"}, {"  ", "1"}, {"7", "7"},
                 {"-4", "4"},  // the fields take letters and digits: no minus
                 {"ab", "ab"}};
    // The rows run on the same two fields one after another, and the last one leaves "ab" in both,
    // which the Generate check after the loop relies on. A new row belongs before it.
    for (const Case& c : cases) {
        tv->columnField->SetText(c.typed);
        EXPECT_EQ(tv->columnField->GetText(), c.shown) << "'" << c.typed << "'";
        tv->rowField->SetText(c.typed);
        EXPECT_EQ(tv->rowField->GetText(), c.shown) << "'" << c.typed << "'";
    }
    // Letters make no grid.
    core->CreateGrid(1, 1);
    tv->generateButton->Press();
    // The one patch made by CreateGrid is still there, so a refused Generate leaves the old grid
    // standing instead of clearing it first.
    EXPECT_EQ(core->Terrains().size(), 1u);
}

TEST_F(EditorPanels, MapFilesNewestFirstAndNamesThatAreNoFileNamesRefused) {
    for (const char* name : {"Alpha", "Beta"}) {
        sv->nameField->SetText(name);
        ASSERT_TRUE(view->OnSave()) << name;
        // Keeps the two saves apart in time, so that newest first has one clear answer even where
        // file times are coarse.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // The list holds full file names, while an item shows the name without its ending, and OnLoad
    // takes the full form.
    EXPECT_EQ(view->LoadFileNames(), (std::vector<std::string>{"Beta.RUNTIMEMAP", "Alpha.RUNTIMEMAP"}));
    EXPECT_EQ(view->LoadItems()[0]->nameText->text, "Beta");
    // Saving under an existing name replaces it and moves it to the top.
    sv->nameField->SetText("Alpha");
    sv->saveButton->Press();
    EXPECT_EQ(view->LoadFileNames(), (std::vector<std::string>{"Alpha.RUNTIMEMAP", "Beta.RUNTIMEMAP"}));

    // A step up, a separator, a bare parent name and an empty name are each refused before a file
    // is written; the check one folder above the data folder would catch the first if it got
    // through.
    for (const char* bad : {"../up", "a/b", "..", ""}) {
        sv->nameField->SetText(bad);
        EXPECT_FALSE(view->OnSave()) << bad;
    }
    EXPECT_EQ(view->LoadFileNames().size(), 2u);
    EXPECT_FALSE(fs::exists(dataDir.parent_path() / "up.RUNTIMEMAP"));

    // Loading clears the grid and the history; the grid stays empty until Generate.
    core->CreateGrid(2, 2);
    // The list is now Alpha, Beta, so item 1 loads Beta, and item 0 below removes Alpha. The
    // indices depend on the second save of Alpha above.
    view->LoadItems()[1]->loadButton->Press();
    EXPECT_TRUE(view->LastError().empty()) << view->LastError();
    EXPECT_TRUE(core->Terrains().empty());
    view->LoadItems()[0]->removeButton->Press();
    EXPECT_FALSE(fs::exists(dataDir / "Alpha.RUNTIMEMAP"));
    ASSERT_EQ(view->LoadFileNames(), (std::vector<std::string>{"Beta.RUNTIMEMAP"}));
    // A damaged file is said and changes nothing.
    core->CreateGrid(1, 1);
    {
        // The stream is a temporary and closes at the end of the statement, so the bytes are on
        // file before OnLoad reads them. trunc drops the old map, leaving just the one word.
        std::ofstream(dataDir / "Beta.RUNTIMEMAP", std::ios::binary | std::ios::trunc) << "damaged";
    }
    EXPECT_FALSE(view->OnLoad("Beta.RUNTIMEMAP"));
    EXPECT_NE(view->LastError().find("Beta.RUNTIMEMAP"), std::string::npos);
    // A good load empties the grid, so the patch still standing shows that the file is turned down
    // before anything is cleared.
    EXPECT_EQ(core->Terrains().size(), 1u);
}

// ---- the editor camera -------------------------------------------------------------------------

class EditorCamera : public ::testing::Test {
protected:
    // Tests also call this themselves to start over, so it has to work on a used fixture: it lets
    // go of held keys and replaces scene, rig and controller.
    void SetUp() override {
        vx::Input::State().Reset();
        scene = std::make_unique<vx::Scene>("Scene_Editor_Camera");
        scene->MakeCurrent();
        rig = scene->CreateObject("Rig");
        vx::GameObject* cam = scene->CreateObject("Camera");
        cam->GetTransform().SetParent(&rig->GetTransform(), false);
        // Height and distance are equal, which puts the camera on the line (0, 1, -1) from the
        // rig, and 40 along it is the starting zoom factor.
        cam->GetTransform().SetLocalPosition({0.0f, 40.0f, -40.0f});
        camera = cam->AddComponent<vx::Camera>();
        controller = scene->CreateObject("CameraController")->AddComponent<CameraController>();
        controller->camHolder = rig;
        // Runs after the rig is assigned and the camera placed, since the starting zoom is the
        // camera's own offset.
        controller->Init(camera);
    }
    // Input state is shared by the process; a key still held would steer the next test's camera.
    void TearDown() override { vx::Input::State().Reset(); }
    // Plays n frames in a fixed order: input first, then the scene, then the controller, which is
    // called by hand here. The events come with the first frame alone, so a key pressed there
    // stays down for all n frames.
    void Frames(int n, float dt, std::vector<vx::InputEvent> first = {}) {
        for (int i = 0; i < n; ++i) {
            vx::Input::State().BeginFrame(i == 0 ? first : std::vector<vx::InputEvent>{}, dt);
            scene->Step(dt);
            controller->ListenInputs();
        }
    }
    std::unique_ptr<vx::Scene> scene;
    vx::GameObject* rig = nullptr;
    vx::Camera* camera = nullptr;
    CameraController* controller = nullptr;
};

// Distances follow from the number of frames: a plain key moves the target 0.3 a frame, so 60
// frames give 18, and with Shift it is 2 a frame, so 120. Opposite keys cancel out, and two
// directions together each keep their full 0.3, so 10 frames give 3 on both axes.
TEST_F(EditorCamera, KeysMoveTheTargetPerFrame) {
    const struct Case {
        std::vector<vx::Key> keys;
        int frames;
        float dt;
        vx::Vec3 target;
    } cases[] = {{{vx::Key::W}, 60, 1.0f / 60.0f, {0, 0, 18.0f}},
                 {{vx::Key::W, vx::Key::LeftShift}, 60, 1.0f / 60.0f, {0, 0, 120.0f}},
                 {{vx::Key::UpArrow}, 30, 1.0f / 30.0f, {0, 0, 9.0f}},  // per frame: half as far a second
                 {{vx::Key::A, vx::Key::D}, 60, 1.0f / 60.0f, {0, 0, 0}},
                 {{vx::Key::S, vx::Key::RightArrow}, 10, 1.0f / 60.0f, {3.0f, 0, -3.0f}}};
    for (const Case& c : cases) {
        // Each case needs a target back at the origin and no keys held from the case before.
        SetUp();
        std::vector<vx::InputEvent> down;
        for (vx::Key k : c.keys) down.push_back(vx::InputEvent::KeyDown(k));
        Frames(c.frames, c.dt, down);
        // Reads the target and not the rig, so any lag of the rig behind it plays no part.
        EXPECT_NEAR(vx::Distance(controller->TargetPosition(), c.target), 0.0f, 1e-3f) << c.frames;
        EXPECT_EQ(rig->GetTransform().GetPosition().y, 0.0f);
    }
}

TEST_F(EditorCamera, TheWheelZoomsWithinItsBoundsAndQBeatsE) {
    const float start = controller->ZoomFactor();
    EXPECT_EQ(start, 40.0f);
    Frames(1, 1.0f / 60.0f, {vx::InputEvent::Wheel({0.0f, 1.0f})});
    // One notch forward brings the camera nearer: 0.3 / 1.4 is about 0.214, so 40 becomes about
    // 39.786.
    EXPECT_NEAR(controller->ZoomFactor(), start - 0.3f / 1.4f, 1e-5f);
    EXPECT_NEAR(vx::Distance(controller->TargetZoom(), vx::Vec3(0.0f, 1.0f, -1.0f) * controller->ZoomFactor()), 0.0f, 1e-4f);
    // Far more notches than the range holds, so the factor has to stop at the bound of 100, and at
    // 5 the other way. Shift stays down for the next call too, as no release is sent.
    Frames(1, 1.0f / 60.0f, {vx::InputEvent::KeyDown(vx::Key::LeftShift), vx::InputEvent::Wheel({0.0f, -1000.0f})});
    EXPECT_EQ(controller->ZoomFactor(), 100.0f);
    Frames(1, 1.0f / 60.0f, {vx::InputEvent::Wheel({0.0f, 1000.0f})});
    EXPECT_EQ(controller->ZoomFactor(), 5.0f);
    // The camera eases toward the target.
    const float before = vx::Distance(camera->GetTransform().GetLocalPosition(), controller->TargetZoom());
    // No new events, so the target rests at the near bound and just the camera moves; the distance
    // between them can then be compared.
    Frames(10, 1.0f / 60.0f);
    EXPECT_LT(vx::Distance(camera->GetTransform().GetLocalPosition(), controller->TargetZoom()), before);

    vx::Input::State().Reset();
    // Starts over with an unturned camera and without the Shift key held above.
    SetUp();
    Frames(10, 1.0f / 60.0f, {vx::InputEvent::KeyDown(vx::Key::Q), vx::InputEvent::KeyDown(vx::Key::E)});
    // Ten frames of Q turn the target by -10 degrees, which reads as 350. Had E won it would be
    // 10, and had the two cancelled out, 0.
    EXPECT_NEAR(vx::ToEuler(controller->TargetRotation()).y, 350.0f, 1e-3f);
}

}  // namespace
