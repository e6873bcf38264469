/*
 * Builds the options box under a given parent and wires it to an OptionsMenu component on that
 * box. Each row pairs a caption and a value text with its controls, whose operations call the menu
 * by name; the menu in turn receives the value texts, the slider and the marks that show which
 * choice is active. Buttons are labelled with word keys, while the menu gets both the keys and the
 * words looked up at build time. A separate function provides the scene's graphics settings
 * objects and does not depend on the panel having been built.
 */
#include "content/ui/OptionsPanel.h"

#include "content/text/Words.h"

#include "engine/core/Scene.h"
#include "engine/render/Camera.h"
#include "engine/ui/Ui.h"
#include "game/frontend/OptionsMenu.h"
#include "game/frontend/ResolutionManager.h"
#include "game/frontend/Settings.h"
#include "game/frontend/UpdatePostProcessing.h"
#include "game/terrain/TerrainOptimizations.h"

#include <array>
#include <vector>

namespace content {
namespace {

// ---- looks ----------------------------------------------------------------------------------
constexpr const char* kBoldFont = "Noto Sans:bold";
const vx::Color kBox{0.12f, 0.10f, 0.08f, 0.97f};
const vx::Color kRowShade{1.0f, 1.0f, 1.0f, 0.04f};
const vx::Color kGold{0.96f, 0.78f, 0.28f, 1.0f};
const vx::Color kPale{0.93f, 0.89f, 0.80f, 1.0f};
const vx::Color kPlate{0.27f, 0.21f, 0.14f, 1.0f};
const vx::Color kChosenPlate{0.74f, 0.50f, 0.14f, 1.0f};
const vx::Color kOutline{0.06f, 0.05f, 0.03f, 0.9f};

// The box and its rows, canvas units (the canvas is authored for 1920 x 1080).
const vx::Vec2 kBoxSize{1320.0f, 880.0f};
// The heights have to add up to the box: title 150, four rows of 132 and three gaps of 14 make
// 720, which leaves 160 of the 880 units for the back button. A fifth row would run into it.
constexpr float kTitleHeight = 150.0f;
constexpr float kRowHeight = 132.0f;
constexpr float kRowGap = 14.0f;
constexpr float kLabelWidth = 430.0f;   // name and value column, from the box's left edge
// Measured from the box's edge, whereas a row starts 36 units further in. This is why positions
// inside a row use kSideMargin - 36, which is 24.
constexpr float kSideMargin = 60.0f;
constexpr float kChoiceHeight = 96.0f;
constexpr float kChoiceGap = 16.0f;

// Anything not empty is taken as a word key and localized, so literal text must not be passed
// here. An empty text gets only the localized font and waits for its content.
vx::Text* AddText(vx::GameObject* parent, const std::string& name, const std::string& text, int size, vx::Color color,
                  vx::TextAnchor alignment, vx::Vec2 anchor, vx::Vec2 boxSize, vx::Vec2 position) {
    vx::GameObject* o = vx::UiBuilder::CreateText(parent, name, text, size, anchor, boxSize, position);
    auto* t = o->GetComponent<vx::Text>();
    t->font = kBoldFont;
    t->color = color;
    t->alignment = alignment;
    t->wrap = false;
    t->raycastTarget = false;
    // A text given here is a word key; an empty one is written by the options menu.
    return text.empty() ? LocalizeFont(t) : Localize(t, text);
}

// The keys of the options menu's words, in the order of its _LocalizedWords.
const std::array<const char*, 10> kWordKeys = {"options.easy", "options.normal", "options.hard", "options.lowest",
                                               "options.low",  "options.medium", "options.high", "options.ultra",
                                               "options.off",  "options.on"};

// A choice button: a dark plate with a label, and under the label a gold plate that marks it
// as the chosen one (shown by the options menu). Returns the mark.
vx::GameObject* AddChoice(vx::GameObject* row, const std::string& name, const std::string& label, vx::Vec2 size,
                          float x, OptionsMenu* menu, const char* operation, vx::OpArg arg) {
    // Here x is the button's left edge in the row, but the position places the centre, so half the
    // width is added.
    vx::GameObject* b = vx::UiBuilder::CreateImage(row, name, {0.0f, 0.5f}, size, {x + size.x * 0.5f, 0.0f}, kPlate);
    auto* image = b->GetComponent<vx::UiImage>();
    image->cornerRadius = 16.0f;
    image->outlineWidth = 3.0f;
    image->outlineColor = kOutline;
    auto* button = b->AddComponent<vx::Button>();
    button->AddOperation(menu, operation, std::move(arg));

    // Stretched over the button and created before the label, so that the gold plate covers the
    // dark one and the label stays readable on top.
    vx::GameObject* mark = vx::UiBuilder::CreateStretched(b, "Chosen");
    auto* plate = mark->AddComponent<vx::UiImage>();
    plate->color = kChosenPlate;
    plate->cornerRadius = 16.0f;
    plate->outlineWidth = 4.0f;
    plate->outlineColor = kGold;
    // Otherwise the mark of the chosen button would lie over it and catch the tap.
    plate->raycastTarget = false;
    mark->SetActive(false);

    const int labelSize = size.x < 200.0f ? 32 : 38;  // "Medium" fits the narrow quality buttons
    AddText(b, "Text", label, labelSize, {1, 1, 1, 1}, vx::TextAnchor::MiddleCenter, {0.5f, 0.5f}, size, {0.0f, 0.0f});
    return mark;
}

// A row of the box: a faint band with the option's name above its current value on the left.
// Returns the row and its value text.
struct Row {
    // The band that the row's controls are added to as children.
    vx::GameObject* object;
    // Starts empty; the options menu writes the option's current setting into it.
    vx::Text* value;
};
// Rows are placed by index alone, counted from 0 at the top, so two rows with the same index would
// cover each other. The title argument is a word key.
Row AddRow(vx::GameObject* box, const std::string& name, const std::string& title, int index) {
    // The row hangs from the box's top edge, so y grows downwards as a negative number, and half a
    // row is taken off to reach the centre: row 0 lies at -216 and row 3 at -654.
    const float y = -kTitleHeight - index * (kRowHeight + kRowGap) - kRowHeight * 0.5f;
    vx::GameObject* row = vx::UiBuilder::CreateImage(box, name, {0.5f, 1.0f}, {kBoxSize.x - 2.0f * 36.0f, kRowHeight},
                                                     {0.0f, y}, kRowShade);
    auto* band = row->GetComponent<vx::UiImage>();
    band->cornerRadius = 18.0f;
    band->raycastTarget = false;
    // The caption starts 24 units into the row, so its centre is 24 + 215 = 239. It sits 28 above
    // the middle of the row and the value 22 below it, sharing the same column.
    AddText(row, "Title", title, 30, kGold, vx::TextAnchor::MiddleLeft, {0.0f, 0.5f}, {kLabelWidth, 40.0f},
            {kSideMargin - 36.0f + kLabelWidth * 0.5f, 28.0f});
    vx::Text* value = AddText(row, "Value", "", 50, kPale, vx::TextAnchor::MiddleLeft, {0.0f, 0.5f},
                              {kLabelWidth, 64.0f}, {kSideMargin - 36.0f + kLabelWidth * 0.5f, -22.0f});
    return {row, value};
}

// The left edge of the choice area and its width, in the row's frame.
constexpr float kChoicesLeft = kLabelWidth + kSideMargin - 36.0f;
// The row is 1320 - 72 = 1248 wide, the choices begin at 454, and 24 units stay free on the right,
// which leaves 770. The right end at 1224 is thus 60 units from the box's edge.
float ChoicesWidth() { return kBoxSize.x - 2.0f * 36.0f - kChoicesLeft - (kSideMargin - 36.0f); }

// `count` buttons side by side over the choice area, named name + i, calling operation(i).
std::vector<vx::ObjectRef> AddChoices(vx::GameObject* row, int count, const std::string& namePrefix,
                                      const std::string* labels, OptionsMenu* menu, const char* operation) {
    // The marks come back in button order, so marks[i] belongs to the button that passes i to the
    // operation. The caller must supply at least `count` labels, and `count` must not be zero, as
    // it divides the width.
    std::vector<vx::ObjectRef> marks;
    // The gaps are taken off before dividing: three buttons get (770 - 32) / 3 = 246 units each,
    // five get (770 - 64) / 5 = 141.2. The latter fall under 200 and so take the smaller label
    // size in AddChoice.
    const float width = (ChoicesWidth() - kChoiceGap * float(count - 1)) / float(count);
    for (int i = 0; i < count; ++i) {
        const float x = kChoicesLeft + float(i) * (width + kChoiceGap);
        marks.push_back(AddChoice(row, namePrefix + std::to_string(i), labels[i], {width, kChoiceHeight}, x, menu,
                                  operation, vx::OpArg::Int(i)));
    }
    return marks;
}

}  // namespace

// Gives the names under which AddChoices creates the buttons, for example "SetDifficultyButton2".
// The prefix is written out again in BuildOptionsPanel, so both places have to change together.
std::string DifficultyButtonName(int difficulty) { return "SetDifficultyButton" + std::to_string(difficulty); }
std::string QualityButtonName(int quality) { return "SetQualityButton" + std::to_string(quality); }

OptionsMenu* BuildOptionsPanel(vx::GameObject* parent, const OptionsPanelDef& def) {
    vx::GameObject* box = vx::UiBuilder::CreateImage(parent, kOptionsBox, def.anchor, kBoxSize, def.position, kBox);
    auto* boxImage = box->GetComponent<vx::UiImage>();
    boxImage->cornerRadius = 30.0f;
    boxImage->outlineWidth = 5.0f;
    boxImage->outlineColor = kGold;
    // The menu is added before the rows because each control needs it as the target of its
    // operation.
    auto* menu = box->AddComponent<OptionsMenu>();
    AddText(box, "Title", "common.options", 84, kGold, vx::TextAnchor::MiddleCenter, {0.5f, 1.0f}, {kBoxSize.x, 120.0f},
            {0.0f, -80.0f});

    // The buttons carry the words' keys; the menu writes the values in the current language.
    std::array<std::string, 10> words;
    // The same index is used three times, so the order of kWordKeys decides everything below: 0 to
    // 2 are the difficulties, 3 to 7 the qualities, 8 is off and 9 is on. `words` holds keys, not
    // translations, since AddText localizes the labels itself.
    for (size_t i = 0; i < words.size(); ++i) {
        words[i] = kWordKeys[i];
        menu->_LocalizedWordKeys[i] = kWordKeys[i];
        menu->_LocalizedWords[i] = WordTable::Word(kWordKeys[i]);
    }

    Row difficulty = AddRow(box, "DifficultyRow", "options.difficulty", 0);
    menu->_DifficultyText = difficulty.value;
    // Passes a pointer to the first difficulty key, and AddChoices reads three from there.
    // Inserting a key in front would shift the labels of this row and of the ones after it.
    menu->_DifficultyMarks = AddChoices(difficulty.object, 3, "SetDifficultyButton", &words[0], menu, "SetDifficulty");

    Row graphics = AddRow(box, "GraphicsRow", "options.graphics", 1);
    menu->_GraphicsText = graphics.value;
    // Reads words[3] to words[7], lowest to ultra, so button 0 sets quality 0 and carries the
    // label "lowest".
    menu->_QualityMarks = AddChoices(graphics.object, 5, "SetQualityButton", &words[3], menu, "SetQuality");

    Row sound = AddRow(box, "SoundRow", "options.sound", 2);
    menu->_VolumeText = sound.value;
    {
        // Two buttons with one gap between them, (770 - 16) / 2 = 377 units each. They are built
        // one by one because each has an operation of its own without an argument.
        const float width = (ChoicesWidth() - kChoiceGap) * 0.5f;
        // Marks by value: 0 off, 1 on; the buttons read on, off.
        vx::GameObject* on = AddChoice(sound.object, kSoundOnButton, words[9], {width, kChoiceHeight}, kChoicesLeft, menu,
                                       "SoundOn", {});
        vx::GameObject* off = AddChoice(sound.object, kSoundOffButton, words[8], {width, kChoiceHeight},
                                        kChoicesLeft + width + kChoiceGap, menu, "SoundOff", {});
        menu->_SoundMarks = {off, on};
    }

    Row look = AddRow(box, "SensitivityRow", "options.look", 3);
    menu->_SensitivityText = look.value;
    {
        // The slider fills the whole choice area. It is placed by its centre, 454 + 385 = 839, so
        // that its left edge lines up with the buttons of the rows above.
        const vx::Vec2 size{ChoicesWidth(), 64.0f};
        vx::GameObject* s = vx::UiBuilder::CreateSlider(look.object, kSensitivitySlider, {0.0f, 0.5f}, size,
                                                        {kChoicesLeft + size.x * 0.5f, 0.0f});
        auto* slider = s->GetComponent<vx::Slider>();
        // The range comes from the menu's own constants, so the slider and the code that reads it
        // share the same limits. No starting value is set here.
        slider->minValue = OptionsMenu::kSensitivityMin;
        slider->maxValue = OptionsMenu::kSensitivityMax;
        slider->AddOperation(menu, "ChangeSensitivity");
        // The parts are looked up by the paths CreateSlider gives them. A part that is not found
        // keeps its default look, and the slider itself is still wired up.
        if (vx::Transform* bg = s->GetTransform().Find("Background"))
            if (auto* image = bg->GetGameObject().GetComponent<vx::UiImage>()) image->color = {0.30f, 0.25f, 0.19f, 1.0f};
        if (vx::Transform* fill = s->GetTransform().Find("Fill Area/Fill"))
            if (auto* image = fill->GetGameObject().GetComponent<vx::UiImage>()) image->color = kChosenPlate;
        if (vx::Transform* handle = s->GetTransform().Find("Handle Slide Area/Handle"))
            if (auto* image = handle->GetGameObject().GetComponent<vx::UiImage>()) {
                image->color = kPale;
                image->outlineWidth = 4.0f;
                image->outlineColor = kGold;
            }
        menu->_SensitivitySlider = slider;
    }

    // An empty operation means the host wants no back button; the space at the foot of the box
    // then stays free.
    if (!def.backOperation.empty()) {
        // Hangs from the box's bottom edge: centred at 90 with a height of 110 it covers 35 to
        // 145, which fits into the 160 units left under the rows. The name comes from the
        // operation, so "GoToMainMenu" gives "GoToMainMenuButton".
        vx::GameObject* back = vx::UiBuilder::CreateImage(box, def.backOperation + "Button", {0.5f, 0.0f}, {380.0f, 110.0f},
                                                          {0.0f, 90.0f}, {0.35f, 0.27f, 0.14f, 1.0f});
        auto* image = back->GetComponent<vx::UiImage>();
        image->cornerRadius = 18.0f;
        image->outlineWidth = 4.0f;
        image->outlineColor = kOutline;
        auto* button = back->AddComponent<vx::Button>();
        // An operation without a target still gives a visible button with the right name, but
        // nothing is called when it is pressed.
        if (def.backTarget != nullptr) button->AddOperation(def.backTarget, def.backOperation);
        AddText(back, "Text", "common.back", 46, {1, 1, 1, 1}, vx::TextAnchor::MiddleCenter, {0.5f, 0.5f}, {380.0f, 110.0f},
                {0.0f, 0.0f});
    }
    return menu;
}

// Can be called again for the same scene: neither the settings object nor the camera's updater is
// added twice. A null camera just skips the updater.
Settings* AddGraphicsSettings(vx::Scene& scene, vx::Camera* camera, bool menu) {
    // Done before the early return below, so that a camera passed later still gets its updater in
    // a scene that already has its settings.
    if (camera != nullptr && camera->GetGameObject().GetComponent<UpdatePostProcessing>() == nullptr)
        camera->GetGameObject().AddComponent<UpdatePostProcessing>()->_Camera = camera;
    // The existing object is returned as it stands, so `menu` has no effect on it; the first call
    // decides that flag.
    if (Settings* existing = scene.FindObjectOfType<Settings>(true)) return existing;
    vx::GameObject* o = scene.CreateObject("GraphicsSettings");
    auto* settings = o->AddComponent<Settings>();
    // The helpers sit on the same object as the settings and are linked by hand, so they share its
    // lifetime.
    settings->_ResolutionManager = o->AddComponent<ResolutionManager>();
    auto* grass = o->AddComponent<TerrainOptimizations>();
    grass->_IsMenu = menu;
    settings->_TerrainOptimizations = grass;
    return settings;
}

}  // namespace content
