/*
 * Builds a battle's on-screen controls in code and hands them to the game objects that show, fill
 * or react to them. AddBattleScreen is the entry: it takes the mode manager, the order object and
 * the win/loss checker through the hub, builds the canvases with the smaller builders, then stores
 * the results in those objects' fields and in the returned struct. The hub's references have to be
 * set before the call, because they are read just once. Buttons are bound to methods by name, and
 * words are given as keys for the Localize helpers. Banners, question menus and the report start
 * inactive.
 */
#include "content/ui/BattleCanvas.h"

#include "content/sounds/SoundTemplates.h"
#include "content/text/Words.h"
#include "content/ui/OptionsPanel.h"
#include "content/ui/FpsCanvas.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Scene.h"
#include "engine/render/Camera.h"
#include "engine/ui/Ui.h"

#include <algorithm>
#include "game/audio/TinyScreenCapture.h"
#include "game/battle/BattleCommands.h"
#include "game/battle/BattleReportPanel.h"
#include "game/battle/BattleScreen.h"
#include "game/battle/FactionController.h"
#include "game/battle/ModeManager.h"
#include "game/battle/WinLossChecker.h"
#include "game/core/AudioManager.h"
#include "game/core/GameController.h"

namespace content {
namespace {

// ---- looks ----------------------------------------------------------------------------------
constexpr const char* kBoldFont = "Noto Sans:bold";
const vx::Color kLabelColor{1.0f, 1.0f, 1.0f, 1.0f};
const vx::Color kOutlineColor{0.08f, 0.06f, 0.04f, 0.9f};
const vx::Color kGold{0.96f, 0.78f, 0.28f, 1.0f};
const vx::Color kBlood{0.92f, 0.22f, 0.16f, 1.0f};

// Canvas drawing order: battlefield controls, then the notification, then the battle's end.
constexpr int kStrategyOrder = 10;
constexpr int kNotificationOrder = 20;
constexpr int kBattleEndOrder = 30;

// The order bar: three buttons along the bottom edge, canvas units.
const vx::Vec2 kOrderButtonSize{320.0f, 120.0f};
// With buttons 320 wide, a step of 345 leaves a gap of 25 units between neighbours.
constexpr float kOrderButtonStep = 345.0f;
// The bar is 160 units tall, so a centre at 110 keeps its lower edge 30 units off the screen's
// bottom.
constexpr float kOrderBarLift = 110.0f;  // bar centre above the bottom edge
constexpr int kOrderLabelSize = 50;

// The operation is a method name held as a string, so the compiler can't check it: renaming the
// method in BattleCommands means changing it here too.
struct OrderButtonDef {
    const char* name;
    const char* label;
    const char* operation;  // of BattleCommands
    vx::Color color;
};
// Listed from left to right. BuildStrategyCanvas sizes and centres the bar for exactly three
// entries, so a fourth needs its width and starting x changed as well.
const OrderButtonDef kOrderButtons[] = {
    {kAttackButton, "order.attack", "SetCommandOffensiveUserEvent", {0.72f, 0.16f, 0.12f, 1.0f}},
    {kHoldButton, "order.hold", "SetCommandHoldPosition", {0.62f, 0.48f, 0.12f, 1.0f}},
    {kFallBackButton, "order.fall_back", "SetCommandDefensiveUserEvent", {0.18f, 0.32f, 0.55f, 1.0f}},
};

// The text fills its parent except for the offsets: offsetMin moves the lower left corner,
// offsetMax the upper right, so insets at the top and right are negative. It ignores the pointer,
// so that a press on the words reaches the plate beneath.
vx::Text* AddText(vx::GameObject* parent, const std::string& name, const std::string& text, int size, vx::Color color,
                  vx::Vec2 offsetMin = {0.0f, 0.0f}, vx::Vec2 offsetMax = {0.0f, 0.0f}) {
    vx::GameObject* o = vx::UiBuilder::CreateStretched(parent, name);
    o->GetComponent<vx::RectTransform>()->SetStretch(offsetMin, offsetMax);
    auto* t = o->AddComponent<vx::Text>();
    t->text = text;
    t->font = kBoldFont;
    t->fontSize = size;
    t->color = color;
    t->alignment = vx::TextAnchor::MiddleCenter;
    t->raycastTarget = false;
    return t;
}

// The battle report: over the upper part of the question menu, leaving its buttons (on the
// menu box's lower edge) free. Canvas units, from the panel's edges.
const vx::Vec2 kReportSize{1800.0f, 590.0f};
// The panel spans from 60 units below the screen's centre to 530 above it. The menu's buttons
// reach from 190 to 70 below the centre, so 10 units stay free between them; changing either
// layout can make the report cover the buttons.
constexpr float kReportLift = 235.0f;  // panel centre above the screen's centre
const vx::Color kAllyLine{0.35f, 0.62f, 1.0f, 1.0f};
const vx::Color kEnemyLine{0.95f, 0.33f, 0.25f, 1.0f};

// Takes four positive insets from the panel's edges and flips the signs of right and top for
// AddText. In the 1800 x 590 report, left 40 with right 1230 gives a column 530 wide, and bottom
// 440 with top 90 gives a row 60 tall.
vx::Text* AddBlock(vx::GameObject* parent, const std::string& name, int size, vx::Color color, float left, float bottom,
                   float right, float top, vx::TextAnchor alignment) {
    vx::Text* t = AddText(parent, name, "", size, color, {left, bottom}, {-right, -top});
    t->alignment = alignment;
    return t;
}

// Headings have fixed word keys and go through Localize. The blocks whose content depends on the
// battle start empty, get just a localized font, and are stored in the BattleReportPanel for
// filling.
vx::GameObject* BuildBattleReport(vx::GameObject* parent) {
    vx::GameObject* panel =
        vx::UiBuilder::CreateImage(parent, kBattleReportPanel, {0.5f, 0.5f}, kReportSize, {0.0f, kReportLift},
                                   {0.1f, 0.08f, 0.06f, 1.0f});
    auto* image = panel->GetComponent<vx::UiImage>();
    image->cornerRadius = 28.0f;
    image->outlineWidth = 5.0f;
    image->outlineColor = kGold;
    auto* report = panel->AddComponent<BattleReportPanel>();
    using A = vx::TextAnchor;
    Localize(AddBlock(panel, "Title", 64, kGold, 30.0f, 500.0f, 30.0f, 8.0f, A::MiddleCenter), "report.title");
    // Two columns of the fallen, then the chart.
    Localize(AddBlock(panel, "AllyHeader", 40, kAllyLine, 40.0f, 440.0f, 1230.0f, 90.0f, A::MiddleLeft), "report.allies");
    // The enemy column runs from 600 to 1130, beside the allies' 40 to 570 and short of the chart
    // heading at 1160.
    Localize(AddBlock(panel, "EnemyHeader", 40, kEnemyLine, 600.0f, 440.0f, 670.0f, 90.0f, A::MiddleLeft), "report.enemies");
    // The lists occupy heights 90 to 430, starting 10 units under their headers. Upper-left
    // alignment makes them grow downwards, and the same insets in both columns keep their rows
    // level.
    report->_AllyLines = LocalizeFont(AddBlock(panel, "AllyLines", 32, kLabelColor, 40.0f, 90.0f, 1230.0f, 160.0f, A::UpperLeft));
    report->_EnemyLines = LocalizeFont(AddBlock(panel, "EnemyLines", 32, kLabelColor, 600.0f, 90.0f, 670.0f, 160.0f, A::UpperLeft));
    Localize(AddBlock(panel, "ChartHeader", 40, kLabelColor, 1160.0f, 440.0f, 30.0f, 90.0f, A::MiddleCenter), "report.strength");
    vx::GameObject* plot = vx::UiBuilder::CreateStretched(panel, "StrengthChartArea");
    plot->GetComponent<vx::RectTransform>()->SetStretch({1200.0f, 100.0f}, {-50.0f, -165.0f});
    auto* back = plot->AddComponent<vx::UiImage>();
    back->color = {0.0f, 0.0f, 0.0f, 0.45f};
    back->raycastTarget = false;
    vx::GameObject* chartObject = vx::UiBuilder::CreateStretched(plot, "StrengthChart");
    chartObject->GetComponent<vx::RectTransform>()->SetStretch({8.0f, 8.0f}, {-8.0f, -8.0f});
    auto* chart = chartObject->AddComponent<vx::UiLineChart>();
    chart->raycastTarget = false;
    chart->lineWidth = 5.0f;
    // Series 0 belongs to the allies and series 1 to the enemies, in the colours of the column
    // headers. Code that fills in the points has to keep this order or the lines swap sides.
    chart->series = {{{}, kAllyLine}, {{}, kEnemyLine}};
    report->_Chart = chart;
    // Starts 15 units right of and 7 below the plot's upper left corner, and is created after the
    // plot so that it lies over the chart.
    report->_ChartScale = AddBlock(panel, "ChartScale", 26, kLabelColor, 1215.0f, 380.0f, 60.0f, 172.0f, A::UpperLeft);
    // Duration and kills share the strip from 20 to 80 units above the lower edge: this one ends
    // at 870, the kills begin at 900 and are aligned to the right.
    report->_Duration = LocalizeFont(AddBlock(panel, "Duration", 36, kLabelColor, 40.0f, 20.0f, 930.0f, 510.0f, A::MiddleLeft));
    report->_Kills = LocalizeFont(AddBlock(panel, "FirstPersonKills", 36, kLabelColor, 900.0f, 20.0f, 40.0f, 510.0f, A::MiddleRight));
    panel->SetActive(false);
    return panel;
}

}  // namespace

// Each part is optional: a button without an image or without a "Text" child keeps its look there
// and the rest is still styled. The first-person screen uses this for its leave button too.
void StyleBattleButton(vx::GameObject* button, vx::Color plate, int labelSize) {
    if (auto* image = button->GetComponent<vx::UiImage>()) {
        image->color = plate;
        image->cornerRadius = 18.0f;
        image->outlineWidth = 4.0f;
        image->outlineColor = kOutlineColor;
    }
    if (vx::Transform* t = button->GetTransform().Find("Text"))
        if (auto* label = t->GetGameObject().GetComponent<vx::Text>()) {
            label->font = kBoldFont;
            label->fontSize = labelSize;
            label->color = kLabelColor;
            label->raycastTarget = false;
        }
}

vx::GameObject* BuildStrategyCanvas(vx::Scene& scene, BattleCommands* orders) {
    vx::GameObject* canvas = vx::UiBuilder::CreateCanvas(scene, kStrategyCanvas, kStrategyOrder);
    // Two steps, one button and 40 units of margin: 690 + 320 + 40 = 1050, which leaves 20 units
    // at either end.
    const float barWidth = kOrderButtonStep * 2.0f + kOrderButtonSize.x + 40.0f;
    vx::GameObject* bar = vx::UiBuilder::CreateImage(canvas, "OrderBar", {0.5f, 0.0f},
                                                     {barWidth, kOrderButtonSize.y + 40.0f}, {0.0f, kOrderBarLift},
                                                     {0.0f, 0.0f, 0.0f, 0.35f});
    bar->GetComponent<vx::UiImage>()->cornerRadius = 26.0f;
    // Positions are measured from the bar's centre, so the three buttons land at -345, 0 and 345.
    float x = -kOrderButtonStep;
    for (const OrderButtonDef& def : kOrderButtons) {
        vx::GameObject* b = vx::UiBuilder::CreateButton(bar, def.name, def.label, {0.5f, 0.5f}, kOrderButtonSize, {x, 0.0f});
        StyleBattleButton(b, def.color, kOrderLabelSize);
        LocalizeChild(b, def.label);
        if (orders != nullptr) b->GetComponent<vx::Button>()->AddOperation(orders, def.operation);
        x += kOrderButtonStep;
    }
    return canvas;
}

vx::GameObject* BuildBanner(vx::GameObject* parent, const std::string& name, const std::string& title,
                            const std::string& subtitle, vx::Color titleColor) {
    vx::GameObject* banner = vx::UiBuilder::CreateImage(parent, name, {0.5f, 0.5f}, {0.0f, 280.0f}, {0.0f, 90.0f},
                                                        {0.0f, 0.0f, 0.0f, 0.55f});
    // The image is made with width 0 and then anchored to both side edges, so its width follows
    // the parent on any screen shape while the height stays 280.
    auto* rt = banner->GetComponent<vx::RectTransform>();
    rt->anchorMin = {0.0f, 0.5f};
    rt->anchorMax = {1.0f, 0.5f};
    banner->GetComponent<vx::UiImage>()->raycastTarget = false;
    // The title takes the upper 210 of the banner's 280 units, the subtitle the lowest 80.
    Localize(AddText(banner, "Title", title, 150, titleColor, {0.0f, 70.0f}, {0.0f, 0.0f}), title);
    Localize(AddText(banner, "Subtitle", subtitle, 48, kLabelColor, {0.0f, 0.0f}, {0.0f, -200.0f}), subtitle);
    banner->SetActive(false);
    return banner;
}

vx::GameObject* BuildQuestionMenu(vx::GameObject* parent, const std::string& name, const std::string& title,
                                  vx::Color titleColor, const std::vector<MenuButtonDef>& buttons,
                                  vx::Behaviour* target) {
    vx::GameObject* menu = vx::UiBuilder::CreatePanel(parent, name, {0.0f, 0.0f, 0.0f, 0.55f});
    const float step = 330.0f;
    // Three buttons need 3 * 330 + 120 = 1110 units. Two would need 780, so the minimum of 900
    // applies and leaves room for the title.
    const float boxWidth = std::max(900.0f, step * float(buttons.size()) + 120.0f);
    vx::GameObject* box = vx::UiBuilder::CreateImage(menu, "Box", {0.5f, 0.5f}, {boxWidth, 520.0f}, {0.0f, 0.0f},
                                                     {0.12f, 0.1f, 0.08f, 1.0f});
    auto* boxImage = box->GetComponent<vx::UiImage>();
    boxImage->cornerRadius = 28.0f;
    boxImage->outlineWidth = 5.0f;
    boxImage->outlineColor = kGold;
    Localize(AddText(box, "Title", title, 110, titleColor, {0.0f, 300.0f}, {0.0f, -30.0f}), title);
    // Centres the row for any number of buttons: three start at -330, two at -165 and end at 165.
    // At 300 wide they stand 30 units apart.
    float x = -step * 0.5f * float(buttons.size() - 1);
    for (const MenuButtonDef& def : buttons) {
        vx::GameObject* b =
            vx::UiBuilder::CreateButton(box, def.name, def.label, {0.5f, 0.0f}, {300.0f, 120.0f}, {x, 130.0f});
        StyleBattleButton(b, {0.35f, 0.27f, 0.14f, 1.0f}, 46);
        LocalizeChild(b, def.label);
        // A null target still gives a complete menu, but its buttons call nothing.
        if (target != nullptr) b->GetComponent<vx::Button>()->AddOperation(target, def.operation);
        x += step;
    }
    menu->SetActive(false);
    return menu;
}

NotificationPanel BuildNotificationPanel(vx::Scene& scene) {
    NotificationPanel out;
    out.canvas = vx::UiBuilder::CreateCanvas(scene, "NotificationCanvas", kNotificationOrder);
    vx::GameObject* panel = vx::UiBuilder::CreateImage(out.canvas, kNotificationPanel, {0.5f, 1.0f}, {1300.0f, 110.0f},
                                                       {0.0f, -100.0f}, {0.0f, 0.0f, 0.0f, 0.6f});
    auto* image = panel->GetComponent<vx::UiImage>();
    image->cornerRadius = 18.0f;
    image->raycastTarget = false;
    out.group = panel->AddComponent<vx::CanvasGroup>();
    // The panel object stays active and is hidden by opacity alone, so showing a message means
    // raising alpha, not calling SetActive.
    out.group->alpha = 0.0f;
    out.group->interactable = false;
    out.group->blocksRaycasts = false;
    out.text = AddText(panel, kNotificationText, "", 46, kLabelColor, {24.0f, 0.0f}, {-24.0f, 0.0f});
    LocalizeFont(out.text);
    return out;
}

BattleScreenObjects AddBattleScreen(vx::Scene& scene, GameController& hub) {
    BattleScreenObjects out;
    ModeManager* modes = hub._ModeManager.Get();
    FactionController* ally = hub._Ally.Get();
    BattleCommands* orders = ally != nullptr ? ally->_BattleCommands.Get() : nullptr;
    // The checker may sit on the hub's own object, which is tried first; otherwise one is searched
    // for in the scene. If neither finds it, the panels are still built.
    auto* checker = hub.GetGameObject().GetComponent<WinLossChecker>();
    if (checker == nullptr) checker = scene.FindObjectOfType<WinLossChecker>(true);

    // The screen controller and the order buttons.
    out.screen = scene.CreateObject("BattleScreen")->AddComponent<BattleScreen>();
    out.strategyCanvas = BuildStrategyCanvas(scene, orders);
    out.screen->_StrategyCanvas = out.strategyCanvas;
    if (modes != nullptr) modes->_RtsCanvas = out.strategyCanvas;

    // The battle's end: banners first, the question menus over them.
    vx::GameObject* end = vx::UiBuilder::CreateCanvas(scene, "BattleEndCanvas", kBattleEndOrder);
    out.victoryBanner = BuildBanner(end, kVictoryBanner, "battle.victory", "battle.victory_line", kGold);
    out.defeatBanner = BuildBanner(end, kDefeatBanner, "battle.defeat", "battle.defeat_line", kBlood);
    out.levelAskMenu = BuildQuestionMenu(end, kLevelAskMenu, "battle.victory", kGold,
                                         {{kNextLevelButton, "battle.next_level", "LoadNextLevel"},
                                          {kRestartButton, "common.restart", "RestartLevel"},
                                          {kMenuButton, "common.menu", "BackToMenu"}},
                                         out.screen);
    // Both menus contain a kRestartButton and a kMenuButton, so a search by name must start from
    // the wanted menu, not from the canvas.
    out.restartLevelAskMenu = BuildQuestionMenu(end, kRestartLevelAskMenu, "battle.defeat", kBlood,
                                                {{kRestartButton, "battle.try_again", "RestartLevel"},
                                                 {kMenuButton, "common.menu", "BackToMenu"}},
                                                out.screen);
    out.battleReport = BuildBattleReport(end);
    if (checker != nullptr) {
        checker->_VictoryVisual = out.victoryBanner;
        checker->_DefeatVisual = out.defeatBanner;
        checker->_LevelAskMenu = out.levelAskMenu;
        checker->_RestartLevelAskMenu = out.restartLevelAskMenu;
        checker->_BattleReportPanel = out.battleReport;
    }

    // The pause, its panels and the options; the graphics settings the options change.
    out.pause = AddPauseMenus(scene, hub, out.screen, out.levelAskMenu);
    AddGraphicsSettings(scene, modes != nullptr ? modes->_RtsCamera.Get() : nullptr, false);
    // The first-person screen, shown while the player fights as one soldier.
    BuildFpsScreen(scene, hub);

    // The hub's notification line.
    out.notification = BuildNotificationPanel(scene);
    // The hub needs both: new text alone would stay invisible while the group's alpha is 0.
    hub._NotificationText = out.notification.text;
    hub._NotificationCanvasGroup = out.notification.group;

    // F12 keeps a picture of the battle.
    scene.CreateObject("ScreenCapture")->AddComponent<TinyScreenCapture>();

    // Sounds: the whole table, the music, and ears on the strategy camera.
    if (AudioManager* table = hub._AudioManager.Get()) WireSoundTable(*table);
    AddMusicManager(scene);
    // Runs after the other steps, so a listener already in the scene by now is kept and no second
    // one is added.
    if (modes != nullptr && scene.FindObjectOfType<vx::AudioListener>(true) == nullptr)
        if (vx::Camera* camera = modes->_RtsCamera.Get()) camera->GetGameObject().AddComponent<vx::AudioListener>();
    return out;
}

}  // namespace content
