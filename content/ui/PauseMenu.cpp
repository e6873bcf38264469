/*
 * Builds the pause interface of a battle scene and wires its buttons to named operations on the
 * PauseController or the BattleScreen. AddPauseMenus makes the controller first, because the
 * button, the speed row and the menus need it as a target. It then fills two canvases, one for the
 * pause button and the speeds, one for the full-screen panels. Everything except the canvases
 * starts inactive. The results go back in PauseObjects and also into the controller's own fields.
 */
#include "content/ui/PauseMenu.h"

#include "content/text/Words.h"
#include "content/ui/BattleCanvas.h"
#include "content/ui/OptionsPanel.h"
#include "engine/core/Scene.h"
#include "engine/ui/Ui.h"
#include "game/battle/BattleScreen.h"
#include "game/core/GameController.h"
#include "game/frontend/PauseController.h"

#include <iterator>
#include <string>
#include <vector>

namespace content {
namespace {

constexpr const char* kBoldFont = "Noto Sans:bold";
const vx::Color kDim{0.0f, 0.0f, 0.0f, 0.6f};
const vx::Color kBox{0.12f, 0.10f, 0.08f, 0.97f};
const vx::Color kGold{0.96f, 0.78f, 0.28f, 1.0f};
const vx::Color kPlate{0.35f, 0.27f, 0.14f, 1.0f};
const vx::Color kContinuePlate{0.62f, 0.42f, 0.12f, 1.0f};

// Canvas order: over the battle's screens and the notification line, under the screen fade.
constexpr int kPauseButtonOrder = 15;
// Higher than kPauseButtonOrder, so the dimming of an open panel also covers the pause button and
// the speed row.
constexpr int kPauseOrder = 40;

// The pause menu's column of buttons.
const vx::Vec2 kMenuButtonSize{560.0f, 116.0f};
// Measured from one button to the next: 140 less the height of 116 leaves a gap of 24 units.
constexpr float kMenuButtonStep = 140.0f;

// `text` is a word key such as "pause.title", not the words to show. The label ignores raycasts,
// so it can't catch a click meant for something behind it. The component is returned for callers
// that want to restyle it.
vx::Text* AddText(vx::GameObject* parent, const std::string& name, const std::string& text, int size, vx::Color color,
                  vx::Vec2 anchor, vx::Vec2 box, vx::Vec2 position) {
    vx::GameObject* o = vx::UiBuilder::CreateText(parent, name, text, size, anchor, box, position);
    auto* t = o->GetComponent<vx::Text>();
    t->font = kBoldFont;
    t->color = color;
    t->alignment = vx::TextAnchor::MiddleCenter;
    t->wrap = false;
    t->raycastTarget = false;
    return Localize(t, text);
}

// The box sits in the middle of its panel. Titles and buttons are made its children, so their
// anchors refer to the box and not to the screen.
vx::GameObject* AddBox(vx::GameObject* panel, vx::Vec2 size) {
    vx::GameObject* box = vx::UiBuilder::CreateImage(panel, "Box", {0.5f, 0.5f}, size, {0.0f, 0.0f}, kBox);
    auto* image = box->GetComponent<vx::UiImage>();
    image->cornerRadius = 30.0f;
    image->outlineWidth = 5.0f;
    image->outlineColor = kGold;
    return box;
}

// A full-screen dimmed panel that blocks the battlefield, inactive until shown.
vx::GameObject* AddPanel(vx::GameObject* canvas, const char* name) {
    vx::GameObject* panel = vx::UiBuilder::CreatePanel(canvas, name, kDim);
    panel->SetActive(false);
    return panel;
}

// The pause button in the top left corner (the frame-time readout has the top right): a dark
// square with the two bars of a pause sign.
vx::GameObject* AddPauseButton(vx::Scene& scene, PauseController* pause) {
    vx::GameObject* canvas = vx::UiBuilder::CreateCanvas(scene, "PauseButtonCanvas", kPauseButtonOrder);
    // Anchored to the top left corner. With the position taken as the centre, 96 less half of 124
    // leaves a margin of 34 units to both edges.
    vx::GameObject* b =
        vx::UiBuilder::CreateImage(canvas, kPauseButton, {0.0f, 1.0f}, {124.0f, 124.0f}, {96.0f, -96.0f}, {0, 0, 0, 0.5f});
    auto* image = b->GetComponent<vx::UiImage>();
    image->cornerRadius = 26.0f;
    image->outlineWidth = 4.0f;
    image->outlineColor = {0.96f, 0.78f, 0.28f, 0.85f};
    // Operations are given by name, so the compiler won't notice if one is renamed in its target
    // class.
    b->AddComponent<vx::Button>()->AddOperation(pause, "PauseGame");
    // The bars are 22 wide and centred at -18 and 18, which leaves 14 units between them. They
    // ignore raycasts, so a press on a bar still reaches the button.
    for (float x : {-18.0f, 18.0f}) {
        vx::GameObject* bar = vx::UiBuilder::CreateImage(b, "Bar", {0.5f, 0.5f}, {22.0f, 62.0f}, {x, 0.0f}, {1, 1, 1, 0.95f});
        bar->GetComponent<vx::UiImage>()->cornerRadius = 5.0f;
        bar->GetComponent<vx::UiImage>()->raycastTarget = false;
    }
    b->SetActive(false);  // shown with the battle screens (PauseController)

    // The game speeds in a row to the right of the pause button.
    vx::GameObject* bar = vx::UiBuilder::CreateElement(canvas, "TimeScaleBar", {0.0f, 1.0f}, {620.0f, 80.0f}, {500.0f, -96.0f});
    // Paired by index with kTimeScales. The loop is bounded by that array, so both must keep the
    // same length and order.
    const char* labels[] = {"0.25x", "0.5x", "1x", "2x", "4x"};
    for (size_t i = 0; i < std::size(PauseController::kTimeScales); ++i) {
        const float scale = PauseController::kTimeScales[i];
        // Centres lie at 56 + 124 * i: 56 for the first and 552 for the fifth. At a width of 112
        // that leaves gaps of 12, and the row ends at 608 of the bar's 620.
        vx::GameObject* speed = vx::UiBuilder::CreateButton(bar, PauseController::TimeScaleButtonName(scale), labels[i],
                                                            {0.0f, 0.5f}, {112.0f, 76.0f}, {56.0f + 124.0f * float(i), 0.0f});
        // The speed of exactly 1 gets the brighter plate; float holds 1.0 exactly, so the
        // comparison is reliable.
        StyleBattleButton(speed, scale == 1.0f ? kContinuePlate : kPlate, 34);
        // The buttons share one operation and differ only in the argument they send.
        speed->GetComponent<vx::Button>()->AddOperation(pause, "TimeScale", vx::OpArg::Float(scale));
    }
    bar->SetActive(false);
    // PauseObjects has no field for the speed row, so the controller receives it here and not at
    // the end of AddPauseMenus.
    pause->_TimeScaleBar = bar;
    return b;
}

// One menu button as data: `name` is the object's name, `label` a word key, and `operation` is run
// on `target` at a click.
struct ButtonDef {
    const char* name;
    const char* label;
    vx::Behaviour* target;
    const char* operation;
    vx::Color plate;
};

// The label is first created with the bare key, then LocalizeChild is given the same key. A null
// `target` yields a button with no operation.
vx::GameObject* AddButton(vx::GameObject* parent, const ButtonDef& def, vx::Vec2 anchor, vx::Vec2 size, vx::Vec2 at,
                          int labelSize) {
    vx::GameObject* b = vx::UiBuilder::CreateButton(parent, def.name, def.label, anchor, size, at);
    StyleBattleButton(b, def.plate, labelSize);
    LocalizeChild(b, def.label);
    if (def.target != nullptr) b->GetComponent<vx::Button>()->AddOperation(def.target, def.operation);
    return b;
}

// A question: a title, a line below it, and two answers side by side.
void AddQuestion(vx::GameObject* panel, const char* title, const char* line, const ButtonDef& yes, const ButtonDef& no) {
    vx::GameObject* box = AddBox(panel, {1040.0f, 540.0f});
    AddText(box, "Title", title, 80, kGold, {0.5f, 1.0f}, {1000.0f, 120.0f}, {0.0f, -110.0f});
    vx::Text* text = AddText(box, "Line", line, 40, {0.93f, 0.89f, 0.80f, 1.0f}, {0.5f, 1.0f}, {960.0f, 70.0f},
                             {0.0f, -215.0f});
    text->font = "Noto Sans";
    // AddText has already localized this line in bold; the call is repeated now that the font has
    // changed.
    Localize(text, line);
    // The answers are 400 wide and centred at -220 and 220, which leaves 40 units between them and
    // 100 to either side of the box.
    AddButton(box, yes, {0.5f, 0.0f}, {400.0f, 120.0f}, {-220.0f, 120.0f}, 46);
    AddButton(box, no, {0.5f, 0.0f}, {400.0f, 120.0f}, {220.0f, 120.0f}, 46);
}

}  // namespace

// `levelAskMenu` is made by the caller and only passed on to the controller. With a null `screen`
// the confirming answers would have no operation, since AddButton skips a null target.
PauseObjects AddPauseMenus(vx::Scene& scene, GameController& hub, BattleScreen* screen, vx::GameObject* levelAskMenu) {
    PauseObjects out;
    out.controller = scene.CreateObject("PauseController")->AddComponent<PauseController>();
    PauseController* pause = out.controller;
    hub._PauseController = pause;
    out.pauseButton = AddPauseButton(scene, pause);

    vx::GameObject* canvas = vx::UiBuilder::CreateCanvas(scene, "PauseCanvas", kPauseOrder);

    // The pause menu: a column of four buttons under the title.
    out.pauseMenu = AddPanel(canvas, kPauseMenu);
    {
        vx::GameObject* box = AddBox(out.pauseMenu, {760.0f, 820.0f});
        AddText(box, "Title", "pause.title", 96, kGold, {0.5f, 1.0f}, {720.0f, 130.0f}, {0.0f, -105.0f});
        const ButtonDef buttons[] = {
            {kContinueGameButton, "pause.continue", pause, "ContinueGame", kContinuePlate},
            {kGoToOptionsMenuButton, "common.options", pause, "GoToOptionsMenu", kPlate},
            {kGoToRestartAskMenuButton, "common.restart", pause, "GoToRestartAskMenu", kPlate},
            {kGoToQuitAskMenuButton, "common.menu", pause, "GoToQuitAskMenu", kPlate},
        };
        // The centres fall at -250, -390, -530 and -670. The last button ends 728 below the top of
        // the box, so a fifth would not fit in its 820.
        float y = -250.0f;
        for (const ButtonDef& def : buttons) {
            AddButton(box, def, {0.5f, 1.0f}, kMenuButtonSize, {0.0f, y}, 50);
            y -= kMenuButtonStep;
        }
    }

    // The options: the shared panel, with a way back to the pause menu.
    out.optionsMenu = AddPanel(canvas, kOptionsMenu);
    BuildOptionsPanel(out.optionsMenu, {pause, "GoToMainPauseMenu"});

    // The two questions.
    out.restartAskMenu = AddPanel(canvas, kRestartAskMenu);
    // The confirming answer runs on `screen`, the other on the controller. Both questions use the
    // same name for their back button, so a search for it has to start from the right panel.
    AddQuestion(out.restartAskMenu, "pause.restart_title", "pause.restart_line",
                {kRestartLevelButton, "common.restart", screen, "RestartLevel", {0.72f, 0.16f, 0.12f, 1.0f}},
                {kGoToMainPauseMenuButton, "common.back", pause, "GoToMainPauseMenu", kPlate});
    out.quitAskMenu = AddPanel(canvas, kQuitAskMenu);
    AddQuestion(out.quitAskMenu, "pause.quit_title", "pause.quit_line",
                {kBackToMenuButton, "common.menu", screen, "BackToMenu", {0.72f, 0.16f, 0.12f, 1.0f}},
                {kGoToMainPauseMenuButton, "common.back", pause, "GoToMainPauseMenu", kPlate});

    pause->_PauseMenu = out.pauseMenu;
    pause->_OptionsMenu = out.optionsMenu;
    pause->_RestartAskMenu = out.restartAskMenu;
    pause->_QuitAskMenu = out.quitAskMenu;
    pause->_LevelAskMenu = levelAskMenu;
    pause->_PauseButton = out.pauseButton;
    return out;
}

}  // namespace content
