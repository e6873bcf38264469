// Saving and loading sandbox scenes through the sandbox screen: the save list, the name entry,
// the overwrite and delete confirmations, the index of named scenes, hostile names, damaged
// and foreign files, and the road back from a battle through the autosave.
#include "tests/game/sandbox/SandboxFixture.h"

#include "engine/ui/Graphic.h"
#include "engine/ui/Widgets.h"
#include "game/battle/FactionController.h"
#include "game/battle/ModeManager.h"
#include "game/battle/Soldier.h"
#include "game/cameras/CameraControls.h"
#include "game/sandbox/Item.h"
#include "game/sandbox/SandboxItem.h"
#include "game/sandbox/SandboxWeatherManager.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

namespace {

namespace fs = std::filesystem;
using Faction = GlobalEnums::Faction;
using ::testing::HasSubstr;

constexpr float kRow = 10.0f;

std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void WriteFile(const fs::path& p, const std::string& text) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
}

// Every file under a folder with its bytes.
std::map<std::string, std::string> Tree(const fs::path& root) {
    std::map<std::string, std::string> files;
    if (!fs::exists(root)) return files;
    for (const auto& e : fs::recursive_directory_iterator(root))
        if (e.is_regular_file()) files[fs::relative(e.path(), root).string()] = ReadFile(e.path());
    return files;
}

class Saves : public SandboxFixture {
protected:
    // Whether the scene's hub is still the one of `ref` (a reloaded map has a new one, which may
    // even sit at the same address).
    static bool SameHub(const vx::Ref<GameController>& ref) { return GameController::_I.GetId() == ref.GetId(); }

    // The records of everything placed, as the files hold them, in the files' order (items,
    // then soldiers).
    std::vector<ItemData> Layout() {
        std::vector<ItemData> out;
        for (Item* i : Placed<Item>()) {
            ItemData d;
            EXPECT_TRUE(sandbox->RecordOf(i->GetGameObject(), d));
            out.push_back(d);
        }
        for (Soldier* s : Placed<Soldier>()) {
            ItemData d;
            EXPECT_TRUE(sandbox->RecordOf(s->GetGameObject(), d));
            out.push_back(d);
        }
        return out;
    }

    // Each expected object stands in the scene: same entry, side, place (1e-4), turn, scale and
    // text.
    void ExpectLayout(const std::vector<ItemData>& expected) {
        const std::vector<ItemData> now = Layout();
        ASSERT_EQ(now.size(), expected.size());
        std::vector<bool> used(now.size(), false);
        for (const ItemData& e : expected) {
            bool found = false;
            for (size_t i = 0; i < now.size() && !found; ++i) {
                const ItemData& n = now[i];
                if (used[i] || n._IndexOfSandboxItem != e._IndexOfSandboxItem) continue;
                const vx::Vec3 pe(e._PositionX, e._PositionY, e._PositionZ), pn(n._PositionX, n._PositionY, n._PositionZ);
                if (vx::Distance(pe, pn) > 1e-4f) continue;
                found = used[i] = true;
                const vx::Quat qe = vx::Euler(e._RotationX, e._RotationY, e._RotationZ);
                const vx::Quat qn = vx::Euler(n._RotationX, n._RotationY, n._RotationZ);
                EXPECT_LT(vx::Angle(qe, qn), 0.01f) << "entry " << e._IndexOfSandboxItem;
                EXPECT_LT(vx::Distance(vx::Vec3(e._ScaleX, e._ScaleY, e._ScaleZ), vx::Vec3(n._ScaleX, n._ScaleY, n._ScaleZ)), 1e-5f);
                EXPECT_EQ(n._Faction, e._Faction);
                EXPECT_EQ(n._CheckpointText, e._CheckpointText);
            }
            EXPECT_TRUE(found) << "entry " << e._IndexOfSandboxItem << " at " << e._PositionX << ", " << e._PositionZ;
        }
    }

    // A small battle of both sides and some scenery, turned, scaled and with a waypoint text.
    void Build() {
        PlaceFrom("OpenAllyFactionButton", "Soldier_Roman_Legionary", -32.0f, kRow);
        vx::GameObject* archer = PlaceFrom("OpenAllyFactionButton", "Soldier_Roman_Sagittarius", -36.0f, kRow - 6.0f);
        PlaceFrom("OpenEnemyFactionButton", "Soldier_Barbarian_Tribesman", 30.0f, kRow);
        vx::GameObject* oak = PlaceFrom("OpenSubmenuButton0", "Sandbox_Oak", -46.0f, kRow + 8.0f);
        PlaceFrom("OpenSubmenuButton3", "Sandbox_Tent", 40.0f, kRow + 6.0f);
        vx::GameObject* flag = PlaceFrom("OpenSubmenuButton4", "Sandbox_Rallypoint", -20.0f, kRow - 4.0f);
        PlaceFrom("OpenSubmenuButton4", "Sandbox_Boat", 2.0f, -22.0f);
        ASSERT_TRUE(archer && oak && flag);
        // Turned, scaled and raised with the tools.
        Mode("SetEditModeButtonRotate");
        Drag(On(*archer), On(*archer) + vx::Vec2(24.0f, 0.0f), 16);
        Mode("SetEditModeButtonScale");
        Drag(On(*oak, 2.0f), On(*oak, 2.0f) - vx::Vec2(25.0f, 0.0f), 10);
        Mode("SetEditModeButtonUpDown");
        Drag(On(*flag, 1.5f), On(*flag, 1.5f) + vx::Vec2(0.0f, 16.0f), 8);
        Click("EditModeButton");  // the row closed again
        flag->GetComponent<Item>()->_CheckpointText = "Cross at the ford";
    }

    void SaveAs(const std::string& name) {
        Click("SaveButton");
        Click("PressNewSaveButton");
        Type(name);
        Click("SaveNewLevelPressButton");
    }

    // The load list's entry of a scene, and the map it opens, past its fade and start-up.
    void LoadFromList(const std::string& name) {
        Click("LoadButton");
        Click("SaveEntry_" + name);
        const vx::Ref<GameController> before = hub;
        for (int i = 0; i < 300 && SameHub(before); ++i) Frame();
        EXPECT_FALSE(SameHub(before)) << "the map was not loaded";
        Refresh();
        Run(0.5f);
    }
};

TEST_F(Saves, ASavedBattleComesBackWhereItWasAfterItsMapIsLoadedAgain) {
    Open("Scene_Sandbox");
    Click("ChangeDayTimeButton");
    Click("ChangeDayTimeButton");  // evening
    Click("ChangeFogLevelButton");
    for (int i = 0; i < 4; ++i) Click("ChangeRainLevelButton");
    Build();
    const std::vector<ItemData> layout = Layout();
    ASSERT_EQ(layout.size(), 7u);
    const vx::Vec3 camera = vx::Camera::Main()->GetTransform().GetPosition();

    SaveAs("MyBattle");
    EXPECT_FALSE(sandbox->_NewSaveNameCanvas->IsActiveSelf());
    EXPECT_TRUE(hub->_CameraControls->_Control);
    // The item file holds exactly the scene's records, in the files' shape.
    EXPECT_EQ(ReadFile(dataDir / "Saves/MyBattle.txt"), JsonHelper::ToJson(layout));
    std::vector<SceneData> index;
    ASSERT_TRUE(JsonHelper::FromJson(ReadFile(dataDir / "SceneData.txt"), "SceneData.txt", index));
    ASSERT_EQ(index.size(), 1u);
    EXPECT_EQ(index[0]._NameOfSave, "MyBattle");
    EXPECT_EQ(index[0]._SceneToLoad, "Scene_Sandbox");
    EXPECT_EQ(index[0]._DayTime, 2);
    EXPECT_EQ(index[0]._FogLevel, 1);
    EXPECT_EQ(index[0]._RainLevel, 4);
    EXPECT_EQ(index[0]._CameraPositionX, camera.x);
    EXPECT_EQ(index[0]._CameraPositionZ, camera.z);

    // Changed afterwards, the weather put back to the menu's, then the saved one loaded.
    PlaceFrom("OpenAllyFactionButton", "Soldier_Roman_Legionary", -40.0f, kRow + 10.0f);
    SavedValues::_LevelDayTime = SavedValues::_LevelFog = SavedValues::_LevelRain = 0;
    LoadFromList("MyBattle");
    EXPECT_EQ(scene->GetName(), "Scene_Sandbox");
    ExpectLayout(layout);
    EXPECT_EQ(SavedValues::_LevelDayTime, 2);
    EXPECT_EQ(SavedValues::_LevelFog, 1);
    EXPECT_EQ(SavedValues::_LevelRain, 4);
    ASSERT_TRUE(sandbox->_SandboxWeatherManager);
    EXPECT_EQ(sandbox->_SandboxWeatherManager->_RainText->text, "100 %");
    EXPECT_EQ(sandbox->_NameOfSave, "MyBattle");
    EXPECT_EQ(sandbox->SoldierCount(Faction::Ally), 2);
    EXPECT_EQ(sandbox->SoldierCount(Faction::Enemy), 1);
}

// Names that are no file names are refused in the name field with a reason; nothing is
// written anywhere, inside the data folder or outside it.
TEST_F(Saves, HostileNamesAreRefusedInTheNameFieldAndNothingIsWritten) {
    Open("Scene_Sandbox");
    PlaceFrom("OpenAllyFactionButton", "Soldier_Roman_Legionary", -32.0f, kRow);
    const std::map<std::string, std::string> before = Tree(dataDir);
    const std::map<std::string, std::string> around = Tree(dataDir.parent_path() / "x.txt");
    const std::string names[] = {"../x", "a/b", "", std::string(10000, 'a'), "con", std::string("My\0Battle", 9),
                                 "..", "C:\\x", "nul.txt", "back\\slash", ".hidden"};
    for (const std::string& name : names) {
        SCOPED_TRACE(name.size() > 40 ? name.substr(0, 10) + "..." : name);
        Click("SaveButton");
        Click("PressNewSaveButton");
        ASSERT_TRUE(sandbox->_NewSaveNameCanvas->IsActiveSelf());
        if (!name.empty()) Type(name);
        Click("SaveNewLevelPressButton");
        EXPECT_TRUE(sandbox->_NewSaveNameCanvas->IsActiveSelf()) << "the name entry closed";
        EXPECT_FALSE(sandbox->_SaveNameMessage->text.empty());
        EXPECT_EQ(Tree(dataDir), before);
        Click("SaveNewLevelBackButton");
        Click("ExitListCanvasButton");
    }
    EXPECT_FALSE(fs::exists(dataDir.parent_path() / "x.txt"));
    EXPECT_FALSE(fs::exists(dataDir / "x.txt"));
    // The save itself refuses a path, whoever asks.
    EXPECT_FALSE(sandbox->SaveSandboxLevel("../x", false));
    EXPECT_FALSE(sandbox->SaveSandboxLevel("a/b", false));
    EXPECT_EQ(Tree(dataDir), before);
    // A good name is saved under "Saves".
    SaveAs("Ford of the Rhine");
    EXPECT_TRUE(fs::exists(dataDir / "Saves/Ford of the Rhine.txt"));
}

TEST_F(Saves, ASaveUnderAnExistingNameAsksFirstAndDeletingKeepsTheIndexUntilTheNextSave) {
    Open("Scene_Sandbox");
    PlaceFrom("OpenAllyFactionButton", "Soldier_Roman_Legionary", -32.0f, kRow);
    SaveAs("A");
    const std::string first = ReadFile(dataDir / "Saves/A.txt");
    SaveAs("B");
    PlaceFrom("OpenEnemyFactionButton", "Soldier_Barbarian_Tribesman", 30.0f, kRow);

    // The same name again: the overwrite question, not a silent replacement.
    SaveAs("A");
    ASSERT_TRUE(sandbox->_AlertOverwriteSave->IsActiveSelf());
    EXPECT_EQ(sandbox->_OverwriteMenuSaveName->text, "A ?");
    EXPECT_EQ(ReadFile(dataDir / "Saves/A.txt"), first);
    Click("OverwriteNotAcceptButton");
    EXPECT_EQ(ReadFile(dataDir / "Saves/A.txt"), first);
    EXPECT_TRUE(sandbox->_SaveListCanvas->IsActiveSelf());
    Click("SaveEntry_A");  // an entry of the list asks the same question
    ASSERT_TRUE(sandbox->_AlertOverwriteSave->IsActiveSelf());
    Click("OverwriteAcceptButton");
    EXPECT_NE(ReadFile(dataDir / "Saves/A.txt"), first);
    EXPECT_FALSE(sandbox->_SaveListCanvas->IsActiveSelf());  // the list closes after it
    EXPECT_TRUE(hub->_CameraControls->_Control);
    // One record per name, the newest at the end.
    std::vector<SceneData> index;
    ASSERT_TRUE(JsonHelper::FromJson(ReadFile(dataDir / "SceneData.txt"), "SceneData.txt", index));
    ASSERT_EQ(index.size(), 2u);
    EXPECT_EQ(index[0]._NameOfSave, "B");
    EXPECT_EQ(index[1]._NameOfSave, "A");

    // Deleting: the file goes at once, the index keeps the record until the next named save.
    Click("LoadButton");
    Click("DeleteEntry_A");
    ASSERT_TRUE(sandbox->_AlertBeforeDeleting->IsActiveSelf());
    EXPECT_EQ(sandbox->_DeleteMenuSaveName->text, "A ?");
    Click("DeleteAcceptButton");
    EXPECT_FALSE(fs::exists(dataDir / "Saves/A.txt"));
    EXPECT_FALSE(sandbox->_SaveListCanvas->IsActiveSelf());
    EXPECT_THAT(ReadFile(dataDir / "SceneData.txt"), HasSubstr("\"_NameOfSave\":\"A\""));
    EXPECT_EQ(sandbox->ListSaves(), std::vector<std::string>{"B"});
    SaveAs("C");
    ASSERT_TRUE(JsonHelper::FromJson(ReadFile(dataDir / "SceneData.txt"), "SceneData.txt", index));
    ASSERT_EQ(index.size(), 2u);
    EXPECT_EQ(index[0]._NameOfSave, "B");
    EXPECT_EQ(index[1]._NameOfSave, "C");
}

// What else lies in "Saves" is listed by its name without extension (".meta" files are not);
// a file that is no saved battle is reported when chosen, places nothing, and is left as it
// is - a save over it is asked with a warning first.
TEST_F(Saves, DamagedAndForeignFilesAreReportedAndLeftUntouched) {
    WriteFile(dataDir / "Saves/Broken.txt", "{\"Items\":[{\"_IndexOfSandboxItem\":3,");
    WriteFile(dataDir / "Saves/notes.md", "Build a fort by the river.");
    WriteFile(dataDir / "Saves/Wrong.txt",
              R"({"Items":[{"_IndexOfSandboxItem":999,"_PositionX":1,"_PositionY":1,"_PositionZ":1,"_ScaleX":1,"_ScaleY":1,"_ScaleZ":1,"_RotationX":0,"_RotationY":0,"_RotationZ":0,"_Faction":2,"_CheckpointText":""}]})");
    WriteFile(dataDir / "Saves/Kind.txt",
              R"({"Items":[{"_IndexOfSandboxItem":0,"_PositionX":1,"_PositionY":1,"_PositionZ":1,"_ScaleX":1,"_ScaleY":1,"_ScaleZ":1,"_RotationX":0,"_RotationY":0,"_RotationZ":0,"_Faction":2,"_CheckpointText":""}]})");
    WriteFile(dataDir / "Saves/Old.txt.meta", "meta");
    const std::map<std::string, std::string> files = Tree(dataDir / "Saves");
    Open("Scene_Sandbox");
    EXPECT_EQ(sandbox->ListSaves(), (std::vector<std::string>{"Broken", "Kind", "Wrong", "notes"}));
    PlaceFrom("OpenAllyFactionButton", "Soldier_Roman_Legionary", -32.0f, kRow);
    Run(0.5f);  // registered with its side, on the navigation mesh
    const std::vector<ItemData> layout = Layout();
    const vx::Ref<GameController> map = hub;

    const struct {
        const char* entry;
        const char* says;
    } cases[] = {{"Broken", "Saves/Broken.txt:1"},
                 {"Wrong", "_IndexOfSandboxItem"},
                 {"Kind", "does not fit"},
                 {"notes", "no saved battle"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entry);
        Click("LoadButton");
        Click(std::string("SaveEntry_") + c.entry);
        Run(1.5f);
        EXPECT_TRUE(SameHub(map)) << "the map was left";
        EXPECT_THAT(hub->_NotificationText->text, HasSubstr(c.says));
        ExpectLayout(layout);
        Click("ExitListCanvasButton");
    }
    // Saving over a damaged file is asked, with a warning; saying no leaves it as it was.
    Click("SaveButton");
    Click("SaveEntry_Broken");
    ASSERT_TRUE(sandbox->_AlertOverwriteSave->IsActiveSelf());
    EXPECT_FALSE(sandbox->_OverwriteWarning->text.empty());
    Click("OverwriteNotAcceptButton");
    Click("ExitListCanvasButton");
    EXPECT_EQ(Tree(dataDir / "Saves"), files);
}

// A damaged index is reported when the map opens; the next named save keeps it aside under a
// name of its own before it writes a new one.
TEST_F(Saves, ADamagedIndexIsKeptAsideBeforeItIsReplaced) {
    WriteFile(dataDir / "SceneData.txt", "{\"Items\":[{\"_NameOfSave\":\"Old\"");
    Open("Scene_Sandbox", 0.3f);
    EXPECT_THAT(hub->_NotificationText->text, HasSubstr("SceneData.txt"));
    Run(1.0f);
    EXPECT_EQ(ReadFile(dataDir / "SceneData.txt"), "{\"Items\":[{\"_NameOfSave\":\"Old\"");
    SaveAs("New");
    EXPECT_EQ(ReadFile(dataDir / "SceneData.damaged.txt"), "{\"Items\":[{\"_NameOfSave\":\"Old\"");
    std::vector<SceneData> index;
    ASSERT_TRUE(JsonHelper::FromJson(ReadFile(dataDir / "SceneData.txt"), "SceneData.txt", index));
    ASSERT_EQ(index.size(), 1u);
    EXPECT_EQ(index[0]._NameOfSave, "New");
}

// A file written by hand in the files' shape, with no index record, loads on the map it is
// chosen from.
TEST_F(Saves, AFileWrittenByHandLoads) {
    WriteFile(dataDir / "Saves/ByHand.txt", R"({
  "Items": [
    {"_IndexOfSandboxItem": 29, "_PositionX": -30, "_PositionY": 5.5, "_PositionZ": 12,
     "_ScaleX": 1, "_ScaleY": 1, "_ScaleZ": 1, "_RotationX": 0, "_RotationY": 45, "_RotationZ": 0,
     "_Faction": 2, "_CheckpointText": "Written by hand"},
    {"_IndexOfSandboxItem": 0, "_PositionX": -34, "_PositionY": 4.5, "_PositionZ": 8,
     "_ScaleX": 1, "_ScaleY": 1, "_ScaleZ": 1, "_RotationX": 0, "_RotationY": 90, "_RotationZ": 0, "_Faction": 0},
    {"_IndexOfSandboxItem": 7, "_PositionX": 30, "_PositionY": 4.5, "_PositionZ": 8,
     "_ScaleX": 1, "_ScaleY": 1, "_ScaleZ": 1, "_RotationX": 0, "_RotationY": 270, "_RotationZ": 0, "_Faction": 1}
  ]
})");
    Open("Scene_Sandbox");
    LoadFromList("ByHand");
    const std::vector<Item*> items = Placed<Item>();
    ASSERT_EQ(items.size(), 1u);
    EXPECT_TRUE(items[0]->_IsWaypoint);
    EXPECT_EQ(items[0]->_CheckpointText, "Written by hand");
    EXPECT_LT(vx::Distance(items[0]->GetTransform().GetPosition(), vx::Vec3(-30.0f, 5.5f, 12.0f)), 1e-5f);
    const std::vector<Soldier*> soldiers = Placed<Soldier>();
    ASSERT_EQ(soldiers.size(), 2u);
    EXPECT_EQ(soldiers[0]->_Faction, Faction::Ally);
    EXPECT_EQ(soldiers[1]->_Faction, Faction::Enemy);
}

// The battle: its start writes the autosave and the camera's place; its end brings the map
// back with the same layout, weather and camera.
TEST_F(Saves, AfterTheBattleTheLayoutComesBackFromTheAutosave) {
    Open("Scene_Sandbox");
    Click("ChangeDayTimeButton");  // night
    // Three against one at the ford, so the battle is short.
    PlaceFrom("OpenAllyFactionButton", "Soldier_Roman_Legionary", -12.0f, 6.0f);
    PlaceFrom("OpenAllyFactionButton", "Soldier_Roman_Legionary", -12.0f, 9.0f);
    PlaceFrom("OpenAllyFactionButton", "Soldier_Roman_Praetorian", -12.0f, 3.0f);
    PlaceFrom("OpenEnemyFactionButton", "Soldier_Barbarian_Tribesman", -6.0f, 6.0f);
    PlaceFrom("OpenSubmenuButton0", "Sandbox_Rock", -40.0f, 14.0f);
    Run(0.3f);
    const std::vector<ItemData> layout = Layout();
    const vx::Vec3 camera = vx::Camera::Main()->GetTransform().GetPosition();

    Click("StartBattleButton");
    ModeManager* modes = hub->_ModeManager.Get();
    EXPECT_EQ(modes->_GameMode, GlobalEnums::GameMode::Strategy);
    EXPECT_FALSE(modes->_BuildingCanvas->IsActiveSelf());  // the sandbox screen makes way
    EXPECT_EQ(ReadFile(dataDir / "AutoSaves/AutoSave.txt"), JsonHelper::ToJson(layout));
    EXPECT_EQ(SavedValues::_CameraPositionX, camera.x);
    EXPECT_EQ(SavedValues::_CameraPositionZ, camera.z);
    EXPECT_FALSE(fs::exists(dataDir / "SceneData.txt"));  // the autosave is no named scene

    // The battle runs to its end and the map comes back.
    const vx::Ref<GameController> battle = hub;
    bool won = false;
    for (int i = 0; i < 60 * 90 && SameHub(battle); ++i) {
        Frame();
        won = won || (SameHub(battle) && hub->_GameEnded);
    }
    ASSERT_TRUE(won) << "the battle did not end in a victory";
    ASSERT_FALSE(SameHub(battle)) << "the sandbox did not come back";
    Refresh();
    Run(0.5f);
    EXPECT_EQ(hub->_ModeManager->_GameMode, GlobalEnums::GameMode::Sandbox);
    ExpectLayout(layout);
    EXPECT_EQ(SavedValues::_LevelDayTime, 1);
    const vx::Vec3 back = vx::Camera::Main()->GetTransform().GetPosition();
    EXPECT_NEAR(back.x, camera.x, 0.01f);
    EXPECT_NEAR(back.z, camera.z, 0.01f);
    EXPECT_FALSE(SavedValues::_LoadAutoSave);
}

}  // namespace
