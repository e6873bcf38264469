#include "ui_test_util.h"

#include "engine/input/ScriptPlayer.h"
#include "engine/physics/Physics.h"

namespace vx::test {
namespace {

// Records the pointer hooks it receives.
class PointerLog : public Behaviour {
    VX_OPERATIONS(PointerLog, Behaviour, VX_OP(StartBattle))
public:
    void StartBattle() { ++battles; }
    void OnPointerDown(const PointerEvent& e) override {
        ++downs;
        lastWorld = e.worldPosition;
        lastPointer = e.pointerId;
    }
    void OnPointerUp(const PointerEvent&) override { ++ups; }
    void OnPointerClick(const PointerEvent& e) override {
        ++clicks;
        lastPointer = e.pointerId;
    }
    void OnPointerEnter(const PointerEvent&) override { ++enters; }
    void OnPointerExit(const PointerEvent&) override { ++exits; }
    int downs = 0, ups = 0, clicks = 0, enters = 0, exits = 0, battles = 0;
    Vec3 lastWorld{0.0f};
    int lastPointer = 12345;  // no pointer yet
};

class EventsTest : public UiFixture {};

TEST_F(EventsTest, PointerOverUiFollowsBlockingElementsOnly) {
    GameObject* button = UiBuilder::CreateButton(canvas, "StartButton", "Start", {0.5f, 0.5f}, {300.0f, 100.0f});
    GameObject* ghost = UiBuilder::CreateImage(canvas, "Decoration", {0.0f, 0.0f}, {200.0f, 200.0f}, {100.0f, 100.0f});
    ghost->GetComponent<UiImage>()->raycastTarget = false;
    GameObject* passPanel = UiBuilder::CreatePanel(canvas, "Pass");
    passPanel->GetComponent<RectTransform>()->SetAnchor({1.0f, 1.0f}, {200.0f, 200.0f}, {-100.0f, -100.0f});
    passPanel->GetComponent<CanvasGroup>()->blocksRaycasts = false;
    GameObject* hidden = UiBuilder::CreateImage(canvas, "Hidden", {0.0f, 1.0f}, {200.0f, 200.0f}, {100.0f, -100.0f});
    hidden->SetActive(false);

    struct Case {
        Vec2 at;
        bool over;
        const char* what;
    };
    const Case cases[] = {
        {{960.0f, 540.0f}, true, "button"},
        {{960.0f + 149.0f, 540.0f + 49.0f}, true, "button corner"},
        {{960.0f + 152.0f, 540.0f}, false, "just outside"},
        {{100.0f, 100.0f}, false, "image without raycast target"},
        {{1820.0f, 980.0f}, false, "group that blocks no raycasts"},
        {{100.0f, 980.0f}, false, "inactive image"},
    };
    for (const Case& c : cases) {
        Frame({InputEvent::PointerMove(c.at)});
        EXPECT_EQ(UiSystem::IsPointerOverUI(), c.over) << c.what;
    }
    // Touches are asked about by finger.
    Frame({InputEvent::TouchDown(3, {960.0f, 540.0f})});
    EXPECT_TRUE(UiSystem::IsPointerOverUI(3));
    EXPECT_FALSE(UiSystem::IsPointerOverUI(4));
    (void)button;
}

TEST_F(EventsTest, NothingHoversBeforeAPointerAppears) {
    // An element in the corner where a pointer that never came would sit.
    GameObject* corner = UiBuilder::CreateImage(canvas, "Corner", {0.0f, 0.0f}, {200.0f, 200.0f}, {100.0f, 100.0f});
    auto* log = corner->AddComponent<PointerLog>();
    Frame();
    Frame();
    EXPECT_EQ(log->enters, 0);
    EXPECT_FALSE(UiSystem::IsPointerOverUI());
    Frame({InputEvent::PointerMove({50.0f, 50.0f})});
    EXPECT_EQ(log->enters, 1);
    EXPECT_TRUE(UiSystem::IsPointerOverUI());
}

TEST_F(EventsTest, ButtonClicksRunListenersAndBoundOperations) {
    GameObject* b = UiBuilder::CreateButton(canvas, "StartButton", "Start", {0.5f, 0.5f}, {300.0f, 100.0f});
    auto* button = b->GetComponent<Button>();
    GameObject* controller = scene.CreateObject("Controller");
    auto* log = controller->AddComponent<PointerLog>();
    int clicks = 0;
    button->AddListener([&] { ++clicks; });
    button->AddOperation(log, "StartBattle");
    Click({960.0f, 540.0f});
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(log->battles, 1);

    // The label on top of the button passes its press to the button.
    ASSERT_TRUE(b->GetTransform().Find("Text"));
    EXPECT_EQ(Ui().Raycast({960.0f, 540.0f}).object, &b->GetTransform().Find("Text")->GetGameObject());

    // A press that leaves the button before release is no click.
    Frame({InputEvent::PointerMove({960.0f, 540.0f}), InputEvent::PointerDown({960.0f, 540.0f})});
    Frame({InputEvent::PointerMove({200.0f, 200.0f})});
    Frame({InputEvent::PointerUp({200.0f, 200.0f})});
    EXPECT_EQ(clicks, 1);

    // A destroyed target is skipped.
    scene.Destroy(controller);
    Frame();
    Click({960.0f, 540.0f});
    EXPECT_EQ(clicks, 2);
}

TEST_F(EventsTest, ButtonStatesTintTheTargetAndDisabledButtonsIgnoreClicks) {
    GameObject* b = UiBuilder::CreateButton(canvas, "Buy", "Buy", {0.5f, 0.5f}, {300.0f, 100.0f});
    auto* button = b->GetComponent<Button>();
    auto* image = b->GetComponent<UiImage>();
    button->colors.normal = {1.0f, 1.0f, 1.0f, 1.0f};
    button->colors.highlighted = {0.9f, 0.9f, 1.0f, 1.0f};
    button->colors.pressed = {0.5f, 0.5f, 0.5f, 1.0f};
    button->colors.disabled = {0.3f, 0.3f, 0.3f, 0.5f};
    int clicks = 0;
    button->AddListener([&] { ++clicks; });

    Frame({InputEvent::PointerMove({10.0f, 10.0f})});
    EXPECT_EQ(button->GetState(), SelectionState::Normal);
    Frame({InputEvent::PointerMove({960.0f, 540.0f})});
    EXPECT_EQ(button->GetState(), SelectionState::Highlighted);
    EXPECT_FLOAT_EQ(image->GetTint().r, 0.9f);
    Frame({InputEvent::PointerDown({960.0f, 540.0f})});
    EXPECT_EQ(button->GetState(), SelectionState::Pressed);
    EXPECT_FLOAT_EQ(image->GetTint().r, 0.5f);
    Frame({InputEvent::PointerUp({960.0f, 540.0f})});
    EXPECT_EQ(button->GetState(), SelectionState::Highlighted);
    EXPECT_EQ(clicks, 1);

    button->interactable = false;
    Frame();
    EXPECT_EQ(button->GetState(), SelectionState::Disabled);
    EXPECT_FLOAT_EQ(image->GetTint().a, 0.5f);
    Click({960.0f, 540.0f});
    EXPECT_EQ(clicks, 1);
    // The disabled button still takes the tap: nothing behind it reacts.
    EXPECT_TRUE(UiSystem::IsPointerOverUI());

    // A group above that forbids interaction disables it too.
    button->interactable = true;
    b->AddComponent<CanvasGroup>()->interactable = false;
    Frame();
    EXPECT_EQ(button->GetState(), SelectionState::Disabled);
    Click({960.0f, 540.0f});
    EXPECT_EQ(clicks, 1);
    b->GetComponent<CanvasGroup>()->interactable = true;
    Click({960.0f, 540.0f});
    EXPECT_EQ(clicks, 2);
}

TEST_F(EventsTest, EnterAndExitReachEveryObjectUnderThePointer) {
    GameObject* panel = UiBuilder::CreateImage(canvas, "Panel", {0.5f, 0.5f}, {600.0f, 600.0f});
    GameObject* item = UiBuilder::CreateImage(panel, "Item", {0.5f, 0.5f}, {100.0f, 100.0f});
    auto* panelLog = panel->AddComponent<PointerLog>();
    auto* itemLog = item->AddComponent<PointerLog>();
    Frame({InputEvent::PointerMove({700.0f, 540.0f})});  // panel only
    EXPECT_EQ(panelLog->enters, 1);
    EXPECT_EQ(itemLog->enters, 0);
    Frame({InputEvent::PointerMove({960.0f, 540.0f})});  // item (and still the panel)
    EXPECT_EQ(panelLog->enters, 1);
    EXPECT_EQ(itemLog->enters, 1);
    Frame({InputEvent::PointerMove({10.0f, 10.0f})});
    EXPECT_EQ(panelLog->exits, 1);
    EXPECT_EQ(itemLog->exits, 1);
}

TEST_F(EventsTest, ElementsDestroyedMidFrameAreNeverHit) {
    GameObject* img = UiBuilder::CreateImage(canvas, "Gone", {0.5f, 0.5f}, {100.0f, 100.0f});
    Frame({InputEvent::PointerMove({960.0f, 540.0f})});
    ASSERT_TRUE(UiSystem::IsPointerOverUI());
    // Between this frame's layout and the next, the element vanishes at once.
    scene.DestroyImmediate(img);
    EXPECT_FALSE(UiSystem::IsPointerOverUI());
    EXPECT_EQ(Ui().Raycast({960.0f, 540.0f}).object, nullptr);
    EXPECT_FALSE(Ui().ClickByName("Gone"));
    Frame();
}

TEST_F(EventsTest, ALiftedFingerLeavesNoHoverBehind) {
    GameObject* b = UiBuilder::CreateButton(canvas, "Slot", "Slot", {0.5f, 0.5f}, {300.0f, 100.0f});
    auto* log = b->AddComponent<PointerLog>();
    auto* button = b->GetComponent<Button>();
    Frame({InputEvent::TouchDown(0, {960.0f, 540.0f})});
    EXPECT_EQ(log->enters, 1);
    EXPECT_EQ(button->GetState(), SelectionState::Pressed);
    Frame({InputEvent::TouchUp(0, {960.0f, 540.0f})});
    EXPECT_EQ(log->clicks, 1);
    EXPECT_EQ(log->exits, 1);
    // The pointer the finger drove stays there, but nothing is hovered.
    for (int i = 0; i < 3; ++i) Frame();
    EXPECT_EQ(log->enters, 1);
    EXPECT_EQ(button->GetState(), SelectionState::Normal);
    // A real mouse moving over it hovers again.
    Frame({InputEvent::PointerMove({970.0f, 540.0f})});
    EXPECT_EQ(log->enters, 2);
    EXPECT_EQ(button->GetState(), SelectionState::Highlighted);
}

class SceneClickTest : public UiFixture {
protected:
    void SetUp() override {
        UiFixture::SetUp();
        scene.GetOrCreateSystem<PhysicsWorld>();
        GameObject* cam = scene.CreateObject("Main Camera");
        cam->SetTag("MainCamera");
        cam->AddComponent<Camera>();
        cam->GetTransform().SetPosition({0.0f, 0.0f, -10.0f});
        soldier = scene.CreateObject("Soldier");
        soldier->AddComponent<BoxCollider>();
        log = soldier->AddComponent<PointerLog>();
        Frame();
    }
    GameObject* soldier = nullptr;
    PointerLog* log = nullptr;
};

TEST_F(SceneClickTest, PointerOffTheUiReachesTheColliderUnderIt) {
    Click({960.0f, 540.0f});
    EXPECT_EQ(log->downs, 1);
    EXPECT_EQ(log->ups, 1);
    EXPECT_EQ(log->clicks, 1);
    EXPECT_NEAR(log->lastWorld.z, -0.5f, 0.01f);  // the box's near face
    EXPECT_FALSE(UiSystem::IsPointerOverUI());
    Click({100.0f, 100.0f});  // beside the soldier: nothing
    EXPECT_EQ(log->downs, 1);
}

TEST_F(SceneClickTest, ATapOnAButtonNeverAlsoHitsTheBattlefield) {
    GameObject* b = UiBuilder::CreateButton(canvas, "Order", "Hold", {0.5f, 0.5f}, {300.0f, 100.0f});
    int clicks = 0;
    b->GetComponent<Button>()->AddListener([&] { ++clicks; });
    Click({960.0f, 540.0f});
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(log->downs, 0);
    EXPECT_EQ(log->clicks, 0);
    EXPECT_TRUE(UiSystem::IsPointerOverUI());
    // Hidden, the button lets the tap through.
    b->SetActive(false);
    Click({960.0f, 540.0f});
    EXPECT_EQ(log->clicks, 1);
}

TEST_F(SceneClickTest, ClickByNamePressesUiElementsAndSceneObjects) {
    GameObject* b = UiBuilder::CreateButton(canvas, "StartButton", "Start", {0.0f, 0.0f}, {300.0f, 100.0f}, {200.0f, 100.0f});
    int clicks = 0;
    b->GetComponent<Button>()->AddListener([&] { ++clicks; });
    EXPECT_TRUE(Ui().ClickByName("StartButton"));
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(Ui().ClickByName("Soldier"));
    EXPECT_EQ(log->clicks, 1);
    EXPECT_EQ(log->downs, 1);
    EXPECT_EQ(log->lastPointer, -1);  // the mouse, as any player's click
    EXPECT_FALSE(Ui().ClickByName("NoSuchThing"));
    b->SetActive(false);
    EXPECT_FALSE(Ui().ClickByName("StartButton"));
}

// Where a named object is tapped: the centre of a UI element, a scene object's collider as the
// camera shows it; nothing for what is hidden or off the screen.
TEST_F(SceneClickTest, TapPointsAreWhereThePlayerSeesTheObject) {
    UiBuilder::CreateButton(canvas, "StartButton", "Start", {0.0f, 0.0f}, {300.0f, 100.0f}, {200.0f, 100.0f});
    Frame();
    Vec2 p;
    ASSERT_TRUE(Ui().TapPoint("StartButton", p));
    EXPECT_NEAR(p.x, 200.0f, 0.5f);
    EXPECT_NEAR(p.y, 100.0f, 0.5f);
    ASSERT_TRUE(Ui().TapPoint("Soldier", p));  // the box at the origin, straight ahead
    EXPECT_NEAR(p.x, 960.0f, 0.5f);
    EXPECT_NEAR(p.y, 540.0f, 0.5f);
    soldier->GetTransform().SetPosition({0.0f, 0.0f, -20.0f});  // behind the camera
    Frame();
    EXPECT_FALSE(Ui().TapPoint("Soldier", p));
    soldier->GetTransform().SetPosition({500.0f, 0.0f, 0.0f});  // far off to the side
    Frame();
    EXPECT_FALSE(Ui().TapPoint("Soldier", p));
    soldier->SetActive(false);
    EXPECT_FALSE(Ui().TapPoint("Soldier", p));
}

// A script's click, as the app loop plays it: the pointer moves to the tap point and the button
// goes down one frame and up the next, so the press and the click arrive like a player's. A
// button under a full-screen panel does not get it; the panel does.
TEST_F(SceneClickTest, AScriptClickIsAnOrdinaryTapThroughTheInputState) {
    GameObject* b = UiBuilder::CreateButton(canvas, "StartButton", "Start", {0.0f, 0.0f}, {300.0f, 100.0f}, {200.0f, 100.0f});
    auto* buttonLog = b->AddComponent<PointerLog>();
    int clicks = 0;
    b->GetComponent<Button>()->AddListener([&] { ++clicks; });
    Frame();
    ScriptTaps taps;
    const ScriptTaps::Locate locate = [&](const std::string& name, Vec2& at) { return Ui().TapPoint(name, at); };
    auto frame = [&] {
        std::vector<InputEvent> events;
        std::string missing;
        EXPECT_TRUE(taps.Frame(locate, events, missing)) << missing;
        Frame(events);
    };
    taps.Add(InputEvent::Click("StartButton"));
    frame();
    EXPECT_EQ(buttonLog->downs, 1);
    EXPECT_EQ(clicks, 0);
    EXPECT_TRUE(Input::State().GetMouseButton(0));
    frame();
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(buttonLog->lastPointer, -1);
    EXPECT_TRUE(taps.Idle());

    GameObject* blocker = UiBuilder::CreatePanel(canvas, "Blocker");
    auto* blockerLog = blocker->AddComponent<PointerLog>();
    Frame();
    taps.Add(InputEvent::Click("StartButton"));
    frame();
    frame();
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(blockerLog->clicks, 1);

    // A click on a name with nothing on the screen fails, unless it may be skipped.
    std::vector<InputEvent> events;
    std::string missing;
    taps.Add(InputEvent::Click("NoSuchThing", true));
    EXPECT_TRUE(taps.Frame(locate, events, missing));
    EXPECT_TRUE(events.empty());
    taps.Add(InputEvent::Click("NoSuchThing"));
    EXPECT_FALSE(taps.Frame(locate, events, missing));
    EXPECT_EQ(missing, "NoSuchThing");
}

}  // namespace
}  // namespace vx::test
