/*
 * Builds the rating prompt: a solid backdrop, a hub with sound and scene flow, a controller, and a
 * canvas holding a board, a parchment sheet and three answer buttons. The scene flow is made
 * before the controller, because hub and controller share the one pointer to it. The controller in
 * turn exists before the buttons, which reach it through operations given by name. Registration
 * hands over the builder function alone, so no object is created until the scene is built.
 */
#include "content/menu/RateGameScene.h"

#include "content/levels/CampaignUi.h"
#include "content/menu/ServiceSettings.h"
#include "content/sounds/SoundTemplates.h"
#include "content/text/Words.h"
#include "engine/core/Scene.h"
#include "engine/render/Camera.h"
#include "engine/ui/Ui.h"
#include "game/core/AudioManager.h"
#include "game/core/GameController.h"
#include "game/core/ScenesController.h"
#include "game/frontend/Localization.h"
#include "game/frontend/RateGameController.h"

namespace content {
namespace {

using vx::Vec2;

const vx::Color kBack{0.10f, 0.06f, 0.05f, 1.0f};
const vx::Color kBoard{0.27f, 0.16f, 0.08f, 1.0f};
const vx::Color kParchment{0.93f, 0.86f, 0.68f, 1.0f};
const vx::Color kInk{0.20f, 0.12f, 0.06f, 1.0f};
const vx::Color kGold{0.85f, 0.66f, 0.25f, 1.0f};

// Makes one answer button near the foot of the board. The plate is created with an empty caption
// and gets its own label, which takes its words from the key. The operation is passed as a string,
// so the compiler does not check that it matches one of the controller's operations.
vx::Button* Answer(vx::GameObject* parent, const char* name, const char* key, float x, vx::Color plate,
                   RateGameController* rate, const char* op) {
    const Vec2 size{400.0f, 110.0f};
    vx::GameObject* o = vx::UiBuilder::CreateButton(parent, name, "", {0.5f, 0.0f}, size, {x, 120.0f});
    auto* image = o->GetComponent<vx::UiImage>();
    image->color = plate;
    image->cornerRadius = 18.0f;
    image->outlineWidth = 4.0f;
    image->outlineColor = kGold;
    // A label of fixed size inside the plate, so that a long word is drawn smaller to fit.
    vx::GameObject* labelObject =
        vx::UiBuilder::CreateText(o, "Label", "", 42, {0.5f, 0.5f}, {size.x - 36.0f, size.y - 16.0f});
    auto* label = labelObject->GetComponent<vx::Text>();
    label->alignment = vx::TextAnchor::MiddleCenter;
    label->color = {1, 1, 1, 1};
    label->wrap = false;
    // The label covers most of the plate, 364 by 94 of 400 by 110, so it must not take the pointer
    // from the button beneath it.
    label->raycastTarget = false;
    Localize(label, key);
    auto* button = o->GetComponent<vx::Button>();
    button->AddOperation(rate, op);
    return button;
}

}  // namespace

void BuildRateGameScene(vx::Scene& scene) {
    // Held to the end of the function, so that every object below is created within it.
    vx::Scene::BuildScope scope(scene);
    vx::GameObject* cameraObject = scene.CreateObject("RateGameCamera");
    auto* camera = cameraObject->AddComponent<vx::Camera>();
    camera->clearFlags = vx::CameraClear::SolidColor;
    camera->backgroundColor = kBack;

    // The hub with its sounds and the scene flow, which carries on to the scene the level led to.
    vx::GameObject* hubObject = scene.CreateObject("GameController");
    auto* sounds = hubObject->AddComponent<AudioManager>();
    WireSoundTable(*sounds);
    auto* hub = hubObject->AddComponent<GameController>();
    hub->_AudioManager = sounds;
    // One flow object serves both the hub and the rating controller further down, so a change of
    // scene goes through the same place whichever asks for it.
    auto* flow = BuildSceneFlow(scene);
    hub->_ScenesController = flow;

    auto* rate = scene.CreateObject("RateGameController")->AddComponent<RateGameController>();
    rate->_ScenesController = flow;
    rate->_StorePage = Services().projectPage;
    // Without a "rate.prompt" entry in the word table the controller keeps the texts it was
    // constructed with.
    if (const LanguageTexts* prompt = WordTable::Find("rate.prompt")) rate->_AndroidTexts = *prompt;

    vx::GameObject* canvas = vx::UiBuilder::CreateCanvas(scene, "RateGameCanvas", 10);
    vx::UiBuilder::CreatePanel(canvas, "Background", kBack);
    vx::GameObject* board = vx::UiBuilder::CreateImage(canvas, "RateBoard", {0.5f, 0.5f}, {1400.0f, 760.0f}, {0, 0}, kBoard);
    board->GetComponent<vx::UiImage>()->cornerRadius = 24.0f;
    vx::GameObject* sheet = vx::UiBuilder::CreateImage(board, "RateSheet", {0.5f, 1.0f}, {1280.0f, 440.0f}, {0.0f, -280.0f},
                                                       kParchment);
    sheet->GetComponent<vx::UiImage>()->cornerRadius = 12.0f;
    vx::GameObject* title = vx::UiBuilder::CreateText(sheet, "RateTitle", "", 72, {0.5f, 1.0f}, {1200.0f, 110.0f},
                                                      {0.0f, -80.0f});
    auto* titleText = title->GetComponent<vx::Text>();
    titleText->alignment = vx::TextAnchor::MiddleCenter;
    titleText->color = kInk;
    titleText->font = "Noto Serif:bold";
    titleText->wrap = false;
    Localize(titleText, "name.game");
    vx::GameObject* prompt = vx::UiBuilder::CreateText(sheet, "RateText", "", 46, {0.5f, 0.5f}, {1160.0f, 230.0f},
                                                       {0.0f, -50.0f});
    auto* promptText = prompt->GetComponent<vx::Text>();
    promptText->alignment = vx::TextAnchor::MiddleCenter;
    promptText->color = kInk;
    promptText->wrap = true;
    // Unlike the title and the buttons, this text gets no word key here. It starts empty, and the
    // controller holds both the text object and the prompt in its languages.
    rate->_RateText = LocalizeFont(promptText);

    // Plates 400 wide set 440 apart leave gaps of 40 and span 1280 in all, the width of the
    // parchment sheet above them. A wider plate needs a wider step.
    Answer(board, "RateNowButton", "rate.now", -440.0f, {0.22f, 0.45f, 0.20f, 1.0f}, rate, "RateNow");
    Answer(board, "RateLaterButton", "rate.later", 0.0f, {0.36f, 0.27f, 0.16f, 1.0f}, rate, "RateLater");
    Answer(board, "RateNeverButton", "rate.never", 440.0f, {0.45f, 0.14f, 0.10f, 1.0f}, rate, "RateNever");
}

void RegisterRateGameScene() {
    // The flag outlives the call, so a repeated call returns before it registers the name again.
    static bool registered = false;
    if (registered) return;
    registered = true;
    vx::SceneRegistry::Register(kRateGameScene, BuildRateGameScene);
}

}  // namespace content
