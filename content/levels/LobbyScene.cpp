// The lobby: the game's splash and loading screen. A title, a loading text and a turning
// loading mark, then "lobby.tap"; a tap darkens the screen and leads to the main menu.
#include "content/text/Words.h"
#include "content/levels/CampaignScenes.h"
#include "content/levels/CampaignUi.h"
#include "engine/core/Scene.h"
#include "engine/render/Camera.h"
#include "engine/ui/Ui.h"
#include "game/core/LobbyController.h"
#include "game/core/LobbyFadePress.h"
#include "game/frontend/LocalNotificationScheduler.h"

namespace content {

void BuildLobbyScene(vx::Scene& scene) {
    // The scope object lives until the function returns, so it covers the creation of the objects
    // and the wiring between them.
    vx::Scene::BuildScope scope(scene);
    vx::GameObject* cameraObject = scene.CreateObject("LobbyCamera");
    auto* camera = cameraObject->AddComponent<vx::Camera>();
    camera->clearFlags = vx::CameraClear::SolidColor;
    camera->backgroundColor = {0.10f, 0.06f, 0.05f, 1.0f};

    vx::GameObject* canvas = vx::UiBuilder::CreateCanvas(scene, "LobbyCanvas", 0);
    vx::UiBuilder::CreatePanel(canvas, "Background", {0.16f, 0.08f, 0.06f, 1.0f});
    // Builds a centred line on the lobby canvas. The same string is the first text and the key
    // given to Localize, so a new line needs an entry under that key. The returned Text lets the
    // controller keep hold of the lines it changes.
    auto text = [&](const char* name, const char* value, int size, vx::Vec2 anchor, vx::Color color) {
        vx::GameObject* o = vx::UiBuilder::CreateText(canvas, name, value, size, anchor, {1600, 160});
        auto* t = o->GetComponent<vx::Text>();
        t->alignment = vx::TextAnchor::MiddleCenter;
        t->color = color;
        t->wrap = false;
        t->raycastTarget = false;
        return Localize(t, value);
    };
    text("Title", "name.game", 150, {0.5f, 0.66f}, {0.95f, 0.78f, 0.30f, 1.0f});
    text("Subtitle", "lobby.subtitle", 48, {0.5f, 0.54f}, {0.90f, 0.85f, 0.75f, 1.0f});
    vx::Text* loading = text("LoadingText", "lobby.loading", 44, {0.5f, 0.26f}, {1, 1, 1, 1});
    // Shares its anchor with the loading text, so the two would overprint each other if both were
    // shown; this one is therefore switched off until loading is done.
    vx::Text* tap = text("TapToStartText", "lobby.tap", 52, {0.5f, 0.26f}, {1, 1, 1, 1});
    tap->GetGameObject().SetActive(false);
    vx::GameObject* mark = vx::UiBuilder::CreateImage(canvas, "LoadingImage", {0.5f, 0.18f}, {60, 60}, {0, 0},
                                                       {0.95f, 0.78f, 0.30f, 1.0f});
    mark->GetComponent<vx::UiImage>()->cornerRadius = 30.0f;

    // The fade-out: a black panel on top, clear until the tap.
    vx::GameObject* fadeCanvas = vx::UiBuilder::CreateCanvas(scene, "LobbyFadeCanvas", 100);
    vx::GameObject* fade = vx::UiBuilder::CreatePanel(fadeCanvas, "LobbyFade", {0, 0, 0, 1});
    // The panel covers the whole screen while it is invisible, so it must let taps through. Left
    // as a hit target, it would stand between the player and the lobby.
    fade->GetComponent<vx::UiImage>()->raycastTarget = false;
    fade->GetComponent<vx::CanvasGroup>()->alpha = 0.0f;
    fade->GetComponent<vx::CanvasGroup>()->blocksRaycasts = false;

    vx::GameObject* lobbyObject = scene.CreateObject("Lobby");
    auto* lobby = lobbyObject->AddComponent<LobbyController>();
    lobby->_LoadingText = loading;
    lobby->_LoadingImage = mark->GetComponent<vx::UiImage>();
    lobby->_TapToStartText = tap;
    // The press and the animation point at each other: the press holds the animator it sets off,
    // and the animation holds the press as its receiver. Both must exist before the links can be
    // closed.
    auto* press = lobbyObject->AddComponent<LobbyFadePress>();
    press->_LobbyController = lobby;
    auto* animation = lobbyObject->AddComponent<LobbyFadeAnimation>();
    animation->_Panel = fade->GetComponent<vx::CanvasGroup>();
    animation->_Receiver = press;
    // Kept disabled so that the darkening does not begin as soon as the lobby opens.
    animation->SetEnabled(false);
    press->_FadeAnimator = animation;

    // Each start of the game replaces the reminders of the coming days.
    scene.CreateObject("LocalNotificationScheduler")->AddComponent<LocalNotificationScheduler>();
}

}  // namespace content
