// Keyboard navigation: arrows walk the buttons of a panel by their places on the screen,
// Return presses the chosen one as a click does, disabled buttons can be reached but not
// pressed, and a pointer press or the panel going away clears the choice.
#include "ui_test_util.h"

#include <string>

namespace vx::test {
namespace {

class KeyboardNavigationTest : public UiFixture {
protected:
    // A 3 x 2 grid of buttons "B0".."B5" (row 0 on top) under a panel with the navigation;
    // each press counts in presses[i].
    void SetUp() override {
        UiFixture::SetUp();
        panel = UiBuilder::CreateStretched(canvas, "Panel");
        nav = panel->AddComponent<KeyboardNavigation>();
        for (int i = 0; i < 6; ++i) {
            const int col = i % 3, row = i / 3;
            GameObject* b = UiBuilder::CreateButton(panel, "B" + std::to_string(i), "", {0.5f, 0.5f}, {200.0f, 100.0f},
                                                    {-300.0f + 300.0f * col, 100.0f - 200.0f * row});
            buttons[i] = b->GetComponent<Button>();
            buttons[i]->AddListener([this, i] { ++presses[i]; });
        }
        Frame();
    }
    void Key(Key k) {
        Frame({InputEvent::KeyDown(k)});
        Frame({InputEvent::KeyUp(k)});
    }
    std::string Selected() const {
        Selectable* s = nav->GetSelected();
        return s ? s->GetGameObject().GetName() : "";
    }

    GameObject* panel = nullptr;
    KeyboardNavigation* nav = nullptr;
    Button* buttons[6] = {};
    int presses[6] = {};
};

TEST_F(KeyboardNavigationTest, ArrowsWalkTheGridByPlaceAndStopAtItsEdges) {
    EXPECT_EQ(Selected(), "");
    struct Step {
        vx::Key key;
        const char* selected;
    } steps[] = {
        {vx::Key::RightArrow, "B0"},  // the first key chooses the top-left button
        {vx::Key::RightArrow, "B1"}, {vx::Key::RightArrow, "B2"},
        {vx::Key::RightArrow, "B2"},  // the right edge
        {vx::Key::DownArrow, "B5"},  {vx::Key::DownArrow, "B5"},
        {vx::Key::LeftArrow, "B4"},  {vx::Key::UpArrow, "B1"},
    };
    for (const Step& s : steps) {
        Key(s.key);
        EXPECT_EQ(Selected(), s.selected) << KeyName(s.key);
    }
    // The frame sits over the chosen button.
    GameObject* frame = scene.FindIncludingInactive("KeyboardFocus");
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(frame->IsActiveInHierarchy());
    EXPECT_EQ(frame->GetTransform().GetParent(), &buttons[1]->GetTransform());
}

TEST_F(KeyboardNavigationTest, ReturnPressesTheChoiceButNotADisabledOne) {
    nav->firstSelected = buttons[4];
    Key(vx::Key::DownArrow);
    EXPECT_EQ(Selected(), "B4");
    Key(vx::Key::Return);
    Key(vx::Key::KeypadEnter);
    EXPECT_EQ(presses[4], 2);

    buttons[3]->interactable = false;
    Key(vx::Key::LeftArrow);
    EXPECT_EQ(Selected(), "B3") << "a disabled button can be reached";
    Key(vx::Key::Return);
    EXPECT_EQ(presses[3], 0) << "and does nothing, as a finger's press does nothing";
    for (int i : {0, 1, 2, 5}) EXPECT_EQ(presses[i], 0) << i;
}

TEST_F(KeyboardNavigationTest, APointerPressOrThePanelGoingAwayClearsTheChoice) {
    Key(vx::Key::RightArrow);
    ASSERT_EQ(Selected(), "B0");
    Frame({InputEvent::PointerMove({10.0f, 10.0f}), InputEvent::PointerDown({10.0f, 10.0f})});
    Frame({InputEvent::PointerUp({10.0f, 10.0f})});
    EXPECT_EQ(Selected(), "");
    EXPECT_FALSE(scene.FindIncludingInactive("KeyboardFocus")->IsActiveSelf());

    Key(vx::Key::RightArrow);
    ASSERT_EQ(Selected(), "B0");
    panel->SetActive(false);
    panel->SetActive(true);
    EXPECT_EQ(Selected(), "");
    // Hidden buttons are no candidates.
    buttons[0]->GetGameObject().SetActive(false);
    Key(vx::Key::DownArrow);
    EXPECT_EQ(Selected(), "B1");
}

TEST_F(KeyboardNavigationTest, LeftAndRightChangeAChosenSlider) {
    GameObject* o = UiBuilder::CreateSlider(panel, "Volume", {0.5f, 0.1f}, {400.0f, 60.0f});
    auto* slider = o->GetComponent<Slider>();
    slider->SetValueWithoutNotify(0.5f);
    nav->firstSelected = slider;
    Frame();
    Key(vx::Key::UpArrow);
    ASSERT_EQ(Selected(), "Volume");
    Key(vx::Key::RightArrow);
    EXPECT_NEAR(slider->GetValue(), 0.6f, 1e-5f);
    Key(vx::Key::LeftArrow);
    Key(vx::Key::LeftArrow);
    EXPECT_NEAR(slider->GetValue(), 0.4f, 1e-5f);
    EXPECT_EQ(Selected(), "Volume");
    Key(vx::Key::UpArrow);
    EXPECT_EQ(Selected(), "B4") << "up and down still move";
}

}  // namespace
}  // namespace vx::test
