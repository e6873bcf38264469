// The deployment screen of a campaign level as the player gets it: the start button says why
// it does not start the battle yet, and the strategy camera shows the whole grid above the
// deployment panel.
#include "tests/game/FreshGameTest.h"
#include "content/Content.h"
#include "content/levels/CampaignLevels.h"
#include "content/levels/CampaignScenes.h"
#include "content/text/Words.h"
#include "engine/anim/AnimationSystem.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/platform/DataDirectory.h"
#include "engine/platform/Preferences.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/Ui.h"
#include "game/battle/FactionController.h"
#include "game/battle/ModeManager.h"
#include "game/battle/Soldier.h"
#include "game/cameras/CameraControls.h"
#include "game/core/GameController.h"
#include "game/core/SavedValues.h"
#include "game/deployment/BuildArray.h"
#include "game/deployment/BuildSlot.h"
#include "game/deployment/StartBattleLock.h"
#include "game/frontend/Localization.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using GameMode = GlobalEnums::GameMode;

class DeploymentScreen : public vxtest::FreshGameTest {
protected:

    // Builds the scene of a level for a side as the level selection hands it over (a new
    // player: the tutorial has not ended).
    void Start(const std::string& level, const std::string& side) {
        scene.reset();
        std::string error, sceneName;
        ASSERT_TRUE(StartCampaignLevel(level, side, error, &sceneName)) << error;
        scene = std::make_unique<vx::Scene>("Boot");
        scene->MakeCurrent();
        ASSERT_TRUE(scene->LoadNow(sceneName));
        scene->GetOrCreateSystem<vx::AnimationSystem>().SetApplyPoses(false);
        hub = GameController::_I.Get();
        ASSERT_NE(hub, nullptr);
        modes = hub->_ModeManager.Get();
        ASSERT_NE(modes, nullptr);
        SkipCutscene();
    }
    // A level that opens with a cutscene deploys after it: four taps skip it, as a player does.
    void SkipCutscene() {
        scene->Step(1.0f / 60.0f);
        for (int tap = 0; tap < 4 && IsShown("Cutscene"); ++tap)
            for (bool down : {true, false}) {
                const vx::Vec2 at(640.0f, 360.0f);
                const std::vector<vx::InputEvent> press = {down ? vx::InputEvent::PointerDown(at)
                                                                : vx::InputEvent::PointerUp(at)};
                vx::Input::State().BeginFrame(press, 1.0f / 60.0f);
                scene->Step(1.0f / 60.0f);
            }
        vx::Input::State().BeginFrame({}, 1.0f / 60.0f);
        ASSERT_FALSE(IsShown("Cutscene"));
    }
    void Run(float seconds) {
        const int frames = static_cast<int>(seconds * 60.0f + 0.5f);
        for (int i = 0; i < frames; ++i) scene->Step(1.0f / 60.0f);
    }
    bool Click(const std::string& name) { return scene->GetOrCreateSystem<vx::UiSystem>().ClickByName(name); }
    bool IsShown(const std::string& name) const {
        const vx::GameObject* o = scene->FindIncludingInactive(name);
        return o != nullptr && o->IsActiveInHierarchy();
    }
    // The hint's text, shown or not.
    const vx::Text* HintText() const {
        const vx::GameObject* hint = scene->FindIncludingInactive("StartBattleHint");
        const vx::Transform* text = hint ? hint->GetTransform().Find("Text") : nullptr;
        return text ? text->GetGameObject().GetComponent<vx::Text>() : nullptr;
    }
    // The colour of the start button's plate.
    vx::Color Plate() const {
        const vx::GameObject* b = scene->FindIncludingInactive("StartBattleButton");
        return b && b->GetComponent<vx::UiImage>() ? b->GetComponent<vx::UiImage>()->color : vx::Color{};
    }
    size_t OwnSoldiers() const { return hub->_Ally->_FactionSoldiers.size(); }

    GameController* hub = nullptr;
    ModeManager* modes = nullptr;
};

bool SameColor(vx::Color a, vx::Color b) {
    return std::abs(a.r - b.r) < 1e-4f && std::abs(a.g - b.g) < 1e-4f && std::abs(a.b - b.b) < 1e-4f &&
           std::abs(a.a - b.a) < 1e-4f;
}

TEST(StartBattleLockHint, SaysHowManySoldiersAreStillNeeded) {
    std::string error;
    ASSERT_TRUE(content::RegisterWords(error)) << error;
    SavedValues::_Language = 0;
    EXPECT_EQ(StartBattleLock::HintFor(5), "Place 5 more soldiers to start");
    EXPECT_EQ(StartBattleLock::HintFor(2), "Place 2 more soldiers to start");
    EXPECT_EQ(StartBattleLock::HintFor(1), "Place 1 more soldier to start");
    // Czech has three forms: one, two to four, five and more.
    SavedValues::_Language = LanguageIndex("cs");
    EXPECT_EQ(StartBattleLock::HintFor(1), "Pro start rozmísti ještě 1 vojáka");
    EXPECT_EQ(StartBattleLock::HintFor(3), "Pro start rozmísti ještě 3 vojáky");
    EXPECT_EQ(StartBattleLock::HintFor(5), "Pro start rozmísti ještě 5 vojáků");
    SavedValues::_Language = 0;
}

// A new player (tutorial not ended) needs more than four soldiers: until then the start
// button is greyed with a lock mark and a hint counts down the soldiers still needed; a press
// then changes nothing but the soldiers' grouping. The fifth soldier opens it, a removed one
// locks it again, and the open button starts the battle.
TEST_F(DeploymentScreen, TheStartButtonIsLockedAndSaysWhyUntilEnoughSoldiersStand) {
    Start("Level1", "romans");
    ASSERT_EQ(SavedValues::_IsTutorialEnded, 0);
    Run(1.1f);  // until the opening fade clears, a tap lands on the fade
    const vx::Color open{0.72f, 0.16f, 0.12f, 1.0f};  // the battle screen's red plate
    BuildArray* grid = modes->_BuildArrayCreator.Get();
    ASSERT_NE(grid, nullptr);

    auto expectLocked = [&](int needed) {
        SCOPED_TRACE("needed " + std::to_string(needed));
        EXPECT_EQ(modes->SoldiersNeededToStart(), needed);
        EXPECT_TRUE(IsShown("StartBattleLock"));
        EXPECT_TRUE(IsShown("StartBattleHint"));
        const vx::Text* hint = HintText();
        ASSERT_NE(hint, nullptr);
        EXPECT_EQ(hint->text, StartBattleLock::HintFor(needed));
        EXPECT_FALSE(SameColor(Plate(), open));
    };
    expectLocked(5);
    ASSERT_TRUE(Click("StartBattleButton"));  // pressable, but the battle does not start
    EXPECT_EQ(modes->_GameMode, GameMode::Building);
    expectLocked(5);

    for (int placed = 1; placed <= 4; ++placed) {
        grid->GetSlot(placed % 3, placed / 3)->CreateSoldier();
        Run(0.05f);  // the soldier registers with its side 0.02 s after it starts
        ASSERT_EQ(OwnSoldiers(), size_t(placed));
        expectLocked(5 - placed);
    }
    grid->GetSlot(2, 2)->CreateSoldier();
    Run(0.05f);
    ASSERT_EQ(OwnSoldiers(), 5u);
    EXPECT_EQ(modes->SoldiersNeededToStart(), 0);
    EXPECT_FALSE(IsShown("StartBattleLock"));
    EXPECT_FALSE(IsShown("StartBattleHint"));
    EXPECT_TRUE(SameColor(Plate(), open));

    // One soldier fewer: locked again.
    Soldier* last = hub->_Ally->_FactionSoldiers.back().Get();
    ASSERT_NE(last, nullptr);
    scene->Destroy(&last->GetGameObject());
    Run(0.05f);
    expectLocked(1);
    grid->GetSlot(2, 3)->CreateSoldier();
    Run(0.05f);
    EXPECT_FALSE(IsShown("StartBattleHint"));

    ASSERT_TRUE(Click("StartBattleButton"));
    EXPECT_EQ(modes->_GameMode, GameMode::Strategy);
    EXPECT_FALSE(IsShown("DeploymentCanvas"));
}

// Once the tutorial has ended the battle may start with any army: the button is open from
// the start.
TEST_F(DeploymentScreen, AfterTheTutorialTheStartButtonIsOpenAtOnce) {
    Start("Level2", "barbarians");
    SavedValues::_IsTutorialEnded = 1;
    Run(1.1f);  // until the opening fade clears, a tap lands on the fade
    EXPECT_EQ(OwnSoldiers(), 0u);
    EXPECT_EQ(modes->SoldiersNeededToStart(), 0);
    EXPECT_FALSE(IsShown("StartBattleLock"));
    EXPECT_FALSE(IsShown("StartBattleHint"));
    ASSERT_TRUE(Click("StartBattleButton"));
    EXPECT_EQ(modes->_GameMode, GameMode::Strategy);
}

// Where the deployment view fails, if anywhere: the first corner of a corner slot's picture
// that projects outside the screen or onto the deployment panel, seen from the camera's home
// view at its widest zoom. Empty when the whole grid shows.
std::string GridOutOfView(const vx::Scene& scene, const ModeManager& modes, const CameraControls& controls) {
    vx::Camera* camera = modes._RtsCamera.Get();
    const BuildArray* grid = modes._BuildArrayCreator.Get();
    if (camera == nullptr || grid == nullptr) return "no camera or grid";
    // The panel's top, as laid out on this screen (the hint counts while it is shown).
    float panelTop = 0.0f;
    for (const char* name : {"UnitPanel", "StartBattleButton", "StartBattleHint"}) {
        const vx::GameObject* o = scene.Find(name);
        const vx::RectTransform* rt = o ? o->GetComponent<vx::RectTransform>() : nullptr;
        if (rt != nullptr) panelTop = std::max(panelTop, rt->GetScreenRect().y + rt->GetScreenRect().height);
    }
    if (panelTop <= 0.0f) return "no deployment panel laid out";
    const float panel = panelTop / float(vx::Camera::ScreenHeight());

    camera->GetTransform().SetPosition(controls._StartPosition);  // the home view ...
    camera->fieldOfView = CameraControls::kMaxFov;                 // ... zoomed out all the way
    const int rows = grid->_ArrayWidth, columns = grid->_ArrayHeight;
    for (int r : {0, rows - 1})
        for (int c : {0, columns - 1}) {
            const BuildSlot* slot = grid->GetSlot(r, c);
            const vx::MeshRenderer* picture = slot ? slot->_SlotPicture.Get() : nullptr;
            if (picture == nullptr) return "no slot picture at " + std::to_string(r) + "," + std::to_string(c);
            for (float x : {-0.5f, 0.5f})
                for (float y : {-0.5f, 0.5f}) {
                    const vx::Vec3 v = camera->WorldToViewportPoint(picture->GetTransform().TransformPoint({x, y, 0.0f}));
                    if (v.z <= 0.0f || v.x < 0.0f || v.x > 1.0f || v.y > 1.0f || v.y < panel)
                        return "slot " + std::to_string(r) + "," + std::to_string(c) + " corner at (" + std::to_string(v.x) +
                               ", " + std::to_string(v.y) + ") with the panel's top at " + std::to_string(panel);
                }
        }
    return "";
}

// The levels and sides to look at: one of each set of levels that share the map and the
// side's camera and grid (those get the same view), with grids of at least `minSlots` slots.
std::vector<std::pair<std::string, std::string>> DistinctDeployments(int minSlots) {
    std::vector<std::pair<std::string, std::string>> out;
    std::vector<std::string> seen;
    for (const content::CampaignLevel& level : content::CampaignLevels::Default().Levels())
        for (const char* side : {"romans", "barbarians"}) {
            const content::CampaignSide& s = std::string(side) == "romans" ? level.romans : level.barbarians;
            if (s.rows * s.columns < minSlots) continue;
            char key[256];
            std::snprintf(key, sizeof key, "%s %s %g %g %g %g %g %g %g %g %d %d %g", level.scene.c_str(), side,
                          s.cameraPosition.x, s.cameraPosition.y, s.cameraPosition.z, s.cameraEuler.x, s.cameraEuler.y,
                          s.cameraEuler.z, s.gridOrigin.x, s.gridOrigin.y, s.rows, s.columns, s.spacing);
            if (std::find(seen.begin(), seen.end(), key) != seen.end()) continue;
            seen.emplace_back(key);
            out.emplace_back(level.name, side);
        }
    return out;
}

// Every level on either side shows its whole grid above the deployment panel when the
// deployment starts, at the widest zoom the strategy camera allows.
TEST_F(DeploymentScreen, EveryLevelsDeploymentViewShowsItsWholeGridAboveThePanel) {
    static_assert(CameraControls::kMaxFov >= CameraControls::kHomeFov, "the home view must be within the zoom");
    const auto deployments = DistinctDeployments(0);
    ASSERT_GE(deployments.size(), 50u);  // the campaign's variety, not a handful
    for (const auto& [level, side] : deployments) {
        SCOPED_TRACE(level + " " + side);
        Start(level, side);
        Run(0.3f);  // slots settled, the camera's home view recorded, the panel laid out
        const CameraControls* controls = hub->_CameraControls.Get();
        ASSERT_NE(controls, nullptr);
        EXPECT_EQ(GridOutOfView(*scene, *modes, *controls), "");
    }
}

// The view follows the screen it is played on: the largest grids show whole on a tablet's
// narrower screen and on a tall phone's too.
TEST_F(DeploymentScreen, TheLargestGridsShowWholeOnNarrowAndTallScreens) {
    const auto deployments = DistinctDeployments(6 * 12);
    ASSERT_FALSE(deployments.empty());
    for (const vx::Vec2 screen : {vx::Vec2(1024, 768), vx::Vec2(2400, 1080)}) {
        vx::Camera::SetScreenSize(int(screen.x), int(screen.y));
        for (const auto& [level, side] : deployments) {
            SCOPED_TRACE(level + " " + side + " on " + std::to_string(int(screen.x)) + "x" + std::to_string(int(screen.y)));
            Start(level, side);
            Run(0.3f);
            const CameraControls* controls = hub->_CameraControls.Get();
            ASSERT_NE(controls, nullptr);
            EXPECT_EQ(GridOutOfView(*scene, *modes, *controls), "");
        }
    }
}

}  // namespace
