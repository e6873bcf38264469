/*
 * Drives whole widgets built by UiBuilder and checks them from outside. Most tests send pointer,
 * key or touch events through the fixture's Frame and Click, which feed the input state before
 * stepping the scene, and then read the widget's value, its child objects and what its listeners
 * received. Some tests of the input field and scroll list call the widget directly instead.
 * Expected positions are worked out in pixels of the fixture's 1920 x 1080 screen with y growing
 * upward, so changing a size, an anchor or the screen means recomputing them.
 */
#include "ui_test_util.h"

namespace vx::test {
namespace {

// Receives the operations that the slider and drop-down call, and stores the last argument. The
// fields start at -1, which no slider range or option index in these tests can produce, so a call
// that never came shows up as a failed check.
class Options : public Behaviour {
    // Makes the two methods reachable by the name strings passed to AddOperation; renaming a
    // method means changing those strings as well.
    VX_OPERATIONS(Options, Behaviour, VX_OP_FLOAT(ChangeSensitivity), VX_OP_INT(SetQuality))
public:
    void ChangeSensitivity(float v) { sensitivity = v; }
    void SetQuality(int q) { quality = q; }
    float sensitivity = -1.0f;
    int quality = -1;
};

class WidgetsTest : public UiFixture {};

TEST_F(WidgetsTest, SliderFollowsPressAndDragAndCallsItsOperation) {
    // 400 units wide at the centre: x from 760 to 1160 on a 1920 x 1080 screen.
    GameObject* s = UiBuilder::CreateSlider(canvas, "Sensitivity", {0.5f, 0.5f}, {400.0f, 40.0f});
    auto* slider = s->GetComponent<Slider>();
    // A minimum other than zero makes the checks cover the offset as well as the scale of the
    // mapping from position to value.
    slider->minValue = 0.5f;
    slider->maxValue = 4.5f;
    auto* options = scene.CreateObject("Options")->AddComponent<Options>();
    slider->AddOperation(options, "ChangeSensitivity");
    Frame();

    // The press alone sets the value, before any drag: (860 - 760) / 400 = 0.25 of the track, and
    // 0.5 + 0.25 * 4 = 1.5.
    Frame({InputEvent::PointerMove({860.0f, 540.0f}), InputEvent::PointerDown({860.0f, 540.0f})});
    EXPECT_NEAR(slider->GetValue(), 1.5f, 1e-4f);
    EXPECT_NEAR(options->sensitivity, 1.5f, 1e-4f);
    // No new press is sent, so this move continues the drag: 300 of 400 units is 0.75, giving 0.5
    // + 0.75 * 4 = 3.5.
    Frame({InputEvent::PointerMove({1060.0f, 540.0f})});
    EXPECT_NEAR(slider->GetValue(), 3.5f, 1e-4f);
    Frame({InputEvent::PointerMove({3000.0f, 540.0f})});  // beyond the end: clamped
    EXPECT_FLOAT_EQ(slider->GetValue(), 4.5f);
    Frame({InputEvent::PointerUp({3000.0f, 540.0f})});
    EXPECT_FLOAT_EQ(options->sensitivity, 4.5f);
    // The fill and the handle follow the value.
    EXPECT_FLOAT_EQ(slider->fillRect->anchorMax.x, 1.0f);
    // Halfway through the range: (2.5 - 0.5) / 4 = 0.5, which is where the handle's anchor must
    // land.
    slider->SetValueWithoutNotify(2.5f);
    EXPECT_FLOAT_EQ(slider->handleRect->anchorMin.x, 0.5f);
    EXPECT_FLOAT_EQ(options->sensitivity, 4.5f);  // not notified
    slider->wholeNumbers = true;
    slider->SetValue(2.7f);
    EXPECT_FLOAT_EQ(slider->GetValue(), 3.0f);
    // NaN is ignored and the previous value stays; NaN compares false with everything, so a plain
    // min/max clamp could let it through.
    slider->SetValue(std::nanf(""));
    EXPECT_FLOAT_EQ(slider->GetValue(), 3.0f);
}

TEST_F(WidgetsTest, DropdownOpensAListAndChoosesAnOption) {
    GameObject* d = UiBuilder::CreateDropdown(canvas, "Quality", {"Low", "Medium", "High", "Ultra"}, {0.5f, 0.5f},
                                              {300.0f, 50.0f});
    auto* dropdown = d->GetComponent<Dropdown>();
    auto* options = scene.CreateObject("Options")->AddComponent<Options>();
    dropdown->AddOperation(options, "SetQuality");
    Frame();
    // The caption shows the first option before anything has been chosen, so index 0 is the
    // starting value.
    EXPECT_EQ(dropdown->captionText->text, "Low");

    Click({960.0f, 540.0f});
    ASSERT_TRUE(dropdown->IsExpanded());
    ASSERT_NE(scene.Find("Dropdown List"), nullptr);
    Frame();
    // The list opens below the drop-down, one row per option.
    Rect list = scene.Find("Dropdown List")->GetComponent<RectTransform>()->GetScreenRect();
    // With y upward, the list's top edge is y + height; it must touch the bottom of the
    // 50-unit-high drop-down centred at 540, which is 515.
    EXPECT_NEAR(list.y + list.height, 540.0f - 25.0f, 0.01f);
    EXPECT_NEAR(list.height, 4 * 50.0f, 0.01f);
    // Row names count from zero, so "Item 2" is the third option, "High".
    EXPECT_TRUE(Ui().ClickByName("Item 2"));
    EXPECT_EQ(dropdown->GetValue(), 2);
    EXPECT_EQ(options->quality, 2);
    EXPECT_EQ(dropdown->captionText->text, "High");
    EXPECT_FALSE(dropdown->IsExpanded());
    // The expanded flag drops at once, but the list object is looked up only after a further frame
    // has run.
    Frame();
    EXPECT_EQ(scene.Find("Dropdown List"), nullptr);

    // A click beside an open list closes it and changes nothing.
    Click({960.0f, 540.0f});
    ASSERT_TRUE(dropdown->IsExpanded());
    Frame();
    // This point is far above the list, which spans y 315 to 515, and above the drop-down itself.
    Click({100.0f, 1000.0f});
    EXPECT_FALSE(dropdown->IsExpanded());
    EXPECT_EQ(dropdown->GetValue(), 2);
    // An index past the end is clamped to the last of the four options, 3.
    dropdown->SetValue(99);
    EXPECT_EQ(dropdown->GetValue(), 3);
}

TEST_F(WidgetsTest, InputFieldTakesTypedTextAndEditingKeys) {
    GameObject* f = UiBuilder::CreateInputField(canvas, "SceneName", "Enter a name", {0.5f, 0.5f}, {400.0f, 60.0f});
    auto* field = f->GetComponent<InputField>();
    std::string ended;
    int changes = 0;
    field->AddEndEditListener([&](const std::string& t) { ended = t; });
    field->AddValueChangedListener([&](const std::string&) { ++changes; });
    auto* placeholder = f->GetTransform().Find("Placeholder")->GetGameObject().GetComponent<Text>();
    Frame();
    EXPECT_TRUE(placeholder->IsEnabled());

    Click({960.0f, 540.0f});
    ASSERT_TRUE(field->IsFocused());
    EXPECT_EQ(Ui().GetFocusedInputField(), field);
    Frame({InputEvent::TextTyped("Camp Rome")});
    EXPECT_EQ(field->GetText(), "Camp Rome");
    EXPECT_EQ(field->textComponent->text, "Camp Rome");
    EXPECT_FALSE(placeholder->IsEnabled());
    // Backspace leaves "Camp Rom", the left arrow puts the caret before the "m", and the typed "X"
    // then goes in there.
    Frame({InputEvent::KeyDown(Key::Backspace)});
    Frame({InputEvent::KeyUp(Key::Backspace), InputEvent::KeyDown(Key::LeftArrow)});
    Frame({InputEvent::KeyUp(Key::LeftArrow), InputEvent::TextTyped("X")});
    EXPECT_EQ(field->GetText(), "Camp RoXm");
    // Shift+Home selects to the start; typing replaces the selection.
    Frame({InputEvent::KeyDown(Key::LeftShift), InputEvent::KeyDown(Key::Home)});
    EXPECT_EQ(field->GetSelectedText(), "Camp RoX");
    // The replacement leaves the caret after "Ga" and before the "m", so the next character is
    // inserted in the middle of the text.
    Frame({InputEvent::KeyUp(Key::Home), InputEvent::KeyUp(Key::LeftShift), InputEvent::TextTyped("Ga")});
    EXPECT_EQ(field->GetText(), "Gam");
    // Non-ASCII text is edited by whole characters.
    Frame({InputEvent::TextTyped("\xd0\x96")});  // Cyrillic Zhe, two bytes
    // One Backspace must remove both bytes of the character; removing one would leave a broken
    // UTF-8 sequence between "Ga" and "m".
    Frame({InputEvent::KeyDown(Key::Backspace)});
    EXPECT_EQ(field->GetText(), "Gam");
    Frame({InputEvent::KeyUp(Key::Backspace), InputEvent::KeyDown(Key::Return)});
    EXPECT_FALSE(field->IsFocused());
    EXPECT_EQ(ended, "Gam");
    // Six edits were made: three insertions of ASCII text, the Cyrillic letter and two Backspaces.
    // The loose bound does not fix how many notifications an edit sends.
    EXPECT_GT(changes, 3);
    // Return ended the edit, so text typed afterwards must not reach the field.
    Frame({InputEvent::KeyUp(Key::Return), InputEvent::TextTyped("ignored")});
    EXPECT_EQ(field->GetText(), "Gam");

    // Escape restores the text from before the edit.
    Click({960.0f, 540.0f});
    Frame({InputEvent::TextTyped("zzz")});
    Frame({InputEvent::KeyDown(Key::Escape)});
    EXPECT_EQ(field->GetText(), "Gam");
    EXPECT_FALSE(field->IsFocused());
}

TEST_F(WidgetsTest, InputFieldShowsCaretAndSelectionBehindTheText) {
    GameObject* f = UiBuilder::CreateInputField(canvas, "SceneName", "", {0.5f, 0.5f}, {400.0f, 60.0f});
    auto* field = f->GetComponent<InputField>();
    Frame();
    field->ActivateInputField();
    field->InsertText("Camp");
    Frame();
    Frame();
    GameObject* caret = &f->GetTransform().Find("Caret")->GetGameObject();
    GameObject* selection = &f->GetTransform().Find("Selection")->GetGameObject();
    Transform* text = f->GetTransform().Find("Text");
    // Later siblings are drawn on top, so a higher index for the text keeps the highlight from
    // covering the letters.
    EXPECT_GT(text->GetSiblingIndex(), selection->GetTransform().GetSiblingIndex());
    EXPECT_FALSE(selection->IsActiveSelf());
    // With the caret after "Camp", its x marks the right end of the word, which the selection is
    // compared with below.
    float atEnd = caret->GetComponent<RectTransform>()->anchoredPosition.x;
    // The ends are given in reverse order, yet the highlight must still start at the left margin
    // and have a positive width.
    field->SetSelection(4, 0);
    Frame();
    EXPECT_TRUE(selection->IsActiveSelf());
    EXPECT_FALSE(caret->IsActiveSelf());
    auto* sel = selection->GetComponent<RectTransform>();
    // The selection spans the word: from the text's left margin (10 units) to the caret's old place.
    EXPECT_NEAR(sel->anchoredPosition.x, 10.0f, 0.5f);
    EXPECT_NEAR(sel->anchoredPosition.x + sel->sizeDelta.x, atEnd, 0.5f);
    // Guards against an almost empty highlight, which could pass the two checks above if the caret
    // had never moved from the margin.
    EXPECT_GT(sel->sizeDelta.x, 20.0f);
    field->DeactivateInputField();
    Frame();
    EXPECT_FALSE(selection->IsActiveSelf());
    EXPECT_FALSE(caret->IsActiveSelf());
}

TEST_F(WidgetsTest, InputFieldFiltersByContentTypeAndLimit) {
    GameObject* f = UiBuilder::CreateInputField(canvas, "Number", "", {0.5f, 0.5f}, {400.0f, 60.0f});
    auto* field = f->GetComponent<InputField>();
    field->contentType = InputContentType::IntegerNumber;
    field->characterLimit = 4;
    field->ActivateInputField();
    // The "a" is refused and takes no room, so "-", "1", "2" and "3" fill the four characters and
    // the rest is dropped.
    field->InsertText("-12a3-45");
    EXPECT_EQ(field->GetText(), "-123");
    field->contentType = InputContentType::Name;
    // Zero means no limit: the next text keeps 12 characters and the double paste reaches 24.
    field->characterLimit = 0;
    // SetText filters like typing does: the slash, the colon and the line break go, while the
    // digit, underscore and hyphen stay.
    field->SetText("My/Scene:\n1_a-b");
    EXPECT_EQ(field->GetText(), "MyScene1_a-b");
    // Select all, cut and paste back twice.
    field->HandleKey(Key::A, false, true);
    field->HandleKey(Key::X, false, true);
    EXPECT_EQ(field->GetText(), "");
    // The first paste must leave the caret after the inserted text and the clipboard intact, or
    // the second would not append the same name.
    field->HandleKey(Key::V, false, true);
    field->HandleKey(Key::V, false, true);
    EXPECT_EQ(field->GetText(), "MyScene1_a-bMyScene1_a-b");
    // A press elsewhere ends the edit.
    Frame();
    Click({50.0f, 50.0f});
    EXPECT_FALSE(field->IsFocused());
}

// What the field does not take is told to its listeners, one character at a time.
TEST_F(WidgetsTest, InputFieldReportsTheCharactersItRefuses) {
    GameObject* f = UiBuilder::CreateInputField(canvas, "Name", "", {0.5f, 0.5f}, {400.0f, 60.0f});
    auto* field = f->GetComponent<InputField>();
    std::vector<uint32_t> refused;
    field->AddRefusedListener([&](uint32_t c) { refused.push_back(c); });
    field->ActivateInputField();
    // The explicit length of 10 is needed because a string built from the bare literal would end
    // at the embedded zero byte.
    field->InsertText(std::string("My\0Bat\ttle", 10));
    EXPECT_EQ(field->GetText(), "MyBattle");
    // Refused characters arrive in input order, and the zero byte is reported too rather than
    // ending the text.
    EXPECT_EQ(refused, (std::vector<uint32_t>{0u, '\t'}));
    field->contentType = InputContentType::Name;
    // The slash is refused under the Name content type, so the report covers the type's own filter
    // as well as control characters.
    field->InsertText("/");
    EXPECT_EQ(refused.back(), uint32_t('/'));
    EXPECT_EQ(field->GetText(), "MyBattle");
}

TEST_F(WidgetsTest, ScrollListDragsAndStaysInRange) {
    GameObject* list = UiBuilder::CreateScrollList(canvas, "Saves", {0.5f, 0.5f}, {400.0f, 300.0f});
    auto* sr = list->GetComponent<ScrollRect>();
    RectTransform* content = sr->content.Get();
    // Ten rows of 100 units fill 1000 units; in a viewport 300 high that leaves a scroll range of
    // 700.
    content->sizeDelta = {0.0f, 1000.0f};
    std::vector<int> clicked;
    for (int i = 0; i < 10; ++i) {
        GameObject* row = UiBuilder::CreateButton(&content->GetGameObject(), "Save " + std::to_string(i), "Save",
                                                  {0.5f, 1.0f}, {380.0f, 100.0f}, {0.0f, -50.0f - 100.0f * i});
        row->GetComponent<Button>()->AddListener([&clicked, i] { clicked.push_back(i); });
    }
    Frame();
    // The viewport spans y 390..690; row 0 sits at the top.
    EXPECT_NEAR(sr->GetNormalizedPosition().y, 1.0f, 1e-4f);
    // Row 0 spans y 590 to 690, so this is its middle.
    Click({960.0f, 640.0f});
    ASSERT_EQ(clicked.size(), 1u);
    EXPECT_EQ(clicked[0], 0);

    // Dragging up by 250 pixels scrolls, and the pressed row is not clicked.
    Frame({InputEvent::PointerMove({960.0f, 450.0f}), InputEvent::PointerDown({960.0f, 450.0f})});
    Frame({InputEvent::PointerMove({960.0f, 600.0f})});
    Frame({InputEvent::PointerMove({960.0f, 700.0f})});
    Frame({InputEvent::PointerUp({960.0f, 700.0f})});
    EXPECT_EQ(clicked.size(), 1u);
    EXPECT_NEAR(content->anchoredPosition.y, 250.0f, 0.01f);
    // Rows scrolled out of the viewport are neither drawn nor hit.
    // Row 2 now spans y 640..740.
    Click({960.0f, 690.0f});
    EXPECT_EQ(clicked.back(), 2);
    // Row 0 (now y 840..940) is above the viewport: not hit where it would be.
    GameObject* row0 = scene.Find("Save 0");
    // Confirms that the row's rectangle does contain the point, so the empty raycast below comes
    // from clipping by the viewport and not from a miss.
    ASSERT_TRUE(Ui().FindNode(row0)->rect.Contains({960.0f, 900.0f}));
    EXPECT_EQ(Ui().Raycast({960.0f, 900.0f}).object, nullptr);

    // Far past the end: clamped so the last row sits at the bottom.
    sr->ScrollBy({0.0f, 5000.0f});
    Frame();
    EXPECT_NEAR(content->anchoredPosition.y, 700.0f, 0.01f);
    EXPECT_NEAR(sr->GetNormalizedPosition().y, 0.0f, 1e-4f);
    // The wheel scrolls back up.
    Frame({InputEvent::PointerMove({960.0f, 540.0f}), InputEvent::Wheel({0.0f, 2.0f})});
    EXPECT_NEAR(content->anchoredPosition.y, 700.0f - 2 * sr->scrollSensitivity, 0.01f);
    // A normalized y of 1 is the top and 0 the bottom, the reverse of the content's anchored y,
    // which runs from 0 to 700.
    sr->SetNormalizedPosition({0.0f, 1.0f});
    Frame();
    EXPECT_NEAR(content->anchoredPosition.y, 0.0f, 0.01f);
}

TEST_F(WidgetsTest, TouchControlsReadByNameAndReset) {
    GameObject* stick = UiBuilder::CreateImage(canvas, "Joystick", {0.0f, 0.0f}, {300.0f, 300.0f}, {250.0f, 250.0f});
    auto* joystick = stick->AddComponent<Joystick>();
    GameObject* knob = UiBuilder::CreateImage(stick, "Knob", {0.5f, 0.5f}, {80.0f, 80.0f});
    joystick->handle = knob->GetComponent<RectTransform>();
    GameObject* pad = UiBuilder::CreateImage(canvas, "Touchpad", {1.0f, 0.5f}, {800.0f, 1080.0f}, {-400.0f, 0.0f});
    pad->AddComponent<Touchpad>();
    // The button lies inside the touchpad's area, x 1120 to 1920 over the full height. It is
    // created after the pad and so sits above it, which lets it take the touch at (1820, 100).
    GameObject* fire = UiBuilder::CreateImage(canvas, "fireBtn", {1.0f, 0.0f}, {150.0f, 150.0f}, {-100.0f, 100.0f});
    fire->AddComponent<TouchButton>();
    Frame();

    // Left thumb on the stick, right thumb on the fire button, both at once.
    Frame({InputEvent::TouchDown(1, {250.0f, 250.0f}), InputEvent::TouchDown(2, {1820.0f, 100.0f})});
    EXPECT_TRUE(TouchControls::GetButton("fireBtn"));
    EXPECT_TRUE(TouchControls::GetButtonDown("fireBtn"));
    // The finger moves by (50, -50) from the stick's centre; a reading of 0.5 per 50 units means
    // full deflection at 100.
    Frame({InputEvent::TouchMove(1, {300.0f, 200.0f})});
    EXPECT_NEAR(TouchControls::GetAxis("Joystick").x, 0.5f, 1e-4f);
    EXPECT_NEAR(TouchControls::GetAxis("Joystick").y, -0.5f, 1e-4f);
    EXPECT_NEAR(joystick->handle->anchoredPosition.x, 50.0f, 1e-3f);  // the knob follows the finger
    EXPECT_TRUE(TouchControls::GetButton("fireBtn"));
    // The down state lasts for the frame of the press, while GetButton stays true as long as the
    // finger is held.
    EXPECT_FALSE(TouchControls::GetButtonDown("fireBtn"));
    Frame({InputEvent::TouchMove(1, {700.0f, 250.0f})});  // beyond the range: clamped
    EXPECT_FLOAT_EQ(TouchControls::GetAxis("Joystick").x, 1.0f);
    Frame({InputEvent::TouchUp(2, {1820.0f, 100.0f})});
    EXPECT_FALSE(TouchControls::GetButton("fireBtn"));

    // Resetting returns the stick to rest although the finger is still down.
    EXPECT_TRUE(TouchControls::Reset("Joystick"));
    // Checked with no frame in between: Reset itself clears the axis and recentres the knob.
    EXPECT_EQ(TouchControls::GetAxis("Joystick"), Vec2(0.0f));
    EXPECT_EQ(joystick->handle->anchoredPosition, Vec2(0.0f));
    Frame({InputEvent::TouchUp(1, {700.0f, 250.0f})});

    // The look pad reports this frame's movement only.
    Frame({InputEvent::TouchDown(5, {1400.0f, 500.0f})});
    Frame({InputEvent::TouchMove(5, {1430.0f, 480.0f})});
    // The move is (30, -20) and the pad reports a tenth of it, (3, -2).
    EXPECT_NEAR(TouchControls::GetAxis("Touchpad").x, 3.0f, 1e-4f);
    EXPECT_NEAR(TouchControls::GetAxis("Touchpad").y, -2.0f, 1e-4f);
    // A frame without movement reads zero even though the finger is still down.
    Frame();
    EXPECT_EQ(TouchControls::GetAxis("Touchpad"), Vec2(0.0f));
    Frame({InputEvent::TouchMove(5, {1440.0f, 480.0f})});
    // Measured from the last position, 1430, and not from where the touch began: 10 units give 1.
    EXPECT_NEAR(TouchControls::GetAxis("Touchpad").x, 1.0f, 1e-4f);
    TouchControls::ResetAll();
    EXPECT_EQ(TouchControls::GetAxis("Touchpad"), Vec2(0.0f));
    // Unknown names are harmless: the axis reads zero and Reset returns false.
    EXPECT_EQ(TouchControls::GetAxis("NoSuchControl"), Vec2(0.0f));
    EXPECT_FALSE(TouchControls::Reset("NoSuchControl"));
    Frame({InputEvent::TouchUp(5, {1440.0f, 480.0f})});
    // Disabled controls are not found.
    stick->SetActive(false);
    EXPECT_EQ(TouchControls::Find("Joystick"), nullptr);
}

}  // namespace
}  // namespace vx::test
