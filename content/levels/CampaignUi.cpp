/*
 * Builds the interface of a campaign battle scene in code and wires it to the controllers that run
 * it. BuildCampaignUi creates the fade panel, the building controller and the money manager first,
 * then the deployment canvas, because the buttons are bound to those controllers as they are made.
 * Controllers, button formats and the money text are linked through plain pointers in the hub or
 * in one another. Label and CommandButton supply the repeated parts, and AddStartBattleLock reads
 * the finished start button. DeploymentPanelTop measures the canvas that BuildCampaignUi returned.
 */
#include "content/levels/CampaignUi.h"

#include "content/text/Words.h"
#include "content/ui/BattleCanvas.h"

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/ui/Ui.h"
#include "game/battle/ModeManager.h"
#include "game/core/GameController.h"
#include "game/core/ScenesController.h"
#include "game/deployment/BuildingController.h"
#include "game/deployment/ButtonConditionalFormating.h"
#include "game/deployment/LongClickButton.h"
#include "game/deployment/MoneyManager.h"
#include "game/deployment/Pictures.h"
#include "game/deployment/StartBattleLock.h"

#include <algorithm>
#include <string>

namespace content {
namespace {

using vx::UiBuilder::CreateElement;
using vx::UiBuilder::CreateImage;
using vx::UiBuilder::CreateText;

const vx::Color kPanel{0.08f, 0.07f, 0.06f, 0.78f};
const vx::Color kButton{0.86f, 0.80f, 0.66f, 1.0f};
const vx::Color kGold{1.0f, 0.84f, 0.30f, 1.0f};

// Returns the Text component rather than its object, so callers can keep it or pass it straight to
// the localisation helpers. The text stays on one line and is no hit target, so a tap on a caption
// lands on the image under it. A caller that needs wrapping turns it on afterwards, as the battle
// lock's hint does.
vx::Text* Label(vx::GameObject* parent, const char* name, std::string text, int size, vx::Vec2 anchor, vx::Vec2 box,
                vx::Vec2 pos, vx::Color color = {1, 1, 1, 1}) {
    vx::GameObject* o = CreateText(parent, name, std::move(text), size, anchor, box, pos);
    auto* t = o->GetComponent<vx::Text>();
    t->alignment = vx::TextAnchor::MiddleCenter;
    t->color = color;
    t->raycastTarget = false;
    t->wrap = false;
    return t;
}

// A button with a centred caption, bound to a named operation.
vx::Button* CommandButton(vx::GameObject* parent, const char* name, const char* caption, vx::Vec2 anchor, vx::Vec2 size,
                          vx::Vec2 pos, vx::Behaviour* target, const char* operation) {
    vx::GameObject* o = CreateImage(parent, name, anchor, size, pos, kButton);
    o->GetComponent<vx::UiImage>()->cornerRadius = 12.0f;
    auto* b = o->AddComponent<vx::Button>();
    // The child's name matters: AddStartBattleLock finds the caption by looking for "Text".
    Label(o, "Text", caption, 34, {0.5f, 0.5f}, size, {0, 0}, {0.15f, 0.1f, 0.05f, 1});
    // With a null target the button is still built and drawn, but no operation is bound to it
    // here.
    if (target) b->AddOperation(target, operation);
    return b;
}

// The start button's locked look: a padlock badge on its top-left corner and a hint above it,
// shown by StartBattleLock while soldiers are still needed before the battle may start.
void AddStartBattleLock(vx::GameObject* canvas, vx::GameObject& button) {
    const vx::Color badge{0.10f, 0.09f, 0.08f, 0.92f}, steel{0.86f, 0.84f, 0.80f, 1.0f};
    vx::GameObject* mark = CreateImage(&button, "StartBattleLock", {0.0f, 1.0f}, {58, 58}, {6, -6}, badge);
    auto* disc = mark->GetComponent<vx::UiImage>();
    // Half of the 58 unit side, which rounds the square into a disc.
    disc->cornerRadius = 29.0f;
    disc->outlineWidth = 3.0f;
    disc->outlineColor = steel;
    disc->raycastTarget = false;
    // The shackle: an open ring above the body.
    vx::GameObject* shackle = CreateImage(mark, "Shackle", {0.5f, 0.5f}, {22, 26}, {0, 7}, {0, 0, 0, 0});
    // The ring's fill has zero alpha, so just its 5 unit outline is seen.
    auto* ring = shackle->GetComponent<vx::UiImage>();
    ring->cornerRadius = 10.0f;
    ring->outlineWidth = 5.0f;
    ring->outlineColor = steel;
    ring->raycastTarget = false;
    vx::GameObject* body = CreateImage(mark, "Body", {0.5f, 0.5f}, {32, 22}, {0, -7}, steel);
    body->GetComponent<vx::UiImage>()->cornerRadius = 4.0f;
    body->GetComponent<vx::UiImage>()->raycastTarget = false;
    // The badge and the hint both start hidden; the lock component added below gets pointers to
    // them and shows them when they are needed.
    mark->SetActive(false);

    // The hint sits just above the button, on two lines as wide as the button's column.
    vx::GameObject* hint = CreateImage(canvas, "StartBattleHint", {1.0f, 0.0f}, {256, 78}, {-140, 246}, kPanel);
    hint->GetComponent<vx::UiImage>()->cornerRadius = 14.0f;
    hint->GetComponent<vx::UiImage>()->raycastTarget = false;
    vx::Text* text = Label(hint, "Text", "", 27, {0.5f, 0.5f}, {236, 70}, {0, 0}, {1.0f, 0.93f, 0.78f, 1.0f});
    // Label switches wrapping off, so the two-line hint has to switch it back on.
    text->wrap = true;
    LocalizeFont(text);
    hint->SetActive(false);

    auto* lock = button.AddComponent<StartBattleLock>();
    lock->_Plate = button.GetComponent<vx::UiImage>();
    // A button without a "Text" child leaves _Caption unset, while the other links are still made.
    if (vx::Transform* caption = button.GetTransform().Find("Text")) lock->_Caption = caption->GetGameObject().GetComponent<vx::Text>();
    lock->_LockMark = mark;
    lock->_Hint = hint;
    lock->_HintText = text;
}

}  // namespace

// The panel starts opaque, so the scene is black until its alpha is lowered. Canvas order 100 puts
// it above the deployment canvas, which uses 1.
vx::GameObject* BuildFadePanel(vx::Scene& scene) {
    vx::GameObject* canvas = vx::UiBuilder::CreateCanvas(scene, "FadeCanvas", 100);
    vx::GameObject* fade = vx::UiBuilder::CreatePanel(canvas, "UIFade", {0, 0, 0, 1});
    fade->SetTag("UIfade");
    // A hit target over everything: while the scene flow keeps it up, no tap reaches the
    // buttons and soldiers under it; the flow lets the pointer through once it is clear.
    fade->GetComponent<vx::CanvasGroup>()->alpha = 1.0f;
    return fade;
}

// The panel is made before the controller, so it already exists when the controller is added.
// BuildCampaignUi makes a fade panel too, and using both functions on one scene would leave two
// objects tagged "UIfade".
ScenesController* BuildSceneFlow(vx::Scene& scene) {
    BuildFadePanel(scene);
    return scene.CreateObject("ScenesController")->AddComponent<ScenesController>();
}

// Takes the highest top edge among the canvas's direct children that are anchored to the bottom,
// and converts it from canvas units to pixels. For example, a child whose top is at 280 units on a
// screen with scale 0.5 counts as 140 pixels. The result is 0 when there is no canvas or no such
// child.
float DeploymentPanelTop(const CampaignUi& ui, vx::Vec2 screen) {
    const vx::Canvas* canvas = ui.deploymentCanvas ? ui.deploymentCanvas->GetComponent<vx::Canvas>() : nullptr;
    if (canvas == nullptr) return 0.0f;
    const float scale = canvas->ComputeScale(screen);
    float top = 0.0f;
    // Hidden children are not filtered out, so the start button's hint counts even while it is
    // inactive. The value therefore does not jump when the hint appears.
    for (const vx::Transform* child : ui.deploymentCanvas->GetTransform().GetChildren()) {
        const vx::RectTransform* rt = child->GetGameObject().GetComponent<vx::RectTransform>();
        // The money panel is anchored at the top (y = 1) and is skipped here; counting it would
        // make the answer meaningless as a height from the bottom.
        if (rt == nullptr || rt->anchorMax.y > 0.0f) continue;  // not held at the bottom edge
        top = std::max(top, rt->GetOffsetMax().y * scale);
    }
    return top;
}

// Expects a hub whose button format list is still empty: formats are appended, so a second call on
// the same hub would put the list out of step with the slot numbers. The hub's mode manager may be
// null, in which case the panel is built without its link to the battle.
CampaignUi BuildCampaignUi(vx::Scene& scene, GameController& hub, Army* army) {
    CampaignUi ui;
    BuildFadePanel(scene);
    ModeManager* modes = hub._ModeManager.Get();

    // ---- deployment -----------------------------------------------------------------------
    vx::GameObject* controllerObject = scene.CreateObject("BuildingController");
    auto* building = controllerObject->AddComponent<BuildingController>();
    building->_Army = army;
    // The picture names are set before the buttons are made, because the loop and the money panel
    // below read them from the controller.
    building->_BgImage = "button_background";
    building->_CoinIcon = "coin";
    building->_CoinIconGray = "coin_gray";
    auto* money = scene.CreateObject("MoneyManager")->AddComponent<MoneyManager>();
    hub._BuildingController = building;
    hub._MoneyManager = money;

    vx::GameObject* deploy = vx::UiBuilder::CreateCanvas(scene, "DeploymentCanvas", 1);
    ui.deploymentCanvas = deploy;
    vx::GameObject* bar = CreateImage(deploy, "UnitPanel", {0.5f, 0.0f}, {1560, 230}, {-120, 125}, kPanel);
    bar->GetComponent<vx::UiImage>()->cornerRadius = 16.0f;

    for (int i = 0; i < BuildingController::kButtonCount; ++i) {
        const std::string name = "UnitButton" + std::to_string(i);
        // Centres are 196 units apart and buttons 180 wide, which leaves gaps of 16. Slot 0 sits
        // at 110 from the bar's left edge and slot 5 at 110 + 5 * 196 = 1090.
        vx::GameObject* b = CreateImage(bar, name.c_str(), {0.0f, 0.5f}, {180, 200}, {110.0f + i * 196.0f, 0}, kButton);
        b->GetComponent<vx::UiImage>()->cornerRadius = 12.0f;
        pictures::Show(b->GetComponent<vx::UiImage>(), building->_BgImage);
        auto* button = b->AddComponent<vx::Button>();
        // The slot number travels with the operation, so one SpawnSlotSoldier method serves the
        // whole row.
        button->AddOperation(building, "SpawnSlotSoldier", vx::OpArg::Int(i));
        b->AddComponent<LongClickButton>();
        auto* format = b->AddComponent<ButtonConditionalFormating>();
        format->_NumberOfButton = i;
        // Children in order: 0 icon, 1 name, 2 coin, 3 price, 4 highlight.
        vx::GameObject* icon = CreateImage(b, "Icon", {0.5f, 0.5f}, {110, 100}, {0, 30});
        // The icon lies over the button's plate and must not take the taps meant for it; the coin
        // and the highlight are excluded for the same reason.
        icon->GetComponent<vx::UiImage>()->raycastTarget = false;
        icon->GetComponent<vx::UiImage>()->cornerRadius = 10.0f;
        LocalizeFont(Label(b, "Name", "", 24, {0.5f, 0.5f}, {176, 30}, {0, -40}, {0.15f, 0.1f, 0.05f, 1}));
        vx::GameObject* coin = CreateImage(b, "Coin", {0.5f, 0.5f}, {26, 26}, {-30, -76});
        coin->GetComponent<vx::UiImage>()->cornerRadius = 13.0f;
        coin->GetComponent<vx::UiImage>()->raycastTarget = false;
        Label(b, "Price", "", 28, {0.5f, 0.5f}, {80, 30}, {16, -76}, {0.15f, 0.1f, 0.05f, 1});
        // The frame is 8 units larger than the button in both directions and has a clear fill, so
        // it outlines the button without tinting it.
        vx::GameObject* highlight = CreateImage(b, "Highlight", {0.5f, 0.5f}, {188, 208}, {0, 0}, {1, 1, 1, 0});
        auto* h = highlight->GetComponent<vx::UiImage>();
        h->outlineWidth = 6.0f;
        h->outlineColor = kGold;
        h->cornerRadius = 14.0f;
        h->raycastTarget = false;
        // Has to agree with _SelectedUnitButton, which is set to 0 after the loop.
        highlight->SetActive(i == 0);
        format->_Icon = icon->GetComponent<vx::UiImage>();
        format->_CoinIcon = coin->GetComponent<vx::UiImage>();
        format->_HighlightImage = h;
        // Both lists grow in slot order, so entry i belongs to unit button i.
        building->_MenuList.push_back(b);
        hub._ButtonConditionalFormating.push_back(format);
    }
    hub._SelectedUnitButton = 0;  // the first type is selected at the start

    {
        vx::GameObject* d = CreateImage(bar, "DeleteButton", {1.0f, 0.5f}, {160, 200}, {-95, 0}, {0.80f, 0.45f, 0.40f, 1});
        d->GetComponent<vx::UiImage>()->cornerRadius = 12.0f;
        d->AddComponent<vx::Button>()->AddOperation(building, "DeleteSoldier");
        auto* format = d->AddComponent<ButtonConditionalFormating>();
        // The delete button has its own number instead of a slot. Its format goes last in the
        // hub's list, after the unit buttons, and it is not added to _MenuList.
        format->_NumberOfButton = BuildingController::kDeleteButton;
        Localize(Label(d, "Text", "Remove", 30, {0.5f, 0.5f}, {150, 40}, {0, 0}, {0.15f, 0.05f, 0.05f, 1}), "deploy.remove");
        vx::GameObject* highlight = CreateImage(d, "Highlight", {0.5f, 0.5f}, {168, 208}, {0, 0}, {1, 1, 1, 0});
        auto* h = highlight->GetComponent<vx::UiImage>();
        h->outlineWidth = 6.0f;
        h->outlineColor = kGold;
        h->cornerRadius = 14.0f;
        h->raycastTarget = false;
        highlight->SetActive(false);
        format->_HighlightImage = h;
        hub._ButtonConditionalFormating.push_back(format);
    }

    vx::GameObject* purse = CreateImage(deploy, "MoneyPanel", {0.5f, 1.0f}, {300, 84}, {0, -60}, kPanel);
    purse->GetComponent<vx::UiImage>()->cornerRadius = 14.0f;
    vx::GameObject* coin = CreateImage(purse, "Coin", {0.0f, 0.5f}, {44, 44}, {50, 0});
    coin->GetComponent<vx::UiImage>()->cornerRadius = 22.0f;
    pictures::Show(coin->GetComponent<vx::UiImage>(), building->_CoinIcon);
    money->_MoneyText = Label(purse, "MoneyText", "0", 48, {0.5f, 0.5f}, {200, 70}, {30, 0}, kGold);

    // The way into the battle, in the battle screen's look (the order buttons replace it).
    vx::Button* start =
        CommandButton(deploy, "StartBattleButton", "deploy.battle", {1.0f, 0.0f}, {230, 150}, {-140, 125}, modes, "StartBattle");
    // Styling and localising come before the lock is attached, so the lock picks up its plate and
    // caption from a finished button.
    StyleBattleButton(&start->GetGameObject(), {0.72f, 0.16f, 0.12f, 1.0f}, 48);
    LocalizeChild(&start->GetGameObject(), "deploy.battle");
    AddStartBattleLock(deploy, start->GetGameObject());

    // The deployment screen is up until the battle starts; the battle screen's order canvas
    // (the mode manager's _RtsCanvas) waits for it.
    if (modes) modes->_BuildingCanvas = deploy;
    return ui;
}

}  // namespace content
