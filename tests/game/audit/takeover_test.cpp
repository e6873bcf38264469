// Taking a soldier over in first person and handing it back: the double press starts the
// scene flow's fade to black and back while the camera flies to the soldier, and the soldiers
// made from the first-person character keep its unit record.
#include "tests/game/core/BattleSceneFixture.h"

#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/ui/RectTransform.h"
#include "game/cameras/CameraControls.h"
#include "game/core/Group.h"
#include "game/core/ScenesController.h"

#include <algorithm>

using GameMode = GlobalEnums::GameMode;
using Faction = GlobalEnums::Faction;
using Rank = GlobalEnums::Rank;

namespace {

class TakeOverTest : public gctest::BattleScene {
protected:
    // The battle scene of the fixture with a scene flow controller and its black fade panel.
    void BuildWithSceneFlow() {
        Build();
        vx::Scene::BuildScope build(*scene);
        vx::GameObject* panel = scene->CreateObject("Fade");
        panel->SetTag("UIfade");
        fade = panel->AddComponent<vx::CanvasGroup>();
        flow = scene->CreateObject("ScenesController")->AddComponent<ScenesController>();
        hub->_ScenesController = flow;
    }

    void TearDown() override {
        vx::Input::State().Reset();
        gctest::BattleScene::TearDown();
    }

    // A frame in which the primary pointer button goes down on a soldier (the press reaches
    // the soldier directly: this scene has no colliders), and one in which it is let go.
    void Press(Soldier& s) {
        const vx::InputEvent down = vx::InputEvent::PointerDown({640.0f, 360.0f});
        vx::Input::State().BeginFrame({&down, 1}, 1.0f / 60.0f);
        s.OnPointerDown(vx::PointerEvent{});
        scene->Step(1.0f / 60.0f);
    }
    void Release() {
        const vx::InputEvent up = vx::InputEvent::PointerUp({640.0f, 360.0f});
        vx::Input::State().BeginFrame({&up, 1}, 1.0f / 60.0f);
        scene->Step(1.0f / 60.0f);
        vx::Input::State().BeginFrame({}, 1.0f / 60.0f);
    }

    // Opacity of the fade panel after `frames` further frames.
    float OpacityAfter(int frames) {
        for (int i = 0; i < frames; ++i) scene->Step(1.0f / 60.0f);
        return fade->alpha;
    }

    ScenesController* flow = nullptr;
    vx::CanvasGroup* fade = nullptr;
};

// A quick second press on an own soldier in the battle clears _CycleFinished: the screen goes
// to black and clears again while the character is made 1 s later.
TEST_F(TakeOverTest, DoublePressRunsTheFadeCycleOfTheSceneFlow) {
    Ranks& unit = gctest::MakeUnit(units, "audit_takeover", Rank::Pikeman, 120, 25);
    BuildWithSceneFlow();
    Soldier* own = Place(unit, Faction::Ally, {0.0f, 0.0f, 0.0f});
    Place(unit, Faction::Enemy, {200.0f, 0.0f, 0.0f});
    Run(1.5f);  // the opening fade has cleared the screen
    ASSERT_TRUE(flow->_FadedOut);
    ASSERT_TRUE(flow->_CycleFinished);
    ASSERT_EQ(fade->alpha, 0.0f);
    modes->_GameMode = GameMode::Strategy;

    own->OnPointerDown(vx::PointerEvent{});
    EXPECT_TRUE(flow->_CycleFinished) << "a single press is no take-over";
    Run(0.1f);
    own->OnPointerDown(vx::PointerEvent{});
    EXPECT_FALSE(flow->_CycleFinished);

    // The screen darkens over the next frames, then clears again.
    const float early = OpacityAfter(10);
    EXPECT_GT(early, 0.0f);
    EXPECT_GT(OpacityAfter(10), early);
    Run(1.0f);
    EXPECT_EQ(modes->_GameMode, GameMode::Fps);
    ASSERT_NE(modes->_PlayingFpsCharacter.Get(), nullptr);
    Run(2.0f);
    EXPECT_TRUE(flow->_CycleFinished);
    EXPECT_EQ(fade->alpha, 0.0f);
}

// Presses that take nobody over leave the scene flow alone.
TEST_F(TakeOverTest, PressesThatTakeNobodyOverStartNoFade) {
    Ranks& unit = gctest::MakeUnit(units, "audit_nofade", Rank::Peasant, 100, 20);
    struct Case {
        const char* name;
        Faction side;
        GameMode mode;
    };
    const Case cases[] = {
        {"enemy soldier", Faction::Enemy, GameMode::Strategy},
        {"during deployment", Faction::Ally, GameMode::Building},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BuildWithSceneFlow();
        Soldier* s = Place(unit, c.side, {0.0f, 0.0f, 0.0f});
        Run(1.5f);
        modes->_GameMode = c.mode;
        s->OnPointerDown(vx::PointerEvent{});
        Run(0.1f);
        s->OnPointerDown(vx::PointerEvent{});
        EXPECT_TRUE(flow->_CycleFinished);
        EXPECT_EQ(OpacityAfter(10), 0.0f);
    }
}

// A double press on an own soldier whose unit type has no first-person character takes nobody
// over and changes nothing: the soldier stays with its health, damage, group and place on its
// side, the mode stays, the camera keeps its object and gets back the control and selection
// that the press took for a drag. Only a known character template fades the screen, and that
// fade clears again.
TEST_F(TakeOverTest, ATakeOverWithoutACharacterChangesNothing) {
    vx::TemplateRegistry::Register("audit_not_a_character", [](vx::Scene& s) {
        return s.CreateObject("audit_not_a_character");  // no first-person character on it
    });
    struct Case {
        const char* name;
        const char* characterTemplate;
        bool fades;
    };
    const Case cases[] = {
        {"unknown character template", "audit_no_such_character", false},
        {"template without a character", "audit_not_a_character", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Ranks& unit = gctest::MakeUnit(units, std::string("audit_keep_") + c.characterTemplate, Rank::Pikeman, 120, 25);
        unit._TemplateForFPS = vx::Template(c.characterTemplate);
        BuildWithSceneFlow();
        vx::GameObject* cameraObject = scene->CreateObject("StrategyCamera");
        auto* camera = cameraObject->AddComponent<vx::Camera>();
        auto* controls = cameraObject->AddComponent<CameraControls>();
        controls->_Camera = camera;
        modes->_RtsCamera = camera;
        hub->_CameraControls = controls;
        Soldier* own = Place(unit, Faction::Ally, {0.0f, 0.0f, 0.0f});
        Place(unit, Faction::Ally, {2.0f, 0.0f, 0.0f});
        Place(unit, Faction::Enemy, {200.0f, 0.0f, 0.0f});
        Run(1.5f);
        SavedValues::_IsTutorialEnded = 1;
        modes->StartBattle();
        ASSERT_EQ(modes->_GameMode, GameMode::Strategy);
        ASSERT_NE(own->_MyGroup, nullptr);
        own->_Health = 93;  // wounded
        own->_Damage = 25;
        const vx::Ref<Soldier> ownRef = own;
        const auto group = own->_MyGroup;
        const size_t members = group->_Members.size();

        // Two presses, each let go at once.
        Press(*own);
        Release();
        Run(0.1f);
        ASSERT_TRUE(controls->_Control);
        Press(*own);
        ASSERT_FALSE(controls->_Control) << "the press takes the pointer for a group drag";
        Release();
        float darkest = 0.0f;
        for (int i = 0; i < 150; ++i) darkest = std::max(darkest, OpacityAfter(1));

        ASSERT_TRUE(ownRef);
        EXPECT_TRUE(own->_IsAlive);
        EXPECT_EQ(own->_Health, 93);
        EXPECT_EQ(own->_Damage, 25);
        EXPECT_EQ(own->_MyGroup, group);
        EXPECT_EQ(group->_Members.size(), members);
        ASSERT_EQ(ally->_FactionSoldiers.size(), 2u);
        EXPECT_TRUE(ally->_FactionSoldiers[0].Get() == own || ally->_FactionSoldiers[1].Get() == own);
        EXPECT_EQ(modes->_GameMode, GameMode::Strategy);
        EXPECT_FALSE(modes->_PlayingFpsCharacter);
        EXPECT_EQ(scene->Find("audit_not_a_character"), nullptr);
        EXPECT_TRUE(cameraObject->IsActiveSelf());
        EXPECT_TRUE(controls->_Control);
        EXPECT_FALSE(ally->_SelectedGroup);
        EXPECT_EQ(darkest > 0.0f, c.fades);
        EXPECT_TRUE(flow->_CycleFinished);
        EXPECT_EQ(fade->alpha, 0.0f);
    }
}

// A battle template that carries no unit record of its own (one template shared by several
// unit types): the soldier that replaces the first-person character still knows its unit
// record, so it can be taken over again.
TEST_F(TakeOverTest, TheSoldierMadeFromTheCharacterKeepsItsUnitRecord) {
    Ranks& unit = gctest::MakeUnit(units, "audit_shared", Rank::Archer, 90, 30);
    unit._TemplateSoldiersRank = vx::Template("audit_shared_bare");
    vx::TemplateRegistry::Register("audit_shared_bare", [](vx::Scene& s) {
        vx::GameObject* o = s.CreateObject("audit_shared_bare");
        o->AddComponent<Soldier>();
        return o;
    });
    Build();
    Place(unit, Faction::Enemy, {300.0f, 0.0f, 0.0f});
    vx::GameObject* spot = scene->CreateObject("Spot");
    Run(0.05f);
    modes->_GameMode = GameMode::Strategy;

    // Hand the character back: the new soldier stands 3 units below it.
    modes->CreateFpsCharacter(unit._TemplateForFPS, 77, 31, spot->GetTransform(), nullptr, vx::Vec3(0.0f));
    modes->ChangeToFps();
    Run(0.05f);
    modes->EscapeFpsMode();
    Run(0.05f);
    ASSERT_EQ(ally->_FactionSoldiers.size(), 1u);
    Soldier* back = ally->_FactionSoldiers.front().Get();
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->_Rank, &unit);
    EXPECT_EQ(back->_Health, 77);
    EXPECT_EQ(back->_MaxHealth, 90);
}

}  // namespace
