/*
 * Switches the sandbox scene between play and terrain editing, and feeds brush strokes to the
 * terrain core while editing. Preparation runs once, from Start or the first successful open, and
 * wires the core, input, view and rebuild progress together. Opening swaps the canvases, rests the
 * sandbox's own input and selects brush gestures; closing reverses the swap and frees the camera.
 * The open and brush flags together decide whether a fixed step listens for strokes and whether
 * the strategy camera responds.
 */
#include "game/terrain/SandboxTerrainEditor.h"

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/render/Camera.h"
#include "engine/terrain/Terrain.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"
#include "game/cameras/CameraControls.h"
#include "game/core/GameController.h"
#include "game/core/SavedValues.h"
#include "game/sandbox/SandboxController.h"
#include "game/sandbox/SandboxSelector.h"
#include "game/terrain/InputController.h"
#include "game/terrain/LocalNavMeshBuilder.h"
#include "game/terrain/RuntimeTerrain.h"
#include "game/terrain/ViewController.h"

#include <algorithm>

namespace Groundwright {

namespace {

// An unassigned or expired reference is skipped, so callers can toggle optional scene objects
// unchecked.
void SetActive(const vx::ObjectRef& o, bool on) {
    if (vx::GameObject* g = o.Get()) g->SetActive(on);
}

CameraControls* StrategyCamera() {
    GameController* hub = GameController::_I.Get();
    return hub ? hub->_CameraControls.Get() : nullptr;
}

}  // namespace

SandboxTerrainEditor::SandboxTerrainEditor() = default;
// Defaulted here because the unique_ptr needs the complete InputController type to delete it.
SandboxTerrainEditor::~SandboxTerrainEditor() = default;

void SandboxTerrainEditor::Start() {
    Prepare();
    SetActive(_EditorCanvas, false);
    SetActive(_RebuildNotice, false);
}

void SandboxTerrainEditor::Prepare() {
    if (_prepared) return;
    RuntimeTerrain* core = runtimeTerrain.Get();
    // Returning before the flag is set lets a later OpenTerrainEditor try again.
    if (!core || !core->settings) return;
    _prepared = true;
    core->Init(_Camera.Get());
    core->AdoptTerrain(_Terrain.Get());
    _inputController = std::make_unique<InputController>(core);
    if (ViewController* view = viewController.Get()) {
        view->_notify = [](const std::string& text) {
            if (GameController* hub = GameController::_I.Get()) hub->SetNotification(text);
        };
        view->Init(core);
    }
    if (LocalNavMeshBuilder* builder = _NavMeshBuilder.Get())
        _progressSubscription = builder->OnRebuildProgress.Subscribe([this](float p) { ShowRebuild(p); });
}

void SandboxTerrainEditor::ShowRebuild(float progress) {
    // Progress of 1 alone does not hide the notice: it stays while the builder still reports a
    // rebuild.
    const bool running = progress < 1.0f || (_NavMeshBuilder && _NavMeshBuilder->IsRebuilding());
    SetActive(_RebuildNotice, running);
    // The bar's right anchor is its filled share, so 0.4 fills 40 percent and 1.2 is held at 1.
    if (vx::GameObject* bar = _RebuildBar.Get())
        if (auto* rect = bar->GetComponent<vx::RectTransform>()) rect->anchorMax.x = std::clamp(progress, 0.0f, 1.0f);
}

bool SandboxTerrainEditor::RebuildNoticeShown() const {
    const vx::GameObject* notice = _RebuildNotice.Get();
    return notice && notice->IsActiveSelf();
}

float SandboxTerrainEditor::RebuildBarShare() const {
    const vx::GameObject* bar = _RebuildBar.Get();
    const auto* rect = bar ? bar->GetComponent<vx::RectTransform>() : nullptr;
    return rect ? rect->anchorMax.x : 0.0f;
}

void SandboxTerrainEditor::OpenTerrainEditor() {
    Prepare();
    // A repeated call must not reset the gesture choice the user has made since opening.
    if (_open) return;
    _open = true;
    SetActive(_SandboxCanvas, false);
    SetActive(_EditorCanvas, true);
    if (ViewController* view = viewController.Get()) view->ClosePanels();
    // The sandbox's own presses rest: a stroke over a placed object must not pick it up.
    if (SandboxController* sandbox = _Sandbox.Get()) {
        sandbox->SetEnabled(false);
        if (auto* selector = sandbox->GetComponent<SandboxSelector>()) selector->SetEnabled(false);
    }
    SavedValues::_IsProEditing = true;
    // Strokes from now on rebuild the paths under them.
    if (LocalNavMeshBuilder* builder = _NavMeshBuilder.Get()) builder->SetRuntimeTerrain(runtimeTerrain.Get());
    Gestures(true);
}

void SandboxTerrainEditor::CloseTerrainEditor() {
    if (!_open) return;
    _open = false;
    SetActive(_EditorCanvas, false);
    SetActive(_SandboxCanvas, true);
    if (SandboxController* sandbox = _Sandbox.Get()) {
        sandbox->SetEnabled(true);
        if (auto* selector = sandbox->GetComponent<SandboxSelector>()) selector->SetEnabled(true);
    }
    SavedValues::_IsProEditing = false;
    // The brush flag may still be set here, so control is handed back directly.
    if (CameraControls* camera = StrategyCamera()) camera->_Control = true;
}

void SandboxTerrainEditor::UseBrushGestures() { Gestures(true); }
void SandboxTerrainEditor::UseCameraGestures() { Gestures(false); }

void SandboxTerrainEditor::Gestures(bool brush) {
    _brush = brush;
    SetActive(_BrushGestureMark, brush);
    SetActive(_CameraGestureMark, !brush);
    // The camera rests only while the editor is open with brush gestures; choosing the brush while
    // closed leaves it free.
    if (CameraControls* camera = StrategyCamera()) camera->_Control = !brush || !_open;
}

void SandboxTerrainEditor::FixedUpdate() {
    // The controller is null when preparation never succeeded, even though the editor can be open.
    if (!_open || !_brush || !_inputController) return;
    // A typed name keeps its keys; the strokes wait until the field lets go.
    vx::UiSystem* ui = GetScene().GetSystem<vx::UiSystem>();
    if (ui && ui->GetFocusedInputField()) return;
    _inputController->ListenInputs();
}

void SandboxTerrainEditor::OnDestroy() {
    // The subscribed lambda captures this, so it must not outlive the object; 0 means nothing was
    // subscribed.
    if (LocalNavMeshBuilder* builder = _NavMeshBuilder.Get(); builder && _progressSubscription != 0)
        builder->OnRebuildProgress.Unsubscribe(_progressSubscription);
    _progressSubscription = 0;
    if (_open) SavedValues::_IsProEditing = false;
    // The controller was given a raw core pointer, so it detaches before its destruction if the
    // core has gone first.
    if (_inputController && !runtimeTerrain.Get()) _inputController->Detach();
    _inputController.reset();
}

}  // namespace Groundwright
