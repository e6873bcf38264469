/*
 * Builds the hidden ad notice, a wooden board with a parchment on it, and connects it to a new
 * AdManager. The visuals come first because the manager is given pointers to the panel and its
 * texts; the close button comes after the manager because it calls back into it. Box and Words
 * make pieces that ignore presses, which leaves the shade and the close button to receive them. At
 * the end the hub gets the manager and the panel is switched off.
 */
#include "content/ui/AdPanel.h"

#include "content/menu/ServiceSettings.h"
#include "content/text/Words.h"
#include "engine/core/Scene.h"
#include "engine/ui/Ui.h"
#include "game/core/GameController.h"
#include "game/frontend/AdManager.h"

namespace content {
namespace {

using vx::Color;
using vx::Vec2;

constexpr int kAdOrder = 95;  // above every screen of a scene, below the scene fade (100)
constexpr const char* kSerif = "Noto Serif:bold";

// The only see-through colour here: at 0.88 the scene behind stays faintly visible.
const Color kShade{0.05f, 0.03f, 0.02f, 0.88f};
const Color kFrame{0.27f, 0.16f, 0.08f, 1.0f};
const Color kPlankA{0.55f, 0.36f, 0.19f, 1.0f};
const Color kPlankB{0.48f, 0.31f, 0.16f, 1.0f};
const Color kGrain{0.36f, 0.22f, 0.10f, 1.0f};
const Color kParchment{0.93f, 0.86f, 0.68f, 1.0f};
const Color kParchmentEdge{0.70f, 0.58f, 0.38f, 1.0f};
const Color kInk{0.20f, 0.12f, 0.06f, 1.0f};
const Color kNail{0.22f, 0.22f, 0.24f, 1.0f};
const Color kSeal{0.62f, 0.10f, 0.08f, 1.0f};
const Color kEagle{0.85f, 0.66f, 0.25f, 1.0f};

// Returns the image rather than its object, so callers that nest further pieces go through
// GetGameObject. A radius of half the size makes a disc, as with the nails (26 and 13) and the
// seal (120 and 60).
vx::UiImage* Box(vx::GameObject* parent, const char* name, Vec2 anchor, Vec2 size, Vec2 pos, Color color,
                 float radius = 0.0f) {
    vx::GameObject* o = vx::UiBuilder::CreateImage(parent, name, anchor, size, pos, color);
    auto* image = o->GetComponent<vx::UiImage>();
    image->cornerRadius = radius;
    image->raycastTarget = false;
    return image;
}

// `size` is the letter size and `box` the area the text is laid out in. The text starts empty and
// gets no key, since only its font and size follow the language.
vx::Text* Words(vx::GameObject* parent, const char* name, int size, Vec2 anchor, Vec2 box, Vec2 pos, Color color,
                vx::TextAnchor align, const char* font = nullptr) {
    vx::GameObject* o = vx::UiBuilder::CreateText(parent, name, "", size, anchor, box, pos);
    auto* t = o->GetComponent<vx::Text>();
    t->color = color;
    t->alignment = align;
    t->raycastTarget = false;
    // Set before LocalizeFont, so that it counts as the element's own font for a language whose
    // table names none.
    if (font) t->font = font;
    return LocalizeFont(t);
}

}  // namespace

// The word tables have to be registered before this call, because the close label looks up its key
// and the texts take their fonts from them.
AdManager* AddAdManager(vx::Scene& scene, GameController& hub) {
    vx::GameObject* canvas = vx::UiBuilder::CreateCanvas(scene, "AdCanvas", kAdOrder);
    // The shade catches every press: nothing under the notice can be used while it shows.
    vx::GameObject* panel = vx::UiBuilder::CreatePanel(canvas, "AdPanel", kShade);

    // The board: a dark frame around five planks with their grain, on two posts.
    const Vec2 c{0.5f, 0.5f};
    // Taller than the board and made before it: the posts reach from -530 to 450 and the board
    // from -370 to 410, so they show 40 above and 160 below.
    Box(panel, "PostLeft", c, {46, 980}, {-470, -40}, kFrame, 6);
    Box(panel, "PostRight", c, {46, 980}, {470, -40}, kFrame, 6);
    vx::GameObject* board = &Box(panel, "Board", c, {1240, 780}, {0, 20}, kFrame, 18)->GetGameObject();
    for (int i = 0; i < 5; ++i) {
        // Centres run 280, 140, 0, -140, -280. Planks 134 high at a step of 140 leave gaps of 6
        // where the dark frame shows as a seam.
        const float y = 280.0f - 140.0f * float(i);
        Box(board, "Plank", c, {1190, 134}, {0, y}, i % 2 ? kPlankB : kPlankA, 6);
        // The two grain lines shift in opposite directions from plank to plank (40 down to -80,
        // and -120 up to 80), so no two planks look alike, and both stay within the 1190 width.
        Box(board, "Grain", c, {900, 4}, {40.0f - 30.0f * float(i), y + 22.0f}, kGrain, 2);
        Box(board, "Grain", c, {640, 4}, {-120.0f + 50.0f * float(i), y - 30.0f}, kGrain, 2);
    }

    // The notice pinned to it, with the legion's seal.
    vx::UiImage* edge = Box(board, "NoticeEdge", c, {920, 560}, {-20, 10}, kParchmentEdge, 10);
    // 20 smaller than the edge piece each way, which leaves a rim of 10 all round.
    vx::GameObject* notice = &Box(&edge->GetGameObject(), "Notice", c, {900, 540}, {0, 0}, kParchment, 8)->GetGameObject();
    // Each nail sits 30 in from both nearby sides of the 900 by 540 notice.
    for (Vec2 p : {Vec2{-420, 240}, Vec2{420, 240}, Vec2{-420, -240}, Vec2{420, -240}})
        Box(notice, "Nail", c, {26, 26}, p, kNail, 13);
    Box(notice, "Seal", c, {120, 120}, {340, -170}, kSeal, 60);
    Box(notice, "SealEagle", c, {54, 54}, {340, -170}, kEagle, 10);
    // Lies between the headline, whose box ends at 155, and the body text, whose box begins at
    // 110.
    Box(notice, "Rule", c, {700, 5}, {0, 150}, kInk, 2);

    // The manager gets an object of its own outside the panel, so hiding the panel does not switch
    // the manager off.
    auto* ads = scene.CreateObject("AdManager")->AddComponent<AdManager>();
    const ServiceSettings& settings = Services();
    ads->_ActualId = settings.adGameId;
    ads->_InterstitialId = settings.interstitialId;
    ads->_RewardedId = settings.rewardedId;
    ads->TestMode = settings.adTestMode;
    ads->_AdPanel = panel;
    ads->_AdHeadText = Words(notice, "AdHeadText", 64, c, {800, 100}, {0, 205}, kInk, vx::TextAnchor::MiddleCenter, kSerif);
    ads->_AdBodyText = Words(notice, "AdBodyText", 44, c, {700, 260}, {-40, -20}, kInk, vx::TextAnchor::MiddleCenter);
    ads->_AdCountdownText =
        Words(board, "AdCountdownText", 40, {0.0f, 0.0f}, {300, 70}, {190, 60}, kParchment, vx::TextAnchor::MiddleLeft);

    // The close control, at the board's top right corner.
    vx::GameObject* close = vx::UiBuilder::CreateButton(board, "CloseAdButton", "", {1.0f, 1.0f}, {230, 84}, {-140, -60});
    auto* plate = close->GetComponent<vx::UiImage>();
    plate->color = kFrame;
    plate->cornerRadius = 14.0f;
    plate->outlineWidth = 3.0f;
    plate->outlineColor = kEagle;
    // A label of fixed size, so that a long word is drawn smaller to fit the plate.
    vx::GameObject* labelObject = vx::UiBuilder::CreateText(close, "Label", "", 36, {0.5f, 0.5f}, {200, 70});
    auto* label = labelObject->GetComponent<vx::Text>();
    label->alignment = vx::TextAnchor::MiddleCenter;
    label->color = kParchment;
    label->wrap = false;
    // The label lies over the button, so it must let presses through to it.
    label->raycastTarget = false;
    Localize(label, "ad.close");
    // The operation is bound by name, so this string has to change along with the manager's
    // method.
    close->GetComponent<vx::Button>()->AddOperation(ads, "CloseAd");

    hub._AdManager = ads;
    // Hides everything built under the panel at once, and with the shade gone the screens below
    // can be pressed again.
    panel->SetActive(false);
    return ads;
}

}  // namespace content
