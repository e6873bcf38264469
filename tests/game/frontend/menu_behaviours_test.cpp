// The small behaviours the menu scenes use, each in a scene of its own: objects kept by chapter
// and side, objects hidden until a side has come far enough, the start-up switches, the timed
// destroy, the unit lock overlay's checks, the language carried into the shared records, a
// level button for a side that is neither, and the chapter a returning battle asks for.
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/ui/Ui.h"
#include "game/core/Ranks.h"
#include "game/core/SavedValues.h"
#include "game/frontend/ChapterConditionable.h"
#include "game/frontend/DeactivateByLevelUnlocked.h"
#include "game/frontend/InfoBox.h"
#include "game/frontend/LevelMenuButton.h"
#include "game/frontend/LockedButtonCheck.h"
#include "game/frontend/MainMenuManager.h"
#include "game/frontend/MenuChapterController.h"
#include "game/frontend/SceneSwitches.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// Input and scene both advance by this same step, and Run derives its frame counts from it.
constexpr float kDt = 1.0f / 60.0f;

// SavedValues and the input state are shared by the whole process, so each test starts from
// initial values in an empty current scene.
class MenuBehaviours : public ::testing::Test {
protected:
    // Two tests also call this by hand at the start of each case. The assignment then destroys the
    // previous case's scene, so an object of the same name can't be found by mistake.
    void SetUp() override {
        SavedValues::ResetToInitialValues();
        vx::Input::State().Reset();
        scene = std::make_unique<vx::Scene>("Scene_Menu");
        scene->MakeCurrent();
    }
    void TearDown() override {
        // The scene goes first, so the values are reset after its objects are gone.
        scene.reset();
        SavedValues::ResetToInitialValues();
    }
    void Frame() {
        // Input begins its frame before the scene steps. The empty list means that no key or touch
        // is at work here.
        vx::Input::State().BeginFrame({}, kDt);
        scene->Step(kDt);
    }
    void Run(float seconds) {
        // Rounds to the nearest whole frame: 0.21 s is 12.6 frames and runs 13, about 0.217 s.
        for (int i = 0, n = static_cast<int>(seconds / kDt + 0.5f); i < n; ++i) Frame();
    }
    // An object built as a scene builder builds it: its behaviour's fields are set before it wakes.
    template <class T, class Setup>
    vx::GameObject* Make(const std::string& name, Setup setup, bool active = true) {
        // The scope lasts until the return, so an object made with active = false is already
        // inactive when the scope closes.
        vx::Scene::BuildScope build(*scene);
        vx::GameObject* o = scene->CreateObject(name);
        setup(*o->AddComponent<T>());
        o->SetActive(active);
        return o;
    }
    // Searches inactive objects too, so false means that the object was destroyed and not merely
    // hidden.
    bool Exists(const std::string& name) const { return scene->FindIncludingInactive(name) != nullptr; }

    std::unique_ptr<vx::Scene> scene;
};

TEST_F(MenuBehaviours, ChapterConditionableKeepsItsObjectOnlyInItsChapterAndCampaign) {
    using Campaign = ChapterConditionable::Campaign;
    // A keepInChapter of 0 fits either chapter. UKCampaign goes with faction 0 and USCampaign with
    // faction 1, and both conditions must hold for the object to stay.
    struct Case {
        int32_t keepInChapter;
        Campaign keepInCampaign;
        int32_t chapter, faction;
        bool kept;
    } cases[] = {
        {0, Campaign::AnyCampaign, 2, 1, true},  {1, Campaign::AnyCampaign, 1, 0, true},
        {1, Campaign::AnyCampaign, 2, 0, false}, {2, Campaign::AnyCampaign, 2, 1, true},
        {0, Campaign::UKCampaign, 1, 0, true},   {0, Campaign::UKCampaign, 1, 1, false},
        {0, Campaign::USCampaign, 1, 1, true},   {0, Campaign::USCampaign, 2, 0, false},
        {2, Campaign::USCampaign, 2, 1, true},   {2, Campaign::USCampaign, 1, 1, false},
    };
    for (const Case& c : cases) {
        SetUp();
        SavedValues::_Chapter = c.chapter;
        SavedValues::_Faction = c.faction;
        vx::GameObject* o = Make<ChapterConditionable>("Decoration", [&](ChapterConditionable& b) {
            b._KeepInChapter = c.keepInChapter;
            b._KeepInCampaign = c.keepInCampaign;
        });
        Frame();
        EXPECT_EQ(Exists("Decoration"), c.kept) << c.keepInChapter << " " << int(c.keepInCampaign) << " in chapter "
                                                << c.chapter << " side " << c.faction;
        // The raw pointer may be followed only when the object was kept, since otherwise it has
        // been destroyed.
        if (c.kept) {
            EXPECT_EQ(o->GetComponent<ChapterConditionable>(), nullptr) << "the behaviour removes itself";
        }
    }
}

TEST_F(MenuBehaviours, DeactivateByLevelUnlockedHidesUntilTheSideHasComeFarEnough) {
    // The blue threshold is held against the US level and the red one against the UK level. Both
    // must be reached, and equality is enough: 28 against 28 shows the badge, 27 hides it.
    struct Case {
        int32_t blue, red, us, uk;
        bool shown;
    } cases[] = {
        {0, 0, 1, 1, true},    {28, 0, 27, 54, false}, {28, 0, 28, 1, true}, {0, 10, 54, 9, false},
        {0, 10, 1, 10, true},  {5, 5, 5, 4, false},    {5, 5, 5, 5, true},
    };
    for (const Case& c : cases) {
        SetUp();
        SavedValues::_LevelUnlockedUs = c.us;
        SavedValues::_LevelUnlockedUk = c.uk;
        vx::GameObject* o = Make<DeactivateByLevelUnlocked>("Badge", [&](DeactivateByLevelUnlocked& b) {
            b._DeactivateIfBlueLevelUnlockedIsLowerThan = c.blue;
            b._DeactivateIfRedLevelUnlockedIsLowerThan = c.red;
        });
        Frame();
        EXPECT_EQ(o->IsActiveSelf(), c.shown) << c.blue << " " << c.red << " us " << c.us << " uk " << c.uk;
    }
    // It judges each time the object becomes active.
    vx::GameObject* o = scene->FindIncludingInactive("Badge");
    o->SetActive(true);
    EXPECT_TRUE(o->IsActiveSelf());
    // Level 4 is below the threshold of 5, but only the switch off and on makes the behaviour look
    // again. No frame is stepped, so the judgement falls within SetActive itself.
    SavedValues::_LevelUnlockedUs = 4;
    o->SetActive(false);
    o->SetActive(true);
    EXPECT_FALSE(o->IsActiveSelf());
}

TEST_F(MenuBehaviours, TheStartSwitchesActivateDeactivateAndDestroyInTheirOrder) {
    vx::GameObject *a = nullptr, *b = nullptr, *c = nullptr;
    {
        // One scope holds all the objects, so each switch has its targets set before it wakes. A
        // starts inactive and B active, so both results are real changes.
        vx::Scene::BuildScope build(*scene);
        a = scene->CreateObject("A");
        b = scene->CreateObject("B");
        c = scene->CreateObject("C");
        a->SetActive(false);
        c->SetActive(false);
        scene->CreateObject("Activate")->AddComponent<ActivateObject>()->_Object = a;
        auto* both = scene->CreateObject("Both")->AddComponent<ActivateOnStart>();
        // The empty reference stands for an unset entry, which has to be passed over without
        // stopping the others.
        both->_ObjectsToActivate = {c, vx::ObjectRef()};
        both->_ObjectsToDeactivate = {c};  // listed in both: deactivation comes last
        scene->CreateObject("Deactivate")->AddComponent<DeactivateObject>()->_Object = b;
        scene->CreateObject("Timed")->AddComponent<DestroyObject>()->_Time = 0.5f;
    }
    Frame();
    EXPECT_TRUE(a->IsActiveSelf());
    EXPECT_FALSE(b->IsActiveSelf());
    EXPECT_FALSE(c->IsActiveSelf());
    EXPECT_EQ(scene->Find("Deactivate")->GetComponent<DeactivateObject>(), nullptr) << "it removes itself";
    // With the frame above this makes 25 frames, about 0.42 s, still short of the 0.5 s. The next
    // 9 frames bring it to about 0.57 s.
    Run(0.4f);
    EXPECT_TRUE(Exists("Timed"));
    Run(0.15f);
    EXPECT_FALSE(Exists("Timed"));
}

TEST_F(MenuBehaviours, ALockOverlayIsCheckedAtOnceThenEveryFifthOfASecondOnlyWhileInSight) {
    // Side 1 is judged by the US list, so unit 5 counts as owned and unit 6 does not.
    SavedValues::_Faction = 1;
    SavedValues::_UsUnitsUnlocked[5] = 1;
    Make<LockedButtonCheck>("Owned", [](LockedButtonCheck& l) { l._ButtonIndex = 5; });
    Make<LockedButtonCheck>("Later", [](LockedButtonCheck& l) { l._ButtonIndex = 6; });
    Make<LockedButtonCheck>("Hidden", [](LockedButtonCheck& l) { l._ButtonIndex = 6; }, false);
    Make<LockedButtonCheck>("OutOfRange", [](LockedButtonCheck& l) { l._ButtonIndex = 9; });
    Frame();
    EXPECT_FALSE(Exists("Owned")) << "an owned unit's overlay goes when it becomes active";
    // Eighteen frames take in at least one repeated check while unit 6 is still locked, so the
    // overlay must survive being judged.
    Run(0.3f);
    ASSERT_TRUE(Exists("Later"));
    SavedValues::_UsUnitsUnlocked[6] = 1;
    // The UK entry stays at 0, so the overlay can only go because the US list was read.
    SavedValues::_UkUnitsUnlocked[6] = 0;
    // Thirteen frames are a little longer than a fifth of a second, so a check must fall among
    // them wherever the interval stood.
    Run(0.21f);
    EXPECT_FALSE(Exists("Later"));
    EXPECT_TRUE(Exists("Hidden")) << "an overlay out of sight is left alone";
    EXPECT_TRUE(Exists("OutOfRange"));
    // The side decides which list counts.
    SavedValues::_Faction = 0;
    // Unit 6 is still unlocked in the US list. That the overlay now survives in sight shows that
    // side 0 reads the UK list instead.
    scene->FindIncludingInactive("Hidden")->SetActive(true);
    Run(0.3f);
    EXPECT_TRUE(Exists("Hidden"));
    SavedValues::_UkUnitsUnlocked[6] = 1;
    Run(0.21f);
    EXPECT_FALSE(Exists("Hidden"));
}

TEST_F(MenuBehaviours, TheMainMenuCarriesTheLanguageIntoTheRecordsAndLeavesMissingEntries) {
    // The manager is given pointers to these records and rewrites their texts in place, so the
    // test reads the results straight from them.
    Ranks unit;
    unit._Name = "Legionary";
    unit._Benefits = "Steady";
    unit._LocalizedNames = {"Legionary", "L\u00e9gionnaire", "Legion\u00e4r"};
    // One entry shorter than the names, so language 2 has a name but no benefits text.
    unit._LocalizedBenefits = {"Steady", "Solide"};
    InfoBox box;
    box._Head = "Deploy";
    box._Content = "Tap a slot";
    box._LocalizedHeader = {"Deploy", "D\u00e9ployer", "Aufstellen"};
    box._LocalizedContent = {"Tap a slot", "Touchez", "Tippen"};
    // Set before the object is made, because the texts are carried over as it wakes. The checks
    // after Make need no frame.
    SavedValues::_Language = 2;
    vx::GameObject* o = Make<MainMenuManager>("Records", [&](MainMenuManager& m) {
        // The null record must be skipped.
        m._AllUnitsRecords = {&unit, nullptr};
        m._InfoBoxes = {&box};
    });
    EXPECT_EQ(unit._Name, "Legion\u00e4r");
    EXPECT_EQ(unit._Benefits, "Steady") << "a language the list lacks leaves the text";
    EXPECT_EQ(box._Head, "Aufstellen");
    EXPECT_EQ(box._Content, "Tippen");
    // Each time it becomes active.
    SavedValues::_Language = 1;
    o->SetActive(false);
    o->SetActive(true);
    EXPECT_EQ(unit._Name, "L\u00e9gionnaire");
    EXPECT_EQ(unit._Benefits, "Solide");
    EXPECT_EQ(box._Head, "D\u00e9ployer");
    // Index 40 lies past the end of the lists, so the French texts of the previous pass must stay.
    SavedValues::_Language = 40;
    o->SetActive(false);
    o->SetActive(true);
    EXPECT_EQ(unit._Name, "L\u00e9gionnaire");
}

TEST_F(MenuBehaviours, ALevelButtonOfNeitherSideGetsNoMarks) {
    vx::GameObject *crown = nullptr, *battle = nullptr;
    LevelMenuButton* level = nullptr;
    {
        // The button is inactive when the scope closes, so its first activation comes only after
        // the side has been set below.
        vx::Scene::BuildScope build(*scene);
        vx::GameObject* canvas = vx::UiBuilder::CreateCanvas(*scene, "Canvas");
        vx::GameObject* b = vx::UiBuilder::CreateButton(canvas, "LevelButton1", "", {0.5f, 0.5f}, {100, 100});
        crown = vx::UiBuilder::CreateImage(b, "Crown", {0.5f, 0.5f}, {10, 10});
        battle = vx::UiBuilder::CreateImage(b, "Battle", {0.5f, 0.5f}, {10, 10});
        level = b->AddComponent<LevelMenuButton>();
        level->_LevelIndex = 1;
        level->_CrownImage = crown->GetComponent<vx::UiImage>();
        level->_BattleImage = battle->GetComponent<vx::UiImage>();
        level->_Button = b->GetComponent<vx::Button>();
        b->SetActive(false);
    }
    // Sides are 0 and 1. For 2 the battle mark is switched off and the crown is not touched.
    SavedValues::_Faction = 2;
    level->GetGameObject().SetActive(true);
    EXPECT_FALSE(battle->IsActiveSelf());
    EXPECT_TRUE(crown->IsActiveSelf()) << "the crown is left as it was";
    SavedValues::_Faction = 0;
    // For side 0 with one level open, level 1 is the next battle, so both marks flip once the
    // button is activated again.
    SavedValues::_LevelUnlockedUk = 1;
    level->GetGameObject().SetActive(false);
    level->GetGameObject().SetActive(true);
    EXPECT_TRUE(battle->IsActiveSelf());
    EXPECT_FALSE(crown->IsActiveSelf());
}

TEST_F(MenuBehaviours, TheLevelSelectionOpensAtTheChapterOfTheLevelHandedOver) {
    // Levels 1 to 27 give chapter 1, and 28 and above give chapter 2, including 55, one past the
    // last. Zero and negative levels leave the chapter alone. For the other levels the chapter
    // before is the wrong one, so it must really be written.
    struct Case {
        int32_t level, before, chapter;
    } cases[] = {{0, 2, 2}, {-3, 2, 2}, {1, 2, 1}, {27, 2, 1}, {28, 1, 2}, {54, 1, 2}, {55, 1, 2}};
    for (const Case& c : cases) {
        SavedValues::_Chapter = c.before;
        MenuChapterController::ShowChapterOfLevel(c.level);
        EXPECT_EQ(SavedValues::_Chapter, c.chapter) << c.level;
    }
}

}  // namespace
