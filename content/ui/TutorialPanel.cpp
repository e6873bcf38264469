#include "content/ui/TutorialPanel.h"

#include "content/looks/CoveragePicture.h"

#include "content/text/Words.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/render/Camera.h"
#include "engine/render/Image.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Ui.h"
#include "game/core/GameController.h"
#include "game/frontend/CanvasGroupManager.h"
#include "game/frontend/TutorialController.h"
#include "game/frontend/TutorialHand.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace content {
namespace {

constexpr int kTutorialOrder = 18;  // over the deployment, battle and pause buttons; under the notification
const vx::Vec2 kHandSize{180.0f, 180.0f};

// ---- the hand's picture ------------------------------------------------------------------------

float Capsule(vx::Vec2 p, vx::Vec2 a, vx::Vec2 b, float r) {
    const vx::Vec2 ab = b - a;
    const float t = std::clamp(vx::Dot(p - a, ab) / std::max(vx::Dot(ab, ab), 1e-9f), 0.0f, 1.0f);
    return vx::Length(p - (a + ab * t)) - r;
}

float RoundBox(vx::Vec2 p, vx::Vec2 centre, vx::Vec2 half, float r) {
    const vx::Vec2 q = vx::Vec2(std::abs(p.x - centre.x), std::abs(p.y - centre.y)) - half + vx::Vec2(r);
    return vx::Length(vx::Vec2(std::max(q.x, 0.0f), std::max(q.y, 0.0f))) + std::min(std::max(q.x, q.y), 0.0f) - r;
}

// A hand pointing down with its index finger (the fingertip at the bottom middle), skin with a
// dark rim and a red sleeve's cuff: it reads on grass, sky and the dark panels alike.
vx::Image PaintHand() {
    constexpr int kSize = 128, kSamples = 3;
    constexpr float kRim = 0.028f;
    return looks::PaintCoverage(kSize, kSize, kSamples, true, [](vx::Vec2 p, looks::Rgb& c) {
        const float finger = Capsule(p, {0.44f, 0.08f}, {0.44f, 0.50f}, 0.085f);
        const float palm = RoundBox(p, {0.53f, 0.62f}, {0.21f, 0.15f}, 0.09f);
        float curled = 1.0f;
        for (float cx : {0.57f, 0.68f}) curled = std::min(curled, Capsule(p, {cx, 0.46f}, {cx, 0.54f}, 0.058f));
        const float thumb = Capsule(p, {0.33f, 0.70f}, {0.27f, 0.55f}, 0.06f);
        const float cuff = RoundBox(p, {0.54f, 0.81f}, {0.22f, 0.06f}, 0.03f);
        const float hand = std::min({finger, palm, curled, thumb});
        const float all = std::min(hand, cuff);
        if (all > 0.0f) return false;
        c = {0.98f, 0.84f, 0.68f};  // skin
        if (cuff <= 0.0f && cuff < hand) c = {0.72f, 0.16f, 0.12f};
        // The rim of every part, and the lines between the fingers.
        const bool rim = all > -kRim || (cuff <= 0.0f && std::abs(cuff - hand) < kRim * 0.7f && hand < 0.02f) ||
                         (curled > -kRim * 0.6f && curled <= 0.0f && palm > -0.01f) ||
                         (finger > -kRim * 0.6f && finger <= 0.0f && palm > -0.02f && p.y < 0.52f);
        if (rim) c = {0.22f, 0.13f, 0.08f};
        return true;
    });
}

vx::TextureHandle HandTexture() {
    static vx::TextureHandle texture;
    if (texture.IsNull() || !vx::Renderer::IsTextureValid(texture)) {
        vx::TextureDef def;
        def.filter = vx::TextureFilter::Trilinear;
        texture = vx::Renderer::CreateTexture(PaintHand(), def);
    }
    return texture;
}

// ---- the hands -----------------------------------------------------------------------------------

// Where a hand points: a screen element, a point of the field, or a fixed place of the screen
// (0..1 of its width and height).
struct HandDef {
    const char* caption;                 // word key
    vx::RectTransform* ui = nullptr;
    vx::GameObject* world = nullptr;
    vx::Vec2 screen{0.5f, 0.55f};
    vx::Vec2 nudge{0.0f, 30.0f};         // the swing, canvas units
    bool pointer = true;                 // false: the caption alone
};

vx::GameObject* BuildHand(vx::GameObject* canvas, int index, const HandDef& def, vx::Camera* camera) {
    vx::GameObject* hand = vx::UiBuilder::CreateStretched(canvas, "TutorialHand" + std::to_string(index));
    auto* behaviour = hand->AddComponent<TutorialHand>();

    // What to do, under the money display at the top of the screen.
    vx::GameObject* box = vx::UiBuilder::CreateImage(hand, "Caption", {0.5f, 1.0f}, {1000.0f, 120.0f}, {-20.0f, -185.0f},
                                                     {0.10f, 0.08f, 0.06f, 0.86f});
    auto* plate = box->GetComponent<vx::UiImage>();
    plate->cornerRadius = 22.0f;
    plate->outlineWidth = 4.0f;
    plate->outlineColor = {0.96f, 0.78f, 0.28f, 1.0f};
    plate->raycastTarget = false;
    auto* group = box->AddComponent<vx::CanvasGroup>();
    group->interactable = false;
    group->blocksRaycasts = false;
    auto* fade = box->AddComponent<CanvasGroupManager>();
    fade->_CanvasGroup = group;
    fade->_FadingSpeed = 3.0f;
    vx::GameObject* line = vx::UiBuilder::CreateText(box, "Text", "", 38, {0.5f, 0.5f}, {960.0f, 110.0f});
    auto* text = line->GetComponent<vx::Text>();
    text->alignment = vx::TextAnchor::MiddleCenter;
    text->color = {1.0f, 0.95f, 0.84f, 1.0f};
    text->font = "Noto Sans:bold";
    text->wrap = true;
    text->raycastTarget = false;
    Localize(text, def.caption);
    behaviour->_Caption = fade;

    if (def.pointer) {
        // The fingertip is the picture's bottom middle: the pivot stands on the target.
        vx::GameObject* picture = vx::UiBuilder::CreateImage(hand, "Hand", def.screen, kHandSize, {0.0f, 12.0f});
        auto* image = picture->GetComponent<vx::UiImage>();
        image->texture = HandTexture();
        image->raycastTarget = false;
        auto* rt = picture->GetComponent<vx::RectTransform>();
        rt->pivot = {0.5f, 0.0f};
        behaviour->_Pointer = rt;
        behaviour->_Nudge = def.nudge;
        behaviour->_UiTarget = def.ui;
        behaviour->_WorldTarget = def.world;
        behaviour->_Camera = camera;
    }
    hand->SetActive(false);
    return hand;
}

}  // namespace

TutorialController* BuildTutorial(vx::Scene& scene, GameController& hub, const TutorialTargets& t) {
    vx::GameObject* canvas = vx::UiBuilder::CreateCanvas(scene, kTutorialCanvas, kTutorialOrder);
    auto* tutorial = canvas->AddComponent<TutorialController>();
    hub._TutorialController = tutorial;

    // One hand per step, by the step it leads to (hand 0 asks for step 1).
    const HandDef hands[kTutorialHands] = {
        {"tutorial.drag", nullptr, nullptr, {0.5f, 0.5f}, {60.0f, 0.0f}},
        {"tutorial.zoom", nullptr, nullptr, {0.5f, 0.5f}, {0.0f, 40.0f}},
        {"tutorial.choose", t.unitButton},
        {"tutorial.hold_button", t.unitButton, nullptr, {0.5f, 0.55f}, {0.0f, 12.0f}},
        {"tutorial.place", nullptr, t.gridPoint},
        {"tutorial.paint", nullptr, t.gridPoint, {0.5f, 0.55f}, {80.0f, 0.0f}},
        {"tutorial.start", t.startButton ? t.startButton->GetComponent<vx::RectTransform>() : nullptr},
        {"tutorial.attack", t.attackButton},
        {"tutorial.hold", t.holdButton},
        {"tutorial.take_over", nullptr, nullptr, {0.5f, 0.45f}, {0.0f, 30.0f}},
        {"tutorial.leave", nullptr, nullptr, {0.5f, 0.5f}, {0.0f, 0.0f}, false},
        {"tutorial.done", nullptr, nullptr, {0.5f, 0.5f}, {0.0f, 0.0f}, false},
    };
    for (int i = 0; i < kTutorialHands; ++i) tutorial->_ListOfHands.push_back(BuildHand(canvas, i, hands[i], t.camera));

    if (vx::GameObject* start = t.startButton) {
        tutorial->_StartBattleButton = start;
        if (const auto* plate = start->GetComponent<vx::UiImage>()) tutorial->_StartBattleButtonImage = plate->color;
        if (vx::Transform* label = start->GetTransform().Find("Text"))
            if (const auto* text = label->GetGameObject().GetComponent<vx::Text>()) tutorial->_ColorBattleButtonText = text->color;
        tutorial->_StartBattleButtonImageGray = t.lockedPlate;
    }
    return tutorial;
}

}  // namespace content
