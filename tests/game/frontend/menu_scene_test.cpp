// The main menu as a player meets it: the very first start, the panels a returning scene asks
// for, the level selection's locks and marks in both chapters, the chapter button, the unit
// lock overlays, the level buttons' hand-over to the scene flow, Escape and the keyboard, the
// side choice and the figure that a finger turns.
#include "tests/game/frontend/MenuFixture.h"

#include "content/levels/CampaignScenes.h"
#include "engine/core/Application.h"
#include "engine/render/Camera.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/KeyboardNavigation.h"
#include "game/core/Army.h"
#include "game/core/Ranks.h"
#include "game/deployment/Pictures.h"
#include "game/frontend/LevelMenuButton.h"
#include "game/frontend/MenuCharacterRotate.h"
#include "game/frontend/MenuStage.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <set>

namespace {

// Path of the grid in the scene. The buttons under it are named by their position, which starts at
// 1.
constexpr const char* kGrid = "MenuCanvas/LevelMenu/LevelBoard/LevelGrid/";

// The grid's 27 buttons serve both chapters: button k stands for level k in chapter one and for
// level k + 27 in chapter two. The helpers below take k, not the campaign's number.
class Menu : public MenuFixture {
protected:
    // Null when the path leads to no object or the object has no level button.
    LevelMenuButton* Level(int k) const {
        vx::GameObject* o = Object(kGrid + std::string("LevelButton") + std::to_string(k));
        return o ? o->GetComponent<LevelMenuButton>() : nullptr;
    }
    // What a player sees on level button k: its number, whether it can be pressed, and its marks.
    struct Seen {
        std::string number;
        bool enabled, lock, crown, battle;
    };
    Seen See(int k) const {
        const LevelMenuButton* b = Level(k);
        EXPECT_NE(b, nullptr) << k;
        // EXPECT_NE records the failure but does not stop, so this return keeps the code below
        // from following a null pointer.
        if (b == nullptr) return {};
        // A mark counts as shown only if its parents are active too. An unset reference counts as
        // not shown.
        auto shown = [](const vx::Behaviour* e) { return e != nullptr && e->GetGameObject().IsActiveInHierarchy(); };
        return {b->_LevelNumberText->text, b->_Button->IsInteractable(), shown(b->_LockedVisual.Get()),
                shown(b->_CrownImage.Get()), shown(b->_BattleImage.Get())};
    }
    // The level selection of the Roman side with `unlocked` levels open.
    void RomanLevels(int32_t unlocked) {
        // Set before the menu is entered, so the level buttons already find the new value when
        // they first appear.
        SavedValues::_LevelUnlockedUk = unlocked;
        EnterReturning();
        Tap("GotoArmyChoiseArmyMenuButton");
        Tap("PlayAsUkButton");
        // A failed ASSERT leaves only this helper, and the calling test goes on.
        ASSERT_EQ(ShownPanels(), std::vector<std::string>{"LevelMenu"});
    }
    // Copies of a sound object alive now.
    std::set<uint64_t> Copies(const std::string& soundName) const {
        // Index and generation are packed into one number, index in the upper half. A new copy
        // that takes over a freed slot therefore still has an id of its own.
        std::set<uint64_t> ids;
        for (vx::GameObject* o : scene->GetAllObjects())
            if (o->GetName() == soundName && !o->IsBeingDestroyed()) {
                const vx::Id id = o->GetId();
                ids.insert(uint64_t(id.index) << 32 | id.generation);
            }
        return ids;
    }
    std::string Hint() const { return Object("MenuCanvas/LevelMenu/LevelBoard/HintText")->GetComponent<vx::Text>()->text; }
};

TEST_F(Menu, TheVeryFirstStartShowsOnlyTheLanguageChoiceAndStoresThatItWasShown) {
    Enter();
    Run(0.1f);
    EXPECT_EQ(ShownPanels(), std::vector<std::string>{"LanguageMenu"});
    // Already stored before any language is picked: showing the choice is enough.
    EXPECT_EQ(SavedValues::_LanguageChoosed, 1);
    EXPECT_EQ(vx::PlayerPrefs::GetInt("_LanguageChoosed"), 1) << "the progress was not stored";

    // Escape does not take the player past the choice.
    ASSERT_TRUE(RunUntilClear());
    // The scene has been run until it is clear, so a fade still in progress can't be the reason
    // that the key does nothing.
    Key(vx::Key::Escape);
    EXPECT_EQ(ShownPanels(), std::vector<std::string>{"LanguageMenu"});

    // Choosing a language stores it at once and opens the main menu; the shared unit records
    // now carry that language's names.
    Tap("LanguageButton6");
    EXPECT_EQ(SavedValues::_Language, 6);
    EXPECT_EQ(vx::PlayerPrefs::GetInt("_Language"), 6);
    EXPECT_EQ(ShownPanels(), std::vector<std::string>{"MainMenu"});
    // The unit records outlive the menu scene, so this pointer is used again below after the scene
    // has been entered anew. The name is compared with the record's own list, which keeps the test
    // free of any translation.
    const Ranks* legionary = menu->_UkArmy->_AllRanks.front();
    EXPECT_EQ(legionary->_Name, legionary->_LocalizedNames[6]);

    // From then on the menu opens the panel the previous scene asked for.
    SavedValues::_IndexToOpen = 4;
    Enter();
    EXPECT_EQ(ShownPanels(), std::vector<std::string>{"ChoiseArmyMenu"});
    // No language button is pressed this time. Entering the menu must by itself put the names of
    // language 0 back into the records.
    SavedValues::_Language = 0;
    Enter();
    EXPECT_EQ(legionary->_Name, legionary->_LocalizedNames[0]);
}

TEST_F(Menu, OnEntryTheMenuOpensWhatTheSceneBeforeAskedFor) {
    struct Case {
        // A request by name wins over the index: the third case sets index 3 and still gets the
        // level selection. The chapter follows the level played for a request by name, while the
        // tab opened by number leaves it at 1 although level 30 was played.
        const char* what;
        bool fromBarracks;
        std::optional<std::string> byName;
        int index;
        int32_t levelPlayed;
        std::vector<std::string> shown;
        int32_t chapter;
    } cases[] = {
        {"back from the barracks", true, std::nullopt, 0, 3, {"LevelMenu"}, 1},
        {"a battle asks by name", false, std::string("LevelMenu"), 0, 12, {"LevelMenu"}, 1},
        {"any name gives the level selection", false, std::string("Whatever"), 3, 5, {"LevelMenu"}, 1},
        {"after the last level of chapter one", false, std::string("LevelMenu"), 0, 28, {"LevelMenu"}, 2},
        {"after the very last level", false, std::string("LevelMenu"), 0, 55, {"LevelMenu"}, 2},
        {"a tab by its number", false, std::nullopt, 2, 30, {"OptionsMenu"}, 1},
    };
    for (const Case& c : cases) {
        SavedValues::_BackFromBarracks = c.fromBarracks;
        SavedValues::_MenuToOpen = c.byName;
        SavedValues::_IndexToOpen = c.index;
        SavedValues::_ActualLevelPlayingIndex = c.levelPlayed;
        // Starting at 1 makes the expected 2 a real change.
        SavedValues::_Chapter = 1;
        // Non-zero values, so that the sum of 0 expected below shows that entering the menu
        // cleared them.
        SavedValues::_LevelDayTime = 1, SavedValues::_LevelRain = 2, SavedValues::_LevelFog = 3;
        EnterReturning();
        EXPECT_EQ(ShownPanels(), c.shown) << c.what;
        EXPECT_EQ(SavedValues::_Chapter, c.chapter) << c.what;
        // The request is used up on entry, so the next visit to the menu does not repeat it.
        EXPECT_FALSE(SavedValues::_MenuToOpen.has_value()) << c.what;
        EXPECT_FALSE(SavedValues::_BackFromBarracks) << c.what;
        EXPECT_EQ(SavedValues::_LevelDayTime + SavedValues::_LevelRain + SavedValues::_LevelFog, 0) << c.what;
    }
}

TEST_F(Menu, WithOneLevelOpenOnlyTheFirstCanBePlayedAndTheSecondChapterIsLockedFrom28To54) {
    RomanLevels(1);
    // With one level open, level 1 is both playable and the next battle. It has no crown, since a
    // crown needs a later level to be open.
    const Seen first = See(1);
    EXPECT_EQ(first.number, "1");
    EXPECT_TRUE(first.enabled);
    EXPECT_FALSE(first.lock);
    EXPECT_TRUE(first.battle) << "the next battle's mark";
    EXPECT_FALSE(first.crown);
    for (int k = 2; k <= 27; ++k) {
        const Seen s = See(k);
        EXPECT_EQ(s.number, std::to_string(k));
        EXPECT_FALSE(s.enabled) << k;
        EXPECT_TRUE(s.lock) << k;
        EXPECT_FALSE(s.crown || s.battle) << k;
    }
    EXPECT_EQ(Hint(), "Your next battle: Level 1");

    Tap("ChangeChapterButton");
    EXPECT_EQ(SavedValues::_Chapter, 2);
    // The same buttons now carry 28 to 54. The next battle is still level 1, so no mark may appear
    // on this page.
    for (int k = 1; k <= 27; ++k) {
        const Seen s = See(k);
        EXPECT_EQ(s.number, std::to_string(k + 27));
        EXPECT_FALSE(s.enabled) << k;
        EXPECT_TRUE(s.lock) << k;
        EXPECT_FALSE(s.crown || s.battle) << "chapter two has no mark of its own yet: " << k;
    }
    EXPECT_EQ(Object("MenuCanvas/LevelMenu/LevelBoard/ChapterText")->GetComponent<vx::Text>()->text,
              "Chapter II \u00b7 The Heartland");
}

TEST_F(Menu, FiveLevelsOpenGiveCrownsOnTheFirstFourAndTheBattleMarkOnTheFifth) {
    RomanLevels(5);
    // With n levels open, a level below n has the crown, level n the battle mark, and a level
    // above n the lock. For n = 5 that puts crowns on 1 to 4, the mark on 5 and the lock on 6.
    for (int k = 1; k <= 6; ++k) {
        const Seen s = See(k);
        EXPECT_EQ(s.enabled, k <= 5) << k;
        EXPECT_EQ(s.crown, k <= 4) << k;
        EXPECT_EQ(s.battle, k == 5) << k;
        EXPECT_EQ(s.lock, k > 5) << k;
    }
    // The second chapter follows the campaign's numbers: 30 open gives crowns up to 29 there.
    SavedValues::_LevelUnlockedUk = 30;
    Tap("ChangeChapterButton");
    // Buttons 1 to 4 are levels 28 to 31: crowns on 28 and 29, the battle mark on 30, and 31 not
    // open.
    for (int k = 1; k <= 4; ++k) {
        const Seen s = See(k);
        EXPECT_EQ(s.enabled, k <= 3) << k;
        EXPECT_EQ(s.crown, k <= 2) << k;
        EXPECT_EQ(s.battle, k == 3) << k;
    }
}

TEST_F(Menu, TheChapterButtonPressedTwiceReturnsToChapterOneAndPlaysTheChapterSoundTwice) {
    RomanLevels(3);
    int sounds = 0;
    for (int press = 1; press <= 2; ++press) {
        // Taken before each press, so that a copy still alive from the first press is not counted
        // again for the second.
        const std::set<uint64_t> before = Copies("Sound_ChangeChapter");
        Tap("ChangeChapterButton");
        for (uint64_t id : Copies("Sound_ChangeChapter")) sounds += before.count(id) == 0 ? 1 : 0;
        EXPECT_EQ(SavedValues::_Chapter, press == 1 ? 2 : 1);
    }
    EXPECT_EQ(sounds, 2);
    EXPECT_EQ(See(3).number, "3");
    EXPECT_TRUE(See(3).battle);
    // The caption names the chapter that the button leads to, not the one on show.
    EXPECT_EQ(Object("MenuCanvas/LevelMenu/LevelBoard/ChangeChapterButton/Text")->GetComponent<vx::Text>()->text,
              "Chapter II \u203a");
    // Any other chapter value stays as it is.
    SavedValues::_Chapter = 3;
    Tap("ChangeChapterButton");
    EXPECT_EQ(SavedValues::_Chapter, 3);
}

TEST_F(Menu, AUnitLockOverlayIsGoneWithinAFifthOfASecondAfterTheUnitIsBought) {
    RomanLevels(1);
    const std::string roster = "MenuCanvas/LevelMenu/LevelBoard/RomanArmy/";
    // The first four units carry no overlay from the start. Units 4 to 6 do.
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(Object(roster + "Unit" + std::to_string(i) + "/LockedOverlay") != nullptr, i >= 4) << i;
    EXPECT_FALSE(IsShown("TribalArmy")) << "the level selection shows the chosen side's army";

    Run(0.5f);  // the checks are running
    // Only the Romans' unit 4 is bought, so unit 5 serves as the check that other overlays stay.
    SavedValues::_UkUnitsUnlocked[4] = 1;
    Run(0.2f);
    Frame();  // destroyed at the end of the frame of the check
    EXPECT_EQ(Object(roster + "Unit4/LockedOverlay"), nullptr);
    EXPECT_NE(Object(roster + "Unit5/LockedOverlay"), nullptr);
    // The other side's overlay, out of sight, is not judged by the Romans' list.
    EXPECT_NE(Object("MenuCanvas/LevelMenu/LevelBoard/TribalArmy/Unit4/LockedOverlay"), nullptr);
}

TEST_F(Menu, ALevelButtonHandsItsCampaignLevelToTheSceneFlowAndALockedOneSaysWhy) {
    RomanLevels(30);
    Tap("ChangeChapterButton");
    // Button 3 on the second page is level 27 + 3 = 30, and that campaign number is what must
    // reach the scene flow.
    Tap("LevelButton3");
    EXPECT_EQ(SavedValues::_LevelToLoad, "Level30");
    EXPECT_EQ(SavedValues::_ActualLevelPlayingIndex, 30);
    EXPECT_TRUE(flow->_PlayerReachedEnd);
    EXPECT_EQ(flow->_SceneIwillLoad, content::SceneOfLevel("Level30"));

    // A locked level: the press changes nothing but the hint line.
    SavedValues::_LevelToLoad = "Level1";
    // The earlier press left the saved chapter at 2. Without this, button 4 would stand for level
    // 31 and not level 4.
    SavedValues::_Chapter = 1;
    RomanLevels(2);
    Tap("LevelButton4");
    EXPECT_FALSE(flow->_PlayerReachedEnd);
    EXPECT_EQ(SavedValues::_LevelToLoad, "Level1");
    EXPECT_EQ(Hint(), "Level 4 is locked: win Level 3 to open it");
    // Two levels are open, so level 1 is already won. It can still be played, and its hint says
    // so.
    Tap("LevelButton1");
    EXPECT_EQ(Hint(), "Level 1: won - play it again for more gold");
    EXPECT_EQ(SavedValues::_LevelToLoad, "Level1");
    EXPECT_EQ(flow->_SceneIwillLoad, content::SceneOfLevel("Level1"));
}

TEST_F(Menu, EscapeBacksOutOfEveryPanelAndTheMainMenuAsksBeforeQuitting) {
    EnterReturning();
    ASSERT_EQ(ShownPanels(), std::vector<std::string>{"MainMenu"});
    // The steps form one walk, each starting from the panel that the step before left open, so
    // their order matters. Escape goes back one panel at a time, from the sandbox maps to the
    // sandbox armies and then to the main menu. On the main menu it opens the quit question, and a
    // second Escape closes that again.
    struct Step {
        const char* tap;  // nullptr: Escape
        const char* shown;
    } steps[] = {
        {"GotoArmyChoiseArmyMenuButton", "ChoiseArmyMenu"}, {"PlayAsUsButton", "LevelMenu"},
        {nullptr, "ChoiseArmyMenu"},  {nullptr, "MainMenu"},
        {"OpenSubmenuButton5", "SandboxArmyMenu"}, {"ChooseArmyForSandboxButton1", "SandboxMapMenu"},
        {nullptr, "SandboxArmyMenu"}, {nullptr, "MainMenu"},
        {"GoToOptionsMenuButton", "OptionsMenu"}, {nullptr, "MainMenu"},
        {nullptr, "QuitMenu"},        {nullptr, "MainMenu"},
        {"GoToQuitMenuButton", "QuitMenu"}, {"GoToMainMenuButton", "MainMenu"},
        {"GoToOptionsMenuButton", "OptionsMenu"}, {"GoToMainMenuButton", "MainMenu"},
    };
    for (const Step& s : steps) {
        if (s.tap) Tap(s.tap);
        else Key(vx::Key::Escape);
        EXPECT_EQ(ShownPanels(), std::vector<std::string>{s.shown}) << (s.tap ? s.tap : "Escape");
    }
    // The sandbox side and the campaign side are kept in separate values, each set by its own
    // button in the walk above.
    EXPECT_EQ(SavedValues::_FactionSandbox, 1);
    EXPECT_EQ(SavedValues::_Faction, 1);
    // The phone's back gesture backs out as Escape does.
    Tap("GotoArmyChoiseArmyMenuButton");
    Key(vx::Key::Back);
    EXPECT_EQ(ShownPanels(), std::vector<std::string>{"MainMenu"});

    // The quit request is shared by the whole process. It is cleared first so that an older one
    // can't satisfy the check, and again afterwards so that later tests don't find it set.
    vx::Application::ResetQuit();
    Tap("GoToQuitMenuButton");
    Tap("ExitGameButton");
    EXPECT_TRUE(vx::Application::IsQuitRequested());
    vx::Application::ResetQuit();
}

TEST_F(Menu, TheLevelGridIsWalkedWithTheArrowsAndEnterStartsAnOpenLevel) {
    RomanLevels(2);
    auto* keys = Object("MenuCanvas/LevelMenu")->GetComponent<vx::KeyboardNavigation>();
    ASSERT_NE(keys, nullptr);
    // Gives an empty string while nothing is selected.
    auto selected = [&] { return keys->GetSelected() ? keys->GetSelected()->GetGameObject().GetName() : std::string(); };
    Key(vx::Key::DownArrow);
    EXPECT_EQ(selected(), "LevelButton1") << "the first key chooses the first level";
    Key(vx::Key::DownArrow);
    // Down moves by one row of nine: 1 + 9 = 10. A locked level can be selected, and the hint line
    // then explains it.
    EXPECT_EQ(selected(), "LevelButton10");
    EXPECT_EQ(Hint(), "Level 10 is locked: win Level 9 to open it");
    Key(vx::Key::Return);
    EXPECT_FALSE(flow->_PlayerReachedEnd) << "a locked level does not start";
    // Up returns from 10 to 1, and Right goes on to 2, the last open level.
    Key(vx::Key::UpArrow);
    Key(vx::Key::RightArrow);
    EXPECT_EQ(selected(), "LevelButton2");
    EXPECT_EQ(Hint(), "Level 2: your next battle");
    Key(vx::Key::Return);
    EXPECT_TRUE(flow->_PlayerReachedEnd);
    EXPECT_EQ(SavedValues::_LevelToLoad, "Level2");
}

TEST_F(Menu, ChoosingASideSetsItsArmyFlagCampAndFigure) {
    EnterReturning();
    Tap("GotoArmyChoiseArmyMenuButton");
    // While the sides are chosen between, both figures stand on the stage.
    Frame();
    EXPECT_TRUE(IsShown("RomanFigure"));
    EXPECT_TRUE(IsShown("TribalFigure"));
    // The two rows mirror each other, so the camp shown for one side is the one that must be
    // hidden for the other.
    struct Case {
        const char* button;
        int32_t faction;
        const char* army;
        const char* flag;
        const char* figure;
        const char* camp;
        const char* otherCamp;
    } cases[] = {
        {"PlayAsUkButton", 0, "romans", "flag_romans_small", "RomanFigure", "RomanCamp", "TribalCamp"},
        {"PlayAsUsButton", 1, "barbarians", "flag_barbarians_small", "TribalFigure", "TribalCamp", "RomanCamp"},
    };
    for (const Case& c : cases) {
        // After the first case the level selection is open, and Escape leads back to the side
        // choice. In the first case that panel is already showing.
        if (!IsShown("ChoiseArmyMenu")) Key(vx::Key::Escape);
        Tap(c.button);
        // The stage is given a frame to follow the choice before its figures and camps are
        // checked.
        Frame();
        EXPECT_EQ(SavedValues::_Faction, c.faction) << c.button;
        ASSERT_NE(SavedValues::_SetArmy, nullptr);
        EXPECT_EQ(SavedValues::_SetArmy->_Name, c.army) << c.button;
        EXPECT_EQ(pictures::Shown(menu->_FlagIcon), c.flag) << c.button;
        EXPECT_TRUE(IsShown(c.figure)) << c.button;
        EXPECT_TRUE(IsShown(c.camp)) << c.button;
        EXPECT_FALSE(IsShown(c.otherCamp)) << c.button;
        EXPECT_EQ(IsShown("RomanFigure") && IsShown("TribalFigure"), false) << c.button;
    }
}

TEST_F(Menu, TheFigureTurnsWhileAPressOnItIsDraggedAndStopsOnRelease) {
    EnterReturning();
    Frame();
    vx::GameObject* figure = scene->Find("TribalFigure");
    ASSERT_NE(figure, nullptr);
    auto* turn = figure->GetComponent<MenuCharacterRotate>();
    ASSERT_NE(turn, nullptr);
    const vx::Camera* camera = vx::Camera::Main();
    ASSERT_NE(camera, nullptr);
    // Aims 1.2 units above the figure's origin, so that the touch lands on the body and not at its
    // feet.
    const vx::Vec3 s = camera->WorldToScreenPoint(figure->GetTransform().GetPosition() + vx::Vec3(0.0f, 1.2f, 0.0f));
    const vx::Vec2 at{s.x, s.y};
    // The heading in degrees around the vertical axis: 0 looks along +z, and it grows towards +x.
    auto heading = [&] {
        const vx::Vec3 f = figure->GetTransform().GetForward();
        return std::atan2(f.x, f.z) * 180.0f / vx::kPi;
    };
    const float yaw0 = heading();

    // Dragging beside the figure does not turn it.
    const vx::Vec2 aside{40.0f, 40.0f};
    Frame({vx::InputEvent::TouchDown(0, aside)});
    Frame({vx::InputEvent::TouchMove(0, aside + vx::Vec2(30.0f, 0.0f))});
    Frame({vx::InputEvent::TouchUp(0, aside + vx::Vec2(30.0f, 0.0f))});
    EXPECT_NEAR(heading(), yaw0, 1e-3f);

    Frame({vx::InputEvent::TouchDown(0, at)});
    EXPECT_TRUE(turn->_Nakliklej);
    // The finger lands far from where the last touch ended. That jump must not count as a drag.
    EXPECT_NEAR(heading(), yaw0, 1e-3f) << "the finger's landing turned it";
    Frame({vx::InputEvent::TouchMove(0, at + vx::Vec2(10.0f, 0.0f))});
    // -(10 px x 0.1 x 600 x pi / 180) degrees: about 10.47 to the left.
    const float turned = std::remainder(heading() - yaw0, 360.0f);
    EXPECT_NEAR(turned, -10.0f * 0.1f * 600.0f * vx::kPi / 180.0f, 0.05f);
    Frame({vx::InputEvent::TouchUp(0, at + vx::Vec2(10.0f, 0.0f))});
    EXPECT_FALSE(turn->_Nakliklej);
    const float after = heading();
    // A 50 pixel move with nothing pressed would turn the figure clearly if the drag were still
    // held.
    Frame({vx::InputEvent::PointerMove(at + vx::Vec2(60.0f, 0.0f))});
    EXPECT_NEAR(heading(), after, 1e-3f) << "it turned after the release";
}

// The sandbox: the army chosen first, then a map card loads its map, where the player's tab is
// that army's.
TEST_F(Menu, TheSandboxMapsLoadWithTheArmyChosen) {
    // The two cases choose opposite armies, so the second also shows that the first choice does
    // not stick.
    const struct {
        const char* army;
        int faction;
        const char* card;
        const char* map;
        const char* allies;
    } cases[] = {{"ChooseArmyForSandboxButton1", 1, "SandboxCoastButton", "Scene_SandboxCoast", "Allies: Tribes"},
                 {"ChooseArmyForSandboxButton0", 0, "SandboxButton", "Scene_Sandbox", "Allies: Romans"}};
    for (const auto& c : cases) {
        // Names the map in the message of a failed check inside the loop.
        SCOPED_TRACE(c.map);
        EnterReturning();
        Tap("OpenSubmenuButton5");
        Tap(c.army);
        EXPECT_EQ(SavedValues::_FactionSandbox, c.faction);
        EXPECT_EQ(ShownPanels(), std::vector<std::string>{"SandboxMapMenu"});
        EXPECT_TRUE(IsShown("SandboxButton"));
        EXPECT_TRUE(IsShown("SandboxCoastButton"));
        Tap(c.card);
        EXPECT_TRUE(flow->_PlayerReachedEnd);
        // The change of scene takes some frames. The limit of 240 lets a load that never comes end
        // in the ASSERT below and not in an endless loop.
        for (int i = 0; i < 240 && scene->GetName() == "Scene_Menu"; ++i) Frame();
        ASSERT_EQ(scene->GetName(), c.map);
        Run(0.2f);
        // The tab's caption shows that the army chosen in the menu has reached the map's own
        // scene.
        const vx::GameObject* tab = scene->Find("OpenAllyFactionButton");
        ASSERT_NE(tab, nullptr);
        const vx::Transform* caption = tab->GetTransform().Find("Text");
        ASSERT_NE(caption, nullptr);
        EXPECT_EQ(caption->GetGameObject().GetComponent<vx::Text>()->text, c.allies);
    }
}

}  // namespace

// The terrain editor's card beside the sandbox maps loads the editor's scene, whose menu button
// leads back.
TEST_F(Menu, TheTerrainEditorButtonLoadsTheEditorScene) {
    // This test stands after the unnamed namespace, but Menu can still be named here because both
    // are in the same source file.
    EnterReturning();
    Tap("OpenSubmenuButton5");
    Tap("ChooseArmyForSandboxButton0");
    ASSERT_TRUE(IsShown("TerrainEditorButton"));
    Tap("TerrainEditorButton");
    for (int i = 0; i < 240 && scene->GetName() == "Scene_Menu"; ++i) Frame();
    ASSERT_EQ(scene->GetName(), "Scene_TerrainEditor");
    // Lets the editor's scene run for a while before its terrain is looked for and its menu button
    // is pressed.
    Run(1.2f);
    ASSERT_NE(scene->Find("Terrain_1"), nullptr);
    Tap("MenuButton");
    // Waits in the same bounded way for the return. If the button led nowhere, the last check
    // would still find the editor's scene.
    for (int i = 0; i < 240 && scene->GetName() == "Scene_TerrainEditor"; ++i) Frame();
    EXPECT_EQ(scene->GetName(), "Scene_Menu");
}
