/*
 * Builds the first-person screen: look pad, stick, round buttons, sight, spyglass and wound
 * overlays, and a plate with the unit's icon, health and kills. BuildFpsScreen lays the pieces out
 * on one canvas, where later children lie over earlier ones, and passes references to the mode
 * manager, the button panel and the scope controller. The overlay pictures are computed pixel by
 * pixel and kept in static handles. While the screen runs, FpsStatusLine reads the played
 * character through the hub in Update, and PictureWhenShown asks for a unit's icon when it is
 * enabled.
 */
#include "content/ui/FpsCanvas.h"

#include "content/ArmyData.h"
#include "content/text/Words.h"
#include "content/ui/BattleCanvas.h"
#include "engine/core/Scene.h"
#include "engine/render/Image.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Ui.h"
#include "game/battle/ModeManager.h"
#include "game/battle/Soldier_FPS.h"
#include "game/core/GameController.h"
#include "game/core/Ranks.h"
#include "game/deployment/Pictures.h"
#include "game/fps/FpsAimingButton.h"
#include "game/fps/FpsCanvasScopeController.h"
#include "game/fps/FpsCanvasUpdateButtons.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace content {
namespace {

constexpr int kFpsOrder = 10;  // with the strategy canvas: the two are never shown together
const vx::Color kPlate{0.1f, 0.08f, 0.06f, 0.55f};
const vx::Color kFirePlate{0.62f, 0.12f, 0.08f, 0.8f};
const vx::Color kGold{0.96f, 0.78f, 0.28f, 1.0f};

// ---- pictures drawn in code -------------------------------------------------------------------

// The wound overlay: clear in the middle, deepening to blood red at the edges.
vx::TextureHandle WoundTexture() {
    // Kept between calls so that a new battle reuses the picture. The handle can outlive its
    // texture, hence the validity test before it is returned; a stale one is replaced below.
    static vx::TextureHandle texture;
    if (texture && vx::Renderer::IsTextureValid(texture)) return texture;
    vx::Image img(128, 72);
    for (int y = 0; y < img.Height(); ++y)
        for (int x = 0; x < img.Width(); ++x) {
            // Pixel centres are mapped to -1..1 on each axis separately, so the clear area is an
            // ellipse that follows the picture's 16:9 shape.
            const float dx = (float(x) + 0.5f) / float(img.Width()) * 2.0f - 1.0f;
            const float dy = (float(y) + 0.5f) / float(img.Height()) * 2.0f - 1.0f;
            // Zero up to distance 0.55 and full from 1.15. At distance 1, about the middle of a
            // side, edge is 0.75 and the alpha 157; the corners, near 1.4, are clamped to 1 and
            // get 235, so the view is never wholly covered.
            const float edge = std::clamp((std::sqrt(dx * dx + dy * dy) - 0.55f) / 0.6f, 0.0f, 1.0f);
            img.Set(x, y, {150, 8, 6, static_cast<uint8_t>(std::pow(edge, 1.4f) * 235.0f)});
        }
    return texture = vx::Renderer::CreateTexture(img, {vx::TextureFilter::Linear, false});
}

// The spyglass: black around a round view with a thin brass rim and a fine cross.
vx::TextureHandle ScopeTexture() {
    static vx::TextureHandle texture;
    if (texture && vx::Renderer::IsTextureValid(texture)) return texture;
    const int w = 512, h = 288;  // 16:9, so the view stays round on the battle screen
    vx::Image img(w, h);
    // The centre is (256, 144) and the radius about 132.5 pixels, which leaves some 11 pixels of
    // black above and below the view.
    const float cx = w * 0.5f, cy = h * 0.5f, r = h * 0.46f;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const float d = std::hypot(float(x) + 0.5f - cx, float(y) + 0.5f - cy);
            // Opaque black is the default and remains for pixels outside the rim.
            vx::Rgba8 c{0, 0, 0, 255};
            if (d < r - 3.0f) {
                // Clear up to 80% of the radius, about 106 pixels, then darkening. The rim begins
                // at r - 3, where the alpha has reached about 124.
                const float vignette = std::clamp((d / r - 0.8f) / 0.2f, 0.0f, 1.0f);
                c = {0, 0, 0, static_cast<uint8_t>(vignette * 140.0f)};
                // The centre falls between two pixels, whose own centres lie 0.5 from it, so a
                // limit of 0.7 gives lines two pixels wide. The test on d keeps the aiming point
                // itself open.
                const bool cross = (std::fabs(float(x) + 0.5f - cx) < 0.7f || std::fabs(float(y) + 0.5f - cy) < 0.7f) &&
                                   d > 6.0f;
                if (cross) c = {20, 14, 8, 200};
            } else if (d < r + 2.0f) {
                // The rim covers r - 3 to r + 2, a ring five pixels wide.
                c = {150, 110, 40, 255};
            }
            img.Set(x, y, c);
        }
    return texture = vx::Renderer::CreateTexture(img, {vx::TextureFilter::Linear, false});
}

// ---- pieces -----------------------------------------------------------------------------------

vx::Text* Label(vx::GameObject* parent, const char* name, const std::string& text, int size, vx::Color color) {
    vx::GameObject* o = vx::UiBuilder::CreateStretched(parent, name);
    auto* t = o->AddComponent<vx::Text>();
    t->text = text;
    t->font = "Noto Sans:bold";
    t->fontSize = size;
    t->color = color;
    t->alignment = vx::TextAnchor::MiddleCenter;
    t->raycastTarget = false;
    return t;
}

// A round button at `position` from the `anchor` corner; `name` is what scripts press.
vx::GameObject* RoundButton(vx::GameObject* parent, const char* name, vx::Vec2 anchor, vx::Vec2 position, float size,
                            vx::Color plate) {
    // Makes just the picture. What reacts to a press (a Button, TouchButton or Joystick) is added
    // by the caller, which lets the same shape serve as the stick's knob and the aim ring.
    vx::GameObject* b = vx::UiBuilder::CreateImage(parent, name, anchor, {size, size}, position, plate);
    auto* image = b->GetComponent<vx::UiImage>();
    // A corner radius of half the side turns the square into a circle.
    image->cornerRadius = size * 0.5f;
    image->outlineWidth = 5.0f;
    image->outlineColor = {0.95f, 0.85f, 0.6f, 0.7f};
    return b;
}

// The sight: four short strokes around a dot, never in the way of a press.
vx::GameObject* BuildSight(vx::GameObject* canvas) {
    vx::GameObject* sight = vx::UiBuilder::CreateElement(canvas, kSight, {0.5f, 0.5f}, {60.0f, 60.0f});
    const vx::Color c{1.0f, 1.0f, 1.0f, 0.9f};
    // Centre and size of each stroke. A stroke 24 long centred at 27 runs from 15 to 39 units, so
    // a gap of 11 remains around the dot, whose half-width is 4.
    const struct {
        vx::Vec2 at, size;
    } strokes[] = {{{0, 27}, {7, 24}}, {{0, -27}, {7, 24}}, {{27, 0}, {24, 7}}, {{-27, 0}, {24, 7}}, {{0, 0}, {8, 8}}};
    for (const auto& s : strokes) {
        vx::GameObject* o = vx::UiBuilder::CreateImage(sight, "Stroke", {0.5f, 0.5f}, s.size, s.at, c);
        auto* image = o->GetComponent<vx::UiImage>();
        image->raycastTarget = false;
        image->outlineWidth = 2.0f;
        image->outlineColor = {0.05f, 0.04f, 0.03f, 0.75f};
    }
    return sight;
}

// Puts its picture on the image when first shown: unit icons are drawn the first time they
// are wanted, not for every unit type when the scene is built.
class PictureWhenShown : public vx::Behaviour {
public:
    std::string picture;
    void OnEnable() override {
        // Empty means that no picture was given or that it has been shown before; clearing the
        // name below makes later activations cost nothing.
        if (picture.empty()) return;
        pictures::Show(GetComponent<vx::UiImage>(), picture);
        picture.clear();
    }
};

// Shows the played character's health and its kills.
class FpsStatusLine : public vx::Behaviour {
public:
    vx::Ref<vx::RectTransform> fill;  // the health bar's fill, stretched by health
    vx::Ref<vx::Text> text;
    int32_t fullHealth = 0;           // the most health seen since the character came

    // Follows hub, mode manager and character anew each frame and keeps no pointer to the
    // character, so a missing link at any step simply leaves the line as it was.
    void Update() override {
        const GameController* hub = GameController::_I.Get();
        const ModeManager* modes = hub ? hub->_ModeManager.Get() : nullptr;
        const Soldier_FPS* character = modes ? modes->_PlayingFpsCharacter.Get() : nullptr;
        if (!character) {
            // Forgets the old maximum, so that the next character's bar isn't measured against it.
            fullHealth = 0;
            return;
        }
        // The first health seen counts as full. After 100, a health of 60 fills 0.6 of the bar; a
        // rise to 120 makes 120 the new full value.
        fullHealth = std::max(fullHealth, character->_Health);
        // The test avoids dividing by zero, and the clamp keeps negative health from turning the
        // bar inside out.
        const float share = fullHealth > 0 ? std::clamp(float(character->_Health) / float(fullHealth), 0.0f, 1.0f) : 0.0f;
        // The fill is stretched inside the bar, so moving its right anchor to the share sets its
        // width without knowing the bar's size.
        if (vx::RectTransform* f = fill.Get()) f->anchorMax = {share, 1.0f};
        if (vx::Text* t = text.Get()) {
            std::string line = std::to_string(std::max(character->_Health, 0)) + "   " +
                               WordTable::Format("fps.kills", {std::to_string(character->GetKills())});
            // Assigned only on a change, so the label is left alone in frames where health and
            // kills stay the same.
            if (t->text != line) t->text = line;
        }
    }
};

}  // namespace

// The order of creation matters: the look pad comes first so that buttons made later lie over it
// and get their presses. The canvas is handed to the mode manager and switched off at the end.
FpsScreenObjects BuildFpsScreen(vx::Scene& scene, GameController& hub) {
    FpsScreenObjects out;
    vx::GameObject* canvas = vx::UiBuilder::CreateCanvas(scene, kFpsCanvas, kFpsOrder);
    out.canvas = canvas;

    // The look pad under everything else: the right part of the screen, clear of the sight.
    vx::GameObject* pad = vx::UiBuilder::CreateImage(canvas, kTouchpad, {0.5f, 0.5f}, {0.0f, 0.0f}, {0.0f, 0.0f},
                                                     {1.0f, 1.0f, 1.0f, 0.0f});
    // The anchors alone define the pad, with the offsets set to zero. At 1920 x 1080 it starts at
    // x 1075, right of the sight, and ends 151 units below the top, just under the leave button.
    // Its image is fully transparent but still catches the pointer.
    auto* padRect = pad->GetComponent<vx::RectTransform>();
    padRect->anchorMin = {0.56f, 0.0f};
    padRect->anchorMax = {1.0f, 0.86f};
    padRect->SetOffsets({0.0f, 0.0f}, {0.0f, 0.0f});
    pad->AddComponent<vx::Touchpad>();

    // Wounds and the spyglass over the view, below the controls.
    vx::GameObject* wound = vx::UiBuilder::CreateStretched(canvas, kWoundOverlay);
    auto* woundImage = wound->AddComponent<vx::UiImage>();
    woundImage->texture = WoundTexture();
    woundImage->raycastTarget = false;
    auto* woundGroup = wound->AddComponent<vx::CanvasGroup>();
    // The wound overlay stays active at opacity 0 so that it can fade in, while the scope below is
    // switched on and off as an object.
    woundGroup->alpha = 0.0f;
    woundGroup->interactable = false;
    woundGroup->blocksRaycasts = false;
    vx::GameObject* scope = vx::UiBuilder::CreateStretched(canvas, kScopeOverlay);
    auto* scopeImage = scope->AddComponent<vx::UiImage>();
    scopeImage->texture = ScopeTexture();
    scopeImage->raycastTarget = false;
    scope->SetActive(false);
    vx::GameObject* sight = BuildSight(canvas);

    // The stick, bottom left.
    vx::GameObject* stickBase = RoundButton(canvas, kJoystick, {0.0f, 0.0f}, {250.0f, 250.0f}, 330.0f,
                                            {0.0f, 0.0f, 0.0f, 0.28f});
    vx::GameObject* knob = RoundButton(stickBase, "JoystickHandle", {0.5f, 0.5f}, {0.0f, 0.0f}, 140.0f,
                                       {0.9f, 0.86f, 0.78f, 0.55f});
    // The knob lies over the base, where the Joystick component sits; if it caught the pointer, a
    // press in the middle would not land on the base.
    knob->GetComponent<vx::UiImage>()->raycastTarget = false;
    auto* joystick = stickBase->AddComponent<vx::Joystick>();
    // The knob's radius is 70, so at full deflection its edge reaches 190 units, 25 beyond the
    // base's rim at 165.
    joystick->movementRange = 120.0f;
    joystick->handle = knob->GetComponent<vx::RectTransform>();

    // The buttons, bottom right: fire (held), aim, change weapon, jump.
    vx::GameObject* fire = RoundButton(canvas, kFireButton, {1.0f, 0.0f}, {-200.0f, 230.0f}, 250.0f, kFirePlate);
    // A TouchButton without an operation, unlike the other round buttons, because fire is held
    // down and not clicked.
    fire->AddComponent<vx::TouchButton>();
    vx::Text* fireLabel = Localize(Label(fire, "FireLabel", "", 48, {1.0f, 1.0f, 1.0f, 1.0f}), "fps.attack");
    auto* aimHandler = canvas->AddComponent<FpsAimingButton>();
    // Adds a round button that calls a method of the FpsAimingButton on the canvas. The method is
    // named by a string, so a renamed one has to be changed in the calls below too.
    auto bound = [&](const char* name, vx::Vec2 position, float size, const char* word, const char* operation) {
        vx::GameObject* b = RoundButton(canvas, name, {1.0f, 0.0f}, position, size, kPlate);
        auto* button = b->AddComponent<vx::Button>();
        button->AddOperation(aimHandler, operation);
        Localize(Label(b, "Label", "", 36, {1.0f, 1.0f, 1.0f, 1.0f}), word);
        return b;
    };
    vx::GameObject* aim = bound(kAimButton, {-200.0f, 480.0f}, 150.0f, "fps.aim", "PressAimingButton");
    // A gold ring 166 wide around the 150 button, so it shows 8 units outside it. It lies on top,
    // hence it must ignore the pointer or the aim button would get no presses.
    vx::GameObject* aimPicture = RoundButton(aim, "AimPicture", {0.5f, 0.5f}, {0.0f, 0.0f}, 166.0f, {0, 0, 0, 0});
    aimPicture->GetComponent<vx::UiImage>()->outlineColor = kGold;
    aimPicture->GetComponent<vx::UiImage>()->raycastTarget = false;
    vx::GameObject* change = bound(kChangeWeaponButton, {-380.0f, 620.0f}, 150.0f, "fps.weapon", "PressChangeWeaponButton");
    bound(kJumpButton, {-200.0f, 670.0f}, 140.0f, "fps.jump", "PressJumpButton");

    // Back to the strategy view, top right.
    vx::GameObject* leave = vx::UiBuilder::CreateButton(canvas, kLeaveButton, "Leave", {1.0f, 1.0f}, {260.0f, 110.0f},
                                                        {-170.0f, -95.0f});
    StyleBattleButton(leave, {0.18f, 0.32f, 0.55f, 0.9f}, 44);
    LocalizeChild(leave, "fps.leave");
    if (ModeManager* modes = hub._ModeManager.Get()) leave->GetComponent<vx::Button>()->AddOperation(modes, "EscapeFpsMode");

    // The played unit: its icon (one per unit type and side, shown by the button panel), its
    // health and its kills, top left beside the pause button (PauseMenu.h).
    vx::GameObject* status = vx::UiBuilder::CreateImage(canvas, "UnitStatus", {0.0f, 1.0f}, {560.0f, 170.0f},
                                                        {470.0f, -115.0f}, kPlate);
    status->GetComponent<vx::UiImage>()->cornerRadius = 20.0f;
    status->GetComponent<vx::UiImage>()->raycastTarget = false;
    auto* panel = canvas->AddComponent<FpsCanvasUpdateButtons>();
    ArmyData& armies = ArmyData::Default();
    for (const char* armyName : {ArmyData::kBarbarians, ArmyData::kRomans}) {
        const Army* army = armies.FindArmy(armyName);
        // Wrapping one side in a std::string compares the letters; two plain const char pointers
        // would compare addresses.
        std::vector<vx::ObjectRef>& icons =
            armyName == std::string(ArmyData::kBarbarians) ? panel->_WeaponIconsBarbarians : panel->_WeaponIconsRomans;
        // A rank without a unit still gets an icon object, so that the position in the side's list
        // equals the rank. In the combined list the Romans follow the Barbarians, at rank +
        // kRankCount.
        for (int r = 0; r < GlobalEnums::kRankCount; ++r) {
            const Ranks* unit = army && r < static_cast<int>(army->_AllRanks.size()) ? army->_AllRanks[size_t(r)] : nullptr;
            // The icons share one place on the plate, so just one should be active at a time.
            vx::GameObject* icon = vx::UiBuilder::CreateImage(status, std::string("WeaponIcon_") + armyName + std::to_string(r),
                                                              {0.0f, 0.5f}, {140.0f, 140.0f}, {85.0f, 0.0f});
            icon->GetComponent<vx::UiImage>()->raycastTarget = false;
            // Switched off before the picture component is added, so its first OnEnable comes when
            // the icon is shown and the picture name is already set.
            icon->SetActive(false);
            if (unit) icon->AddComponent<PictureWhenShown>()->picture = unit->_SmallIcon;
            icons.push_back(icon->GetRef());
            panel->_WeaponAllIcons.push_back(icon->GetRef());
        }
    }
    vx::GameObject* bar = vx::UiBuilder::CreateImage(status, "HealthBar", {0.0f, 0.5f}, {360.0f, 34.0f}, {360.0f, -35.0f},
                                                     {0.0f, 0.0f, 0.0f, 0.6f});
    bar->GetComponent<vx::UiImage>()->raycastTarget = false;
    vx::GameObject* fill = vx::UiBuilder::CreateStretched(bar, "HealthFill");
    auto* fillImage = fill->AddComponent<vx::UiImage>();
    fillImage->color = {0.75f, 0.12f, 0.08f, 1.0f};
    fillImage->raycastTarget = false;
    vx::GameObject* statusText = vx::UiBuilder::CreateElement(status, "StatusText", {0.0f, 0.5f}, {360.0f, 60.0f},
                                                              {360.0f, 30.0f});
    auto* line = statusText->AddComponent<FpsStatusLine>();
    line->fill = fill->GetComponent<vx::RectTransform>();
    line->text = LocalizeFont(Label(statusText, "Text", "", 40, {1.0f, 1.0f, 1.0f, 1.0f}));

    // The button panel and the overlays' controller.
    auto* scopeControl = canvas->AddComponent<FpsCanvasScopeController>();
    scopeControl->_Scope = scope->GetRef();
    scopeControl->_WoundEffect = wound->GetRef();
    scopeControl->_WoundGroup = woundGroup;
    // The sight and the status plate are listed, the controls are not.
    scopeControl->_ObjectsToDisableWhenScoped = {sight->GetRef(), status->GetRef()};
    // The panel gets the gold ring as its aiming object, not the button that is pressed.
    panel->_AimingButton = aimPicture->GetRef();
    // Here it is the label's object, so switching it off would leave the fire button itself in
    // place and working.
    panel->_FireButton = fireLabel->GetGameObject().GetRef();
    panel->_ChangeButton = change->GetRef();
    panel->_FpsCanvasScopeController = scopeControl;
    out.scope = scopeControl;
    out.buttons = panel;

    // Without a mode manager the screen is still built and returned, but nothing here makes it
    // appear.
    if (ModeManager* modes = hub._ModeManager.Get()) {
        modes->_FpsCanvas = canvas->GetRef();
        modes->_Joystick = stickBase->GetRef();
        modes->_Touchpad = pad->GetRef();
    }
    canvas->SetActive(false);
    return out;
}

}  // namespace content
