/*
 * Forwards calls from the game core to other screens, so callers need neither their headers nor
 * their own null tests. Each screen's header is included only if the build finds it, and a macro
 * then switches on the matching function body. Without the macro the body does nothing, except
 * that a scene load still goes ahead. At run time a second test follows: the target comes from the
 * hub's references, from a search of the current scene or from the argument, and an empty result
 * skips the call.
 */
#include "game/core/HubServices.h"

#include "engine/core/Scene.h"
#include "game/battle/Soldier_FPS.h"
#include "game/core/GameController.h"

#include <type_traits>

// The screens below are built by their own modules; a call reaches a screen once its module is
// part of the game.
#if __has_include("game/sandbox/SandboxController.h")
#include "game/sandbox/SandboxController.h"
// Set only together with the include above, because the bodies that test this macro need the
// complete class to call its members.
#define VX_HUB_SANDBOX 1
#endif
#if __has_include("game/deployment/BuildArray.h")
#include "game/deployment/BuildArray.h"
#define VX_HUB_BUILD_ARRAY 1
#endif
#if __has_include("game/frontend/TutorialController.h")
#include "game/frontend/TutorialController.h"
#define VX_HUB_TUTORIAL 1
#endif
#if __has_include("game/cameras/CameraControls.h")
#include "game/cameras/CameraControls.h"
#define VX_HUB_CAMERA 1
#endif
#if __has_include("game/core/ScenesController.h")
#include "game/core/ScenesController.h"
#define VX_HUB_SCENES 1
#endif
#if __has_include("game/frontend/PauseController.h")
#include "game/frontend/PauseController.h"
#define VX_HUB_PAUSE 1
#endif
#if __has_include("game/frontend/AdManager.h")
#include "game/frontend/AdManager.h"
#define VX_HUB_ADS 1
#endif
#if __has_include("game/audio/MusicManager.h")
#include "game/audio/MusicManager.h"
#define VX_HUB_MUSIC 1
#endif
#if __has_include("engine/ui/TouchControls.h")
#include "engine/ui/TouchControls.h"
#define VX_HUB_TOUCH 1
#endif
#if __has_include("game/fps/FpsCanvasScopeController.h")
#include "game/fps/FpsCanvasScopeController.h"
#define VX_HUB_FPS_SCOPE 1
#endif
#if __has_include("game/fps/FpsController.h")
#include "game/fps/FpsController.h"
#define VX_HUB_FPS 1
#endif

namespace {
// Destroys the object that holds a sound, whether it is referred to by its object or by its
// audio source.
template <class T>
void DestroyObjectOf(T* p) {
    // The pointer is null when the controller holds no sound. Otherwise the type picks the branch
    // at compile time: a behaviour leads to its whole game object, while anything else is taken to
    // be the object itself.
    if (p == nullptr) return;
    if constexpr (std::is_base_of_v<vx::Behaviour, T>)
        p->GetScene().Destroy(&p->GetGameObject());
    else
        p->GetScene().Destroy(p);
}
}  // namespace

namespace hub {

void AutoSaveSandbox(GameController& hub) {
#ifdef VX_HUB_SANDBOX
    if (SandboxController* s = hub._SandboxController.Get()) s->SaveSandboxLevel(s->_NameOfSave, true);
#else
    (void)hub;
#endif
}

void ClearSandboxEditMode(GameController& hub) {
#ifdef VX_HUB_SANDBOX
    if (SandboxController* s = hub._SandboxController.Get()) s->_ActualEditMode = GlobalEnums::EditMode::None;
#else
    (void)hub;
#endif
}

void DeleteBuildArray(const vx::Ref<BuildArray>& grid) {
#ifdef VX_HUB_BUILD_ARRAY
    if (BuildArray* g = grid.Get()) g->DeleteArray();
#else
    (void)grid;
#endif
}

void ReportTutorialStep(GameController& hub, int step) {
#ifdef VX_HUB_TUTORIAL
    if (TutorialController* t = hub._TutorialController.Get()) t->CheckTutorialIndex(step);
#else
    (void)hub, (void)step;
#endif
}

void SetCameraControl(GameController& hub, bool control) {
#ifdef VX_HUB_CAMERA
    if (CameraControls* c = hub._CameraControls.Get()) c->_Control = control;
#else
    (void)hub, (void)control;
#endif
}

void SceneLoad(GameController& hub, const std::string& sceneName) {
#ifdef VX_HUB_SCENES
    if (ScenesController* s = hub._ScenesController.Get()) {
        s->SceneLoad(sceneName);
        // Leaves before the fallback, which would otherwise request the same scene a second time
        // and cut into the controller's own loading.
        return;
    }
#endif
    (void)hub;
    // Reached when the scene flow module is not built in and also when it is but the hub's
    // reference is empty, so a load request is never dropped.
    hub.GetScene().RequestLoad(sceneName);
}

void HidePauseMenus(GameController& hub) {
#ifdef VX_HUB_PAUSE
    if (PauseController* p = hub._PauseController.Get()) p->DisableAllCanvases();
#else
    (void)hub;
#endif
}

void ShowInterstitialAd(GameController& hub) {
#ifdef VX_HUB_ADS
    if (AdManager* a = hub._AdManager.Get()) a->DisplayInterstitialAd();
#else
    (void)hub;
#endif
}

void PlayVictoryMusic() {
#ifdef VX_HUB_MUSIC
    // The hub holds no reference to the music manager, so it is searched for on each call; without
    // a current scene or a manager, nothing plays.
    if (vx::Scene* scene = vx::Scene::Current())
        if (MusicManager* m = scene->FindObjectOfType<MusicManager>()) m->InstantiateVictorySound();
#endif
}

void PlayDefeatMusic() {
#ifdef VX_HUB_MUSIC
    if (vx::Scene* scene = vx::Scene::Current())
        if (MusicManager* m = scene->FindObjectOfType<MusicManager>()) m->InstantiateDefeatSound();
#endif
}

void DisableFirstPersonControls(Soldier_FPS& character) {
#ifdef VX_HUB_FPS
    vx::GameObject& o = character.GetGameObject();
    if (FpsController* c = o.GetComponent<FpsController>()) {
        // The sound is reached through the controller, so it is dealt with before the controller
        // is destroyed.
        DestroyObjectOf(c->_ActualAudioSource.Get());
        // Removes only the controller component; the character's game object stays in the scene.
        o.GetScene().Destroy(c);
    }
#else
    (void)character;
#endif
}

void ShowFirstPersonHitVisual() {
#ifdef VX_HUB_FPS_SCOPE
    if (vx::Scene* scene = vx::Scene::Current())
        if (FpsCanvasScopeController* scope = scene->FindObjectOfType<FpsCanvasScopeController>()) scope->ShowHitVisual();
#endif
}

void ResetTouchControl(const vx::ObjectRef& control) {
#ifdef VX_HUB_TOUCH
    // One object may carry several touch controls, and each of them is reset.
    if (vx::GameObject* o = control.Get())
        for (vx::TouchControl* c : o->GetComponents<vx::TouchControl>()) c->ResetControl();
#else
    (void)control;
#endif
}

}  // namespace hub
